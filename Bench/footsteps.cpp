// Footsteps of 100 walking agents, each with two feet rising and falling out of phase over a
// footstep walk-box floor of two materials (a third of the agents on grass): per frame the engine's
// footstep module updates every agent (each foot's height in its root's frame and its touch-down
// hysteresis; on a step the ground material from the walk boxes and the next sound of that
// material's list, handed to the sound system, which is not running), beside a hand loop doing the
// same height measures, hysteresis, walk-box lookups, list choice and play calls over plain arrays.
// Times are per frame of all agents.

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "BenchScale.h"
#include "core/math/Quaternion.h"
#include "core/thread/FrameTimer.h"
#include "movement/FootSteps.h"
#include "movement/MovementStartUp.h"
#include "properties/EnginePropertyKeys.h"
#include "resources/ObjCacheMgr.h"
#include "scene/Scene.h"
#include "scene/WalkBoxes.h"
#include "scene/agent/Agent.h"
#include "scene/agent/Node.h"
#include "sound/SoundPlayParameters.h"
#include "sound/SoundSystem.h"
#include "support/WalkBoxGrid.h"

namespace
{
constexpr int kFootstepBenchAgents = 100;
constexpr int kFootstepBenchGrass = 6;
constexpr int kFootstepBenchPhases = 24;

struct FootstepBenchWalker
{
    Agent* mpAgent = nullptr;
    Ptr<Node> mFeet[2];
    std::unique_ptr<FootSteps> mpFootSteps;
    // The hand loop's own state.
    bool mDown[2] = {true, true};
    int32_t mCursors[2] = {0, 0};
};

struct FootstepBenchWorld
{
    std::unique_ptr<Scene> mpScene;
    WalkBoxes* mpFloor = nullptr;
    std::vector<FootstepBenchWalker> mWalkers;
    FootSteps::SoundList mPlain;
    FootSteps::SoundList mGrass;
    int mPhase = 0;
};

Handle<SoundData> MakeFootstepBenchSound(int index)
{
    const std::string name = "footstep_bench_" + std::to_string(index) + ".wav";
    auto* sound = new SoundData();
    sound->mName = Symbol(name.c_str());
    const ResourceAddress address(Symbol(name.c_str()), ResourceAddress::eScheme_Locator);
    return Handle<SoundData>(
        ObjCacheMgr::Get()->AddObject(address, sound, GetMetaClassDescription<SoundData>()).GetHandleObjectInfo());
}

FootstepBenchWorld& GetFootstepBenchWorld()
{
    static FootstepBenchWorld sWorld = [] {
        static const bool sStarted = StartUpToMovement();
        (void)sStarted;
        FrameTimer::Advance(1.0f / 30.0f);
        FootstepBenchWorld world;
        world.mpScene = std::make_unique<Scene>();
        world.mpScene->SetName("footstep_bench.scene");
        world.mpScene->mbActive = true;
        constexpr int kSide = 10;
        world.mpFloor = new WalkBoxes(MakeWalkBoxGrid(kSide));
        world.mpFloor->ConvertQuads();
        for (int32_t t = 0; t < world.mpFloor->mTris.GetSize(); ++t)
        {
            const WalkBoxes::Tri& tri = world.mpFloor->mTris[t];
            if (world.mpFloor->mVerts[tri.mVerts[0]].mPos.x >= 7.0f)
                world.mpFloor->mTris[t].mFootstepMaterial.mVal = kFootstepBenchGrass;
        }
        const ResourceAddress floorAddress(Symbol("footstep_bench.wbox"), ResourceAddress::eScheme_Locator);
        ObjCacheMgr::Get()->AddObject(floorAddress, world.mpFloor, GetMetaClassDescription<WalkBoxes>());
        world.mpScene->mhFootstepWalkBoxes = Handle<WalkBoxes>(floorAddress);
        for (int i = 0; i < 3; ++i)
            world.mPlain.Push(MakeFootstepBenchSound(i));
        for (int i = 3; i < 5; ++i)
            world.mGrass.Push(MakeFootstepBenchSound(i));
        FootSteps::MaterialSounds materials;
        SoundFootsteps::EnumMaterial grass;
        grass.mVal = kFootstepBenchGrass;
        materials[grass] = world.mGrass;
        DCArray<String> feet;
        feet.Push(String("bench_foot_l"));
        feet.Push(String("bench_foot_r"));

        const int count = static_cast<int>(BenchSize(kFootstepBenchAgents));
        world.mWalkers.resize(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i)
        {
            FootstepBenchWalker& walker = world.mWalkers[static_cast<size_t>(i)];
            const std::string name = "FootstepWalker" + std::to_string(i);
            Scene::AgentInfo* info = world.mpScene->AddAgentInfo(name.c_str(), Handle<PropertySet>());
            walker.mpAgent = world.mpScene->CreateAgentFromInfo(info, false);
            const float x = 0.5f + static_cast<float>(i % kSide) * 0.97f;
            const float z = 0.5f + static_cast<float>(i / kSide % kSide) * 0.97f;
            walker.mpAgent->GetNode()->SetWorldTransform(
                Transform(Quaternion(0.0f, std::sin(0.1f * i), 0.0f, std::cos(0.1f * i)), Vector3(x, 0.0f, z)));
            for (int f = 0; f < 2; ++f)
            {
                walker.mFeet[f] = Node::Create();
                walker.mFeet[f]->mName = Symbol(feet[f].c_str());
                walker.mFeet[f]->SetParent(walker.mpAgent->GetNode(), false);
            }
            PropertySet& props = *walker.mpAgent->GetAgentProps();
            props.SetKeyValue(PropertyKeys::FootstepsFootNodes, feet);
            props.SetKeyValue(PropertyKeys::FootstepsSoundFiles, world.mPlain);
            props.SetKeyValue(PropertyKeys::FootstepsMaterialSoundFiles, materials);
            props.SetKeyValue(PropertyKeys::FootstepsUseWalkAnimator, false);
            props.SetKeyValue(PropertyKeys::FootstepsPreload, true);
            walker.mpFootSteps = std::make_unique<FootSteps>();
            walker.mpFootSteps->Init(walker.mpAgent);
        }
        return world;
    }();
    return sWorld;
}

// Both variants' frame input: every foot moved to its height of the frame, the feet out of phase.
void MoveFootstepBenchFeet(FootstepBenchWorld& world)
{
    const int phase = world.mPhase++ % kFootstepBenchPhases;
    for (size_t i = 0; i < world.mWalkers.size(); ++i)
    {
        FootstepBenchWalker& walker = world.mWalkers[i];
        const Transform& root = walker.mpAgent->GetNode()->GetGlobalTransform();
        for (int f = 0; f < 2; ++f)
        {
            const float angle = 6.2831853f * static_cast<float>(phase + 12 * f + static_cast<int>(i)) /
                                static_cast<float>(kFootstepBenchPhases);
            const float height = 0.06f + 0.05f * std::sin(angle);
            walker.mFeet[f]->SetWorldPosition(root.mTrans +
                                              RotateVector(Vector3(f == 0 ? -0.1f : 0.1f, height, 0.0f), root.mRot));
        }
    }
}

void BM_FootstepsFrame_Engine(benchmark::State& state)
{
    FootstepBenchWorld& world = GetFootstepBenchWorld();
    for (auto _ : state)
    {
        MoveFootstepBenchFeet(world);
        for (FootstepBenchWalker& walker : world.mWalkers)
            walker.mpFootSteps->Update();
    }
}
BENCHMARK(BM_FootstepsFrame_Engine);

// The alternative: the same work written out over the walkers' own arrays.
void BM_FootstepsFrame_HandLoop(benchmark::State& state)
{
    FootstepBenchWorld& world = GetFootstepBenchWorld();
    SoundSystem* system = SoundSystem::Get();
    for (auto _ : state)
    {
        MoveFootstepBenchFeet(world);
        const float delta = FrameTimer::GetFrameDelta();
        for (FootstepBenchWalker& walker : world.mWalkers)
        {
            Scene* scene = walker.mpAgent->GetScene();
            if (!scene->IsActive() || scene->GetTimeScale() * delta < 1e-6f)
                continue;
            Node* rootNode = walker.mpAgent->GetNode();
            const Transform& root = rootNode->GetGlobalTransform();
            bool stepped = false;
            for (int f = 0; f < 2; ++f)
            {
                const Vector3 offset = walker.mFeet[f]->GetGlobalTransform().mTrans - root.mTrans;
                const float height = RotateVector(offset, root.mRot.Conjugate()).y;
                if (walker.mDown[f])
                {
                    if (height > 0.075f)
                        walker.mDown[f] = false;
                }
                else if (height < 0.05f || std::isnan(height))
                {
                    walker.mDown[f] = true;
                    stepped = true;
                }
            }
            if (!stepped)
                continue;
            Vector3 ground;
            int material = 1;
            if (world.mpFloor->PosOnWalkBoxes(root.mTrans, 0.1f, &ground, false, -1.0f))
            {
                const int32_t tri = world.mpFloor->FindTriangle(ground);
                if (tri >= 0)
                    material = world.mpFloor->mTris[tri].mFootstepMaterial.mVal;
            }
            const bool onGrass = material == kFootstepBenchGrass;
            const FootSteps::SoundList& list = onGrass ? world.mGrass : world.mPlain;
            int32_t& cursor = walker.mCursors[onGrass ? 1 : 0];
            if (cursor >= list.GetSize())
                cursor = 0;
            const Handle<SoundData>& sound = list[cursor++];
            if (sound.GetObject() == nullptr)
                continue;
            SoundPlayParameters parameters;
            parameters.mTarget.mpScene = scene;
            parameters.mTarget.mpSceneID = scene;
            parameters.mContribution = 0.9f;
            benchmark::DoNotOptimize(SoundSystem::Play(system, sound, parameters));
        }
    }
}
BENCHMARK(BM_FootstepsFrame_HandLoop);
} // namespace
