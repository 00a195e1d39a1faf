// libFuzzer target of the sound agent modules' keys: one agent of an open scene carries the 3D
// sound, snapshot, event emitter and voice speaker modules and the interface modules (ambience,
// music, reverb, listener, sound effects, event preload); a byte program stores values of every type
// (floats with NaN and infinities, bools, integers, texts, sound handles found and missing, event
// names of each kind, bank sets, ambience handles, text lists) into the modules' keys and a few
// float keys of its own, removes keys, destroys and remakes the agent, and steps frames (the
// modules' step, the controllers and the sound frame, whose ambience, music and reverb passes
// serve the interface modules and whose batches the audio thread takes). After every step every message waiting
// in the command buffer decodes: the buffer walks to its end message by message, each message is
// one the frame or the modules post, and a dialog bank message carries its 16-byte key. With
// SOUND_MODULE_KEYS_FUZZ_SEEDS=<folder> set, a few programs are written there first.

#include "FuzzSupport.h"
#include "address/ResourceRootLocation.h"
#include "playback/PlaybackController.h"
#include "properties/ModulePropertyFiles.h"
#include "resources/HandleObjectInfo.h"
#include "scene/Scene.h"
#include "scene/SceneStartUp.h"
#include "scene/agent/Agent.h"
#include "scene/agent/AgentModules.h"
#include "scene/sound/SoundAmbienceMusicKeys.h"
#include "scene/sound/SoundModuleKeyValues.h"
#include "scene/sound/SoundModules.h"
#include "scene/sound/VoiceSpeaker.h"
#include "sound/MessageBuffer.h"
#include "sound/SoundAmbience.h"
#include "sound/SoundContainers.h"
#include "sound/SoundData.h"
#include "sound/SoundSystem.h"
#include "sound/SoundSystemImplementation.h"
#include "support/ConsoleCapture.h"
#include "support/TestFolderLocation.h"
#include "support/WaveFileBytes.h"

#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr size_t kSoundModuleKeysMaxSteps = 256;
const ModuleId kSoundModuleKeysModules[] = {ModuleId::Sound3d,
                                            ModuleId::SoundSnapshot,
                                            ModuleId::SoundEventEmitter,
                                            ModuleId::VoiceSpeaker,
                                            ModuleId::SoundAmbienceInterface,
                                            ModuleId::SoundMusicInterface,
                                            ModuleId::SoundReverbInterface,
                                            ModuleId::SoundListenerInterface,
                                            ModuleId::SoundSfxInterface,
                                            ModuleId::SoundEventPreloadInterface};

std::unique_ptr<TempFolder> gSoundModuleKeysFolder;
std::unique_ptr<TestFolderLocation> gSoundModuleKeysLocation;
Handle<PropertySet> gSoundModuleKeysClass;

void Require(bool condition)
{
    if (!condition)
        std::abort();
}

// Every key the modules bind, and float keys of the agent's own that an emitter forwards.
std::vector<const char*> SoundModuleKeyNames()
{
    std::vector<const char*> names;
    for (const SoundModuleKeyRow& row : SoundModuleKeys::kSound3dParams)
        names.push_back(row.mpKey);
    for (const SoundModuleKeyRow& row : SoundModuleKeys::kSound3d)
        names.push_back(row.mpKey);
    for (const SoundModuleKeyRow& row : SoundModuleKeys::kSoundSnapshot)
        names.push_back(row.mpKey);
    for (const SoundModuleKeyRow& row : SoundModuleKeys::kSoundEventEmitter)
        names.push_back(row.mpKey);
    for (const SoundModuleKeyRow& row : SoundModuleKeys::kVoiceSpeaker)
        names.push_back(row.mpKey);
    for (const char* own : {"Speed", "Rain", "Wind"})
        names.push_back(own);
    // The interface modules' keys come after the agent's own, so the seeds' indices above stay.
    for (const SoundModuleKeyRow& row : SoundModuleKeys::kSoundAmbienceInterface)
        names.push_back(row.mpKey);
    for (const SoundModuleKeyRow& row : SoundModuleKeys::kSoundMusicInterface)
        names.push_back(row.mpKey);
    for (const SoundModuleKeyRow& row : SoundModuleKeys::kSoundReverbInterface)
        names.push_back(row.mpKey);
    for (const SoundModuleKeyRow& row : SoundModuleKeys::kSoundListenerInterface)
        names.push_back(row.mpKey);
    for (const SoundModuleKeyRow& row : SoundModuleKeys::kSoundEventPreloadInterface)
        names.push_back(row.mpKey);
    return names;
}

void StoreValue(PropertySet& props, Symbol key, FuzzProgram& program)
{
    static const float kFloats[] = {0.0f,
                                    1.0f,
                                    -1.0f,
                                    0.5f,
                                    30.0f,
                                    std::numeric_limits<float>::quiet_NaN(),
                                    std::numeric_limits<float>::infinity(),
                                    -std::numeric_limits<float>::infinity()};
    static const char* const kSounds[] = {"smk_hum.wav", "smk_missing.wav", ""};
    static const char* const kEvents[] = {"", "{smk-event}", "{smk-other}"};
    static const char* const kBanks[] = {"smk_a.bank", "smk_b.bank", "smk_missing.bank"};
    static const char* const kAmbiences[] = {"smk_wind.ambience", "smk_missing.ambience", ""};
    const uint8_t type = program.Byte();
    const uint8_t value = program.Byte();
    switch (type % 11)
    {
    case 0: props.SetKeyValue(key, kFloats[value % 8]); break;
    case 1: props.SetKeyValue(key, (value & 1) != 0); break;
    case 2: props.SetKeyValue(key, static_cast<int32_t>(value) - 128); break;
    case 3: props.SetKeyValue(key, String("text")); break;
    case 4: props.SetKeyValue(key, Handle<SoundData>::HandleFromName(Symbol(kSounds[value % 3]))); break;
    case 5:
    {
        SoundEventName<0> name;
        name.mEventGuid = Symbol(kEvents[value % 3]);
        props.SetKeyValue(key, name);
        break;
    }
    case 6:
    {
        SoundEventName<1> name;
        name.mEventGuid = Symbol(kEvents[value % 3]);
        props.SetKeyValue(key, name);
        break;
    }
    case 7:
    {
        SoundEventName<2> name;
        name.mEventGuid = Symbol(kEvents[value % 3]);
        props.SetKeyValue(key, name);
        break;
    }
    case 9:
        props.SetKeyValue(key,
                          Handle<SoundAmbience::AmbienceDefinition>::HandleFromName(Symbol(kAmbiences[value % 3])));
        break;
    case 10:
    {
        DCArray<String> folders;
        for (int bit = 0; bit < 3; ++bit)
            if ((value >> bit) & 1)
                folders.Push(String(bit == 0 ? "" : bit == 1 ? "smk_folder" : "../smk_folder"));
        props.SetKeyValue(key, folders);
        break;
    }
    default:
    {
        VoiceSpeaker::BankSet banks;
        for (int bit = 0; bit < 3; ++bit)
            if ((value >> bit) & 1)
            {
                FileName<SoundEventBankDummy> bank;
                bank.mFileName = Symbol(kBanks[bit]);
                banks.insert(bank);
            }
        props.SetKeyValue(key, banks);
        break;
    }
    }
}

// The command buffer's messages decode: whole headers and payloads to the end, each a message of
// the frame or of the modules, bank messages with their key.
void CheckPostedMessages(SoundSystem::Implementation& impl)
{
    static const Symbol kKnown[] = {Symbol("Heartbeat"),
                                    Symbol("LoadDialogSoundBank"),
                                    Symbol("UnloadDialogSoundBank"),
                                    Symbol("LoadEventBank"),
                                    Symbol("UnloadEventBank"),
                                    Symbol("QuerySoundLength"),
                                    Symbol("QueryAsyncSoundDataLength"),
                                    Symbol("QueueSoundDataForPreload"),
                                    Symbol("UnloadSoundData")};
    const MessageBuffer* buffer = impl.mpCommandQueue->GetWriteBuffer();
    uint64_t at = 0;
    while (at < buffer->mSize)
    {
        Require(buffer->mSize - at >= MessageBuffer::kHeaderSize);
        uint64_t id = 0;
        uint64_t size = 0;
        std::memcpy(&id, buffer->mpData + at, 8);
        std::memcpy(&size, buffer->mpData + at + 8, 8);
        Require(size <= buffer->mSize - at - MessageBuffer::kHeaderSize);
        bool known = false;
        for (const Symbol& name : kKnown)
            known = known || name.GetCRC() == id;
        Require(known);
        if (Symbol(id) == Symbol("LoadDialogSoundBank") || Symbol(id) == Symbol("UnloadDialogSoundBank"))
            Require(size == 16);
        at += MessageBuffer::kHeaderSize + size;
    }
}

Agent* MakeSoundModuleKeysAgent(Scene& scene)
{
    Scene::AgentInfo* info = scene.AddAgentInfo("SoundModuleKeysAgent", gSoundModuleKeysClass);
    Agent* agent = info != nullptr ? scene.CreateAgentFromInfo(info, false) : nullptr;
    Require(agent != nullptr);
    agent->GetRuntimeProps()->ClearKeys(true);
    SetupAllAgentModules(agent);
    return agent;
}

void DestroySoundModuleKeysAgent(Scene& scene, Agent*& agent)
{
    if (agent == nullptr)
        return;
    Ptr<Agent> doomed(agent);
    agent = nullptr;
    DestroyAgent(doomed);
    (void)scene;
}

void RunSoundModuleKeys(FuzzProgram& program)
{
    SoundSystem* system = SoundSystem::Get();
    Require(system != nullptr && system->GetImplementation() != nullptr);
    SoundSystem::Implementation& impl = *system->GetImplementation();
    const std::vector<const char*> keys = SoundModuleKeyNames();
    Scene scene;
    scene.SetName("sound_module_keys.scene");
    scene.mbActive = true;
    // Open, so that the frame's ambience and music passes serve its interface modules.
    scene.InsertIntoOpenScenes();
    Agent* agent = MakeSoundModuleKeysAgent(scene);
    for (size_t step = 0; step < kSoundModuleKeysMaxSteps && program.More(); ++step)
    {
        const uint8_t op = program.Byte() % 8;
        if (agent == nullptr)
            agent = MakeSoundModuleKeysAgent(scene);
        PropertySet& props = *agent->GetAgentProps();
        if (op <= 3)
        {
            StoreValue(props, Symbol(keys[program.Byte() % keys.size()]), program);
            props.CallPendingKeyCallbacks(true);
        }
        else if (op == 4)
        {
            props.RemoveKey(Symbol(keys[program.Byte() % keys.size()]));
            props.CallPendingKeyCallbacks(true);
        }
        else if (op == 5)
            DestroySoundModuleKeysAgent(scene, agent);
        else
        {
            UpdateSoundPlaybackModules(impl);
            CheckPostedMessages(impl);
            PlaybackController::UpdateAll(1.0f / 30.0f, 1.0f / 30.0f);
            SoundSystem::Update(system, 1.0f / 30.0f);
        }
        CheckPostedMessages(impl);
    }
    DestroySoundModuleKeysAgent(scene, agent);
    scene.RemoveFromOpenScenes();
    CheckPostedMessages(impl);
    PlaybackController::UpdateAll(1.0f / 30.0f, 1.0f / 30.0f);
    SoundSystem::Update(system, 1.0f / 30.0f);
}

void WriteSoundModuleKeysSeeds(const char* folder)
{
    // Key indices: 3 "Sound3d: Filename", 4 "Sound3d: Play", 12 the emitter's event, 20 its Play,
    // 24 the banks, 25 "Speed"; a 6 steps a frame.
    const std::vector<std::vector<uint8_t>> seeds = {
        {0, 3, 4, 0, 0, 4, 1, 1, 6, 0, 4, 1, 0, 0, 4, 1, 1, 6, 5, 6},
        {0, 12, 5, 1, 0, 20, 1, 1, 0, 25, 0, 4, 6, 0, 25, 0, 5, 6, 6},
        {0, 24, 8, 3, 6, 0, 24, 8, 6, 6, 0, 24, 8, 6, 5, 6},
        {0, 9, 6, 1, 0, 11, 1, 1, 6, 0, 10, 0, 5, 6, 4, 9, 6},
        // The interface modules: 28 the ambience definition, 30 its volume, 31 its Play, 32 the
        // music event, 36 its Play, 39 the reverb snapshot, 41 the listener agent, 45 the scene's
        // preload folders.
        {0, 28, 9, 0, 0, 31, 1,  1,  0, 32, 5, 1,  0, 36, 1, 1, 6,  0, 39, 6, 1,
         0, 41, 3, 0, 6, 0,  45, 10, 7, 6,  0, 30, 0, 5,  6, 4, 36, 6, 5,  6, 6},
    };
    int index = 0;
    for (const std::vector<uint8_t>& seed : seeds)
        WriteSeedBytes(folder, index++, ".bin", seed);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartFuzzEngine(&StartUpToScene);
    CreateRootLocation();
    gSoundModuleKeysFolder = std::make_unique<TempFolder>("sound_module_keys_fuzz");
    std::ofstream(gSoundModuleKeysFolder->mPath / "smk_hum.wav", std::ios::binary) << WaveSilenceBytes(1000, 500);
    {
        SoundAmbience::AmbienceDefinition wind;
        wind.mEvents.Push(SoundAmbience::EventContext());
        const Ptr<DataStream> written = WriteFuzzObject(wind);
        RequireFuzzSetUp(written != nullptr, "ambience definition");
        const std::vector<uint8_t> bytes = StreamBytes(written);
        std::ofstream(gSoundModuleKeysFolder->mPath / "smk_wind.ambience", std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    // Banks without wave maps: found, so recorded per owner, never read.
    for (const char* bank : {"smk_a.bank", "smk_b.bank"})
        std::ofstream(gSoundModuleKeysFolder->mPath / bank, std::ios::binary) << "bank bytes";
    gSoundModuleKeysLocation =
        std::make_unique<TestFolderLocation>(gSoundModuleKeysFolder->mPath, "<SoundModuleKeysFuzz>");
    RequireFuzzSetUp(PointModulePropertyHandles(), "module handles");
    gSoundModuleKeysClass = Handle<PropertySet>::HandleFromName(Symbol("sound_module_keys_class.prop"));
    gSoundModuleKeysClass.GetHandleObjectInfo()->SetObject(GetMetaClassDescription<PropertySet>()->New());
    for (ModuleId id : kSoundModuleKeysModules)
    {
        HandleObjectInfo* record = GetModulePropertyHandle(id).GetHandleObjectInfo();
        RequireFuzzSetUp(record != nullptr, "module record");
        record->SetObject(GetMetaClassDescription<PropertySet>()->New());
        RequireFuzzSetUp(
            gSoundModuleKeysClass.GetObject()->AddParent(GetModulePropertyHandle(id), false, true, false, false),
            "module parent");
    }
    auto* sound3d = static_cast<PropertySet*>(GetModulePropertyHandle(ModuleId::Sound3d).GetObject());
    WriteSoundModuleKeyDefaults(*sound3d, SoundModuleKeys::kSound3dParams);
    WriteSoundModuleKeyDefaults(*sound3d, SoundModuleKeys::kSound3d);
    WriteSoundModuleKeyDefaults(
        *static_cast<PropertySet*>(GetModulePropertyHandle(ModuleId::SoundSnapshot).GetObject()),
        SoundModuleKeys::kSoundSnapshot);
    WriteSoundModuleKeyDefaults(
        *static_cast<PropertySet*>(GetModulePropertyHandle(ModuleId::SoundEventEmitter).GetObject()),
        SoundModuleKeys::kSoundEventEmitter);
    WriteSoundModuleKeyDefaults(*static_cast<PropertySet*>(GetModulePropertyHandle(ModuleId::VoiceSpeaker).GetObject()),
                                SoundModuleKeys::kVoiceSpeaker);
    const auto moduleSet = [](ModuleId id) {
        return static_cast<PropertySet*>(GetModulePropertyHandle(id).GetObject());
    };
    WriteSoundModuleKeyDefaults(*moduleSet(ModuleId::SoundAmbienceInterface), SoundModuleKeys::kSoundAmbienceInterface);
    WriteSoundModuleKeyDefaults(*moduleSet(ModuleId::SoundMusicInterface), SoundModuleKeys::kSoundMusicInterface);
    WriteSoundModuleKeyDefaults(*moduleSet(ModuleId::SoundReverbInterface), SoundModuleKeys::kSoundReverbInterface);
    WriteSoundModuleKeyDefaults(*moduleSet(ModuleId::SoundListenerInterface), SoundModuleKeys::kSoundListenerInterface);
    WriteSoundModuleKeyDefaults(*moduleSet(ModuleId::SoundEventPreloadInterface),
                                SoundModuleKeys::kSoundEventPreloadInterface);
    SoundSystem::Initialize();
    RequireFuzzSetUp(SoundSystem::IsInitialized(), "sound system");
    if (const char* folder = std::getenv("SOUND_MODULE_KEYS_FUZZ_SEEDS"))
        WriteSoundModuleKeysSeeds(folder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ConsoleCapture console;
    FuzzProgram program{data, size};
    RunSoundModuleKeys(program);
    return 0;
}
