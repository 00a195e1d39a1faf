// libFuzzer target of the footstep modules' feet: an agent with two foot nodes over a footstep
// walk-box floor of two materials, both footstep modules bound to it, and frames decoded from the
// input: each frame the two feet's heights and, now and then, the agent's position (raw float bits:
// NaN and infinities among them), the frame time and the walk-animator flag. The module of sound
// files plays at most one sound a frame, the module of events at most one per foot, and every sound
// is one of the banks'. With FOOTSTEP_HEIGHTS_FUZZ_SEEDS=<folder> set, seeds of walking frames are
// put there.

#include <cstring>
#include <memory>

#include "FuzzSupport.h"
#include "core/thread/FrameTimer.h"
#include "movement/FootSteps.h"
#include "movement/Footsteps2.h"
#include "movement/MovementStartUp.h"
#include "playback/PlaybackController.h"
#include "properties/EnginePropertyKeys.h"
#include "resources/ObjCacheMgr.h"
#include "scene/Scene.h"
#include "scene/WalkBoxes.h"
#include "scene/agent/Agent.h"
#include "scene/agent/Node.h"
#include "sound/SoundChannelPlayback.h"
#include "sound/SoundPlaybackScheduler.h"
#include "sound/SoundSystem.h"
#include "sound/SoundSystemImplementation.h"

namespace
{
struct FootstepFuzzWorld
{
    std::unique_ptr<Scene> mpScene;
    Agent* mpAgent = nullptr;
    Ptr<Node> mFeet[2];
    Symbol mSounds[2];
};

// Kept for the whole run and never torn down: the process ends with it.
FootstepFuzzWorld& World()
{
    static FootstepFuzzWorld* world = new FootstepFuzzWorld();
    return *world;
}

Handle<SoundData> MakeFuzzSound(const char* name)
{
    auto* sound = new SoundData();
    sound->mName = Symbol(name);
    sound->SetCachedLength(0.25f);
    const ResourceAddress address(Symbol(name), ResourceAddress::eScheme_Locator);
    return Handle<SoundData>(
        ObjCacheMgr::Get()->AddObject(address, sound, GetMetaClassDescription<SoundData>()).GetHandleObjectInfo());
}

void BuildFootstepWorld()
{
    FootstepFuzzWorld& world = World();
    world.mpScene = std::make_unique<Scene>();
    world.mpScene->SetName("footstep_fuzz.scene");
    world.mpScene->mbActive = true;
    // Two unit squares side by side, the second one grass.
    auto* floor = new WalkBoxes();
    const Vector3 corners[6] = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0, 0, 1}, {1, 0, 1}, {2, 0, 1}};
    const int tris[4][3] = {{0, 3, 1}, {1, 3, 4}, {1, 4, 2}, {2, 4, 5}};
    for (const auto& t : tris)
        floor->AddTriangle(corners[t[0]], corners[t[1]], corners[t[2]], true);
    for (int32_t i = 2; i < floor->mTris.GetSize(); ++i)
        floor->mTris[i].mFootstepMaterial.mVal = 6;
    const ResourceAddress floorAddress(Symbol("footstep_fuzz.wbox"), ResourceAddress::eScheme_Locator);
    ObjCacheMgr::Get()->AddObject(floorAddress, floor, GetMetaClassDescription<WalkBoxes>());
    world.mpScene->mhFootstepWalkBoxes = Handle<WalkBoxes>(floorAddress);

    Scene::AgentInfo* info = world.mpScene->AddAgentInfo("FuzzStepper", Handle<PropertySet>());
    world.mpAgent = info != nullptr ? world.mpScene->CreateAgentFromInfo(info, false) : nullptr;
    RequireFuzzSetUp(world.mpAgent != nullptr && world.mpAgent->GetAgentProps() != nullptr, "agent");
    const char* names[2] = {"fuzz_foot_l", "fuzz_foot_r"};
    DCArray<String> footNames;
    DCArray<Symbol> footSymbols;
    for (int i = 0; i < 2; ++i)
    {
        world.mFeet[i] = Node::Create();
        RequireFuzzSetUp(bool(world.mFeet[i]), "foot");
        world.mFeet[i]->mName = Symbol(names[i]);
        world.mFeet[i]->SetParent(world.mpAgent->GetNode(), false);
        footNames.Push(String(names[i]));
        footSymbols.Push(Symbol(names[i]));
    }
    PropertySet& props = *world.mpAgent->GetAgentProps();
    props.SetKeyValue(PropertyKeys::FootstepsFootNodes, footNames);
    props.SetKeyValue(PropertyKeys::Footsteps2FootNodes, footSymbols);
    const Handle<SoundData> plain = MakeFuzzSound("footstep_fuzz_plain.wav");
    const Handle<SoundData> grass = MakeFuzzSound("footstep_fuzz_grass.wav");
    world.mSounds[0] = plain.GetObjectName();
    world.mSounds[1] = grass.GetObjectName();
    FootSteps::SoundList plainList;
    plainList.Push(plain);
    FootSteps::MaterialSounds materials;
    SoundFootsteps::EnumMaterial grassKey;
    grassKey.mVal = 6;
    materials[grassKey].Push(grass);
    props.SetKeyValue(PropertyKeys::FootstepsSoundFiles, plainList);
    props.SetKeyValue(PropertyKeys::FootstepsMaterialSoundFiles, materials);
    Footsteps2::FootstepBank bank;
    bank.mEventName.mEventGuid = Symbol("{footstep-fuzz}");
    props.SetKeyValue(PropertyKeys::Footsteps2DefaultFootstepBank, bank);
}

float FuzzFloat(FuzzProgram& program)
{
    const uint32_t bits = program.Word();
    float value;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

// Stops every playback under way (a stopped one keeps its entry without a playback); how many there
// were, and whether each played a bank's sound.
size_t TakePlaybacks(bool& allKnown)
{
    SoundSystem* system = SoundSystem::Get();
    std::vector<int32_t> ids;
    for (const auto& entry : system->GetImplementation()->mPlaybacks)
    {
        const ChannelPlayback* playback = entry.second.mpPlayback.Get();
        if (playback == nullptr)
            continue;
        ids.push_back(entry.first);
        const Symbol name = playback->mReference.mhSound.GetObjectName();
        if (name != World().mSounds[0] && name != World().mSounds[1] && name != Symbol("{footstep-fuzz}"))
            allKnown = false;
    }
    for (int32_t id : ids)
        SoundSystem::StopWithCoda(system, id);
    return ids.size();
}

void WriteFootstepSeeds(const char* folder)
{
    // Frames: heights of both feet (float bits, big end first), then a flags byte.
    const auto frame = [](std::vector<uint8_t>& bytes, float left, float right, uint8_t flags) {
        for (float value : {left, right})
        {
            uint32_t bits;
            std::memcpy(&bits, &value, sizeof(bits));
            for (int shift = 24; shift >= 0; shift -= 8)
                bytes.push_back(static_cast<uint8_t>(bits >> shift));
        }
        bytes.push_back(flags);
    };
    std::vector<uint8_t> walk;
    for (int step = 0; step < 4; ++step)
    {
        frame(walk, 0.08f, 0.02f, 0);
        frame(walk, 0.02f, 0.08f, 0);
    }
    WriteSeedBytes(folder, 0, ".steps", walk);
    std::vector<uint8_t> cases;
    frame(cases, 0.06f, 0.06f, 0);
    frame(cases, 0.04f, 0.04f, 0);
    frame(cases, 0.08f, 0.08f, 0);
    frame(cases, 0.04f, 0.01f, 0);
    WriteSeedBytes(folder, 1, ".steps", cases);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartFuzzEngine(&StartUpToMovement);
    SoundSystem::Initialize();
    FrameTimer::Advance(1.0f / 30.0f);
    BuildFootstepWorld();
    if (const char* folder = std::getenv("FOOTSTEP_HEIGHTS_FUZZ_SEEDS"))
        WriteFootstepSeeds(folder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FootstepFuzzWorld& world = World();
    Agent* agent = world.mpAgent;
    agent->GetNode()->SetWorldTransform(Transform(Quaternion(), Vector3(0.5f, 0.0f, 0.5f)), true);
    FootSteps footsteps;
    footsteps.Init(agent);
    auto* footsteps2 = new Footsteps2();
    footsteps2->Init(agent);
    bool allKnown = true;
    TakePlaybacks(allKnown);

    FuzzProgram program{data, size};
    for (int frame = 0; frame < 256 && program.More(); ++frame)
    {
        const float left = FuzzFloat(program);
        const float right = FuzzFloat(program);
        const uint8_t flags = program.Byte();
        if (flags & 0x1)
            agent->GetNode()->SetWorldPosition(Vector3(FuzzFloat(program), FuzzFloat(program), FuzzFloat(program)),
                                               true);
        if (flags & 0x2)
            world.mpScene->mTimeScale = FuzzFloat(program);
        footsteps.SetUseWalkAnimator((flags & 0x4) != 0);
        const Transform& root = agent->GetNode()->GetGlobalTransform();
        world.mFeet[0]->SetWorldPosition(root.mTrans + Vector3(-0.1f, left, 0.0f), true);
        world.mFeet[1]->SetWorldPosition(root.mTrans + Vector3(0.1f, right, 0.0f), true);
        footsteps.Update();
        if (TakePlaybacks(allKnown) > 1)
            std::abort();
        footsteps2->Update();
        if (TakePlaybacks(allKnown) > 2)
            std::abort();
        if (!allKnown)
            std::abort();
    }
    world.mpScene->mTimeScale = 1.0f;
    delete footsteps2;
    PropertySet::ProcessModifiedSets();
    PlaybackController::KillAll();
    PlaybackController::FlushDeleted();
    return 0;
}
