// Sound data with the sound system: finding a sound (never opening it), lengths measured by the
// audio thread (waited for, or provisional and corrected by the later reply), giving a sound back,
// dialog sound banks per owner, and the bank maps that ask for banks to be loaded globally.

#include "AudioThreadTestSupport.h"

#include "address/ResourceRootLocation.h"
#include "resources/Handle.h"
#include "resources/HandleObjectInfo.h"
#include "resources/ObjCacheMgr.h"
#include "resources/ResourceConcreteLocation_Directory.h"
#include "resources/ResourceInfoRequest.h"
#include "resources/async/AsyncLoadHooks.h"
#include "sound/DialogWaveMap.h"
#include "sound/SoundBankMaps.h"
#include "sound/SoundContainers.h"
#include "sound/SoundData.h"
#include "sound/SoundDataLengths.h"
#include "sound/SoundEventBankMap.h"
#include "sound/SoundSystem.h"
#include "sound/SoundSystemImplementation.h"
#include "support/MetaStreamTestSupport.h"
#include "support/WaveFileBytes.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace
{
template <class T>
void WriteSoundDataResource(const std::filesystem::path& path, T object)
{
    int32_t result = eMetaOp_Fail;
    const Bytes bytes = WriteObject(object, &result);
    ASSERT_EQ(result, eMetaOp_Succeed);
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The messages waiting in a queue's write buffer: id and payload.
struct PostedSoundMessage
{
    Symbol id;
    std::vector<uint8_t> payload;
};

std::vector<PostedSoundMessage> PostedAfter(MessageQueue& queue, uint64_t from)
{
    std::vector<PostedSoundMessage> out;
    MessageBuffer* buffer = queue.GetWriteBuffer();
    for (uint64_t at = from; at + MessageBuffer::kHeaderSize <= buffer->mSize;)
    {
        uint64_t id = 0;
        uint64_t size = 0;
        std::memcpy(&id, buffer->mpData + at, 8);
        std::memcpy(&size, buffer->mpData + at + 8, 8);
        const uint8_t* payload = buffer->mpData + at + MessageBuffer::kHeaderSize;
        out.push_back({Symbol(id), std::vector<uint8_t>(payload, payload + size)});
        at += MessageBuffer::kHeaderSize + size;
    }
    return out;
}

uint64_t SoundDataField(const std::vector<uint8_t>& payload, size_t at)
{
    uint64_t value = 0;
    std::memcpy(&value, payload.data() + at, 8);
    return value;
}

class SoundDataSystem : public ::testing::Test
{
protected:
    void SetUp() override
    {
        StartSerialisation();
        fmodstandin::ClearInjectedFailures();
        mFolder = std::make_unique<TempFolder>("sound_data_system");
        // Silent waves at 1000 Hz: one frame a millisecond.
        std::ofstream(mFolder->mPath / "door.wav", std::ios::binary) << WaveSilenceBytes(1000, 1500);
        std::ofstream(mFolder->mPath / "broken.wav", std::ios::binary) << "not a sound";
        mLocation = std::make_unique<TestFolderLocation>(mFolder->mPath, "<SoundDataFolder>");
    }
    void TearDown() override
    {
        SoundSystem::Shutdown();
        // Sounds found through the folder hold its location: their objects go before it does.
        for (const char* name : {"door.wav", "broken.wav", "absent.wav"})
            if (HandleObjectInfo* record =
                    ObjCacheMgr::Get()->Find(ResourceAddress(Symbol(name))).GetHandleObjectInfo())
                record->Unload();
        mLocation.reset();
        mFolder.reset();
    }
    SoundSystem::Implementation& Impl() { return *SoundSystem::Get()->GetImplementation(); }
    uint64_t CommandBufferSize() { return Impl().mpCommandQueue->GetWriteBuffer()->mSize; }

    std::unique_ptr<TempFolder> mFolder;
    std::unique_ptr<TestFolderLocation> mLocation;
};

TEST_F(SoundDataSystem, FindingASoundMakesItsRecordWithoutOpeningTheFile)
{
    struct Case
    {
        const char* name;
        int32_t mode;
        int32_t result;
        bool found;
    };
    const Case cases[] = {
        {"door.wav", ResourceInfoRequest::eMode_Read, eMetaOp_Succeed, true},
        {"door.wav", ResourceInfoRequest::eMode_Exists, eMetaOp_Succeed, true},
        {"door.wav", ResourceInfoRequest::eMode_FindLocation, eMetaOp_Succeed, true},
        {"absent.wav", ResourceInfoRequest::eMode_Read, eMetaOp_Fail, false},
        {"absent.wav", ResourceInfoRequest::eMode_Exists, eMetaOp_Succeed, false},
        {"absent.wav", ResourceInfoRequest::eMode_FindLocation, eMetaOp_Fail, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.name) + " mode " + std::to_string(c.mode));
        ResourceInfoRequest request;
        request.mMode = c.mode;
        request.mName = Symbol(c.name);
        EXPECT_EQ(PerformMetaOperation(nullptr, GetMetaClassDescription<SoundData>(), nullptr,
                                       eMetaOpId_GetResourceInfo, nullptr, &request),
                  c.result);
        EXPECT_EQ(request.mbResult, c.found);
        auto* sound = static_cast<SoundData*>(request.mpObject);
        ASSERT_EQ(sound != nullptr, c.mode == ResourceInfoRequest::eMode_Read && c.found);
        if (sound != nullptr)
        {
            EXPECT_EQ(sound->mName, Symbol(c.name));
            EXPECT_EQ(sound->GetLocationName(), Symbol("<SoundDataFolder>"));
            EXPECT_EQ(sound->GetCachedLength(), -1.0f);
            EXPECT_FALSE(sound->GetPlaybackFlag());
            delete sound;
        }
    }
    // Through a handle, as lines and chores reach their sounds.
    const Handle<SoundData> door = Handle<SoundData>::HandleFromName(Symbol("door.wav"));
    ASSERT_NE(door.GetObject(), nullptr);
    EXPECT_EQ(door->mpHandleObjectInfo, door.GetHandleObjectInfo());
    EXPECT_EQ(mLocation->mOpens, 0);
}

TEST_F(SoundDataSystem, TheLengthIsTheAudioThreadsMeasurementAndOnlyAPositiveOneIsKeptThreaded)
{
    SoundData door(Ptr<ResourceConcreteLocation>(mLocation.get()), Symbol("door.wav"));
    EXPECT_EQ(door.GetLength(), 0.0f); // no system: 0, not kept as known
    SoundSystem::Initialize();
    ASSERT_FALSE(Impl().mbDisabled);
    EXPECT_FLOAT_EQ(door.GetLength(), 1.5f);
    EXPECT_FLOAT_EQ(door.GetCachedLength(), 1.5f);
    door.SetCachedLength(7.0f);
    EXPECT_EQ(door.GetLength(), 7.0f);           // kept
    EXPECT_FLOAT_EQ(door.GetLength(true), 1.5f); // measured again when forced
    door.SetPlaybackFlag(true);
    EXPECT_FLOAT_EQ(door.GetLength(true), 1.5f); // streamed, the same length

    // A sound that does not open answers 0, which is asked again each time.
    SoundData broken(Ptr<ResourceConcreteLocation>(mLocation.get()), Symbol("broken.wav"));
    EXPECT_EQ(broken.GetLength(), 0.0f);
    EXPECT_EQ(broken.GetCachedLength(), 0.0f);
    broken.mName = Symbol("door.wav"); // the next question reaches the audio thread again
    EXPECT_FLOAT_EQ(broken.GetLength(), 1.5f);
    // Through the length operation, as chores ask.
    float length = -1.0f;
    SoundData fresh(Ptr<ResourceConcreteLocation>(mLocation.get()), Symbol("door.wav"));
    EXPECT_EQ(PerformMetaOperation(&fresh, GetMetaClassDescription<SoundData>(), nullptr, eMetaOpId_GetLength, nullptr,
                                   &length),
              eMetaOp_Succeed);
    EXPECT_FLOAT_EQ(length, 1.5f);
}

TEST_F(SoundDataSystem, APlayedSoundOfUnknownLengthGoesOnProvisionallyUntilTheReplyThreaded)
{
    SoundSystem::Initialize();
    SoundSystem* system = SoundSystem::Get();
    const Handle<SoundData> door = Handle<SoundData>::HandleFromName(Symbol("door.wav"));
    ASSERT_NE(door.GetObject(), nullptr);
    door->SetPlaybackFlag(true);

    const uint64_t before = CommandBufferSize();
    const SoundDataPlayLength first = BeginSoundDataPlayLength(system, *door.GetObject());
    EXPECT_EQ(first.mSeconds, 1000.0f);
    EXPECT_TRUE(first.mbPending);
    const std::vector<PostedSoundMessage> posted = PostedAfter(*Impl().mpCommandQueue, before);
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].id, Symbol("QueryAsyncSoundDataLength"));
    ASSERT_GE(posted[0].payload.size(), 17u);
    EXPECT_EQ(SoundDataField(posted[0].payload, 0), Symbol("door.wav").GetCRC());
    EXPECT_EQ(SoundDataField(posted[0].payload, 8), Symbol("<SoundDataFolder>").GetCRC());
    EXPECT_EQ(posted[0].payload[16], 1); // streamed

    // The audio thread measures the sound with the frame's flush and replies.
    EXPECT_FALSE(Impl().mbSoundLengthsArrived);
    ASSERT_TRUE(Impl().mpCommandQueue->Flush());
    Impl().mpWakeEvent->Set();
    const uint64_t start = GetPerformanceCounter();
    while (!Impl().mbSoundLengthsArrived && ElapsedSecondsSince(start) < 10.0)
    {
        std::this_thread::yield();
        Impl().DispatchReplies();
    }
    EXPECT_TRUE(Impl().mbSoundLengthsArrived);
    EXPECT_FLOAT_EQ(door->GetCachedLength(), 1.5f);

    // Known now: no provisional length and no question.
    const uint64_t after = CommandBufferSize();
    const SoundDataPlayLength second = BeginSoundDataPlayLength(system, *door.GetObject());
    EXPECT_FLOAT_EQ(second.mSeconds, 1.5f);
    EXPECT_FALSE(second.mbPending);
    EXPECT_EQ(CommandBufferSize(), after);
}

TEST_F(SoundDataSystem, LineWithoutWaveMapEntryOrResourceHasNoLengthAndChangesNothingThreaded)
{
    SoundSystem::Initialize();
    SoundSystem* system = SoundSystem::Get();
    const Symbol wave = MakeWaveKey(Symbol(), 1234);
    EXPECT_EQ(wave, Symbol("1234.wav"));
    EXPECT_EQ(SoundSystem::GetVoiceWaveLength(system, 1234), 0.0f);
    const Handle<SoundData> voice = Handle<SoundData>::HandleFromName(wave);
    EXPECT_EQ(voice.GetObject(), nullptr);

    // A reply for a sound no resource has is dropped.
    uint8_t reply[16] = {};
    const uint64_t name = wave.GetCRC();
    const float seconds = 3.0f;
    std::memcpy(reply, &name, 8);
    std::memcpy(reply + 8, &seconds, 4);
    OnReplyAsyncSoundDataLengthResult(&Impl(), reply);
    EXPECT_FALSE(Impl().mbSoundLengthsArrived);
    EXPECT_EQ(Handle<SoundData>::HandleFromName(wave).GetObject(), nullptr);
}

TEST_F(SoundDataSystem, PreloadsUnloadsAndThePreloadSlotsReachTheCommandQueueThreaded)
{
    SoundSystem::Initialize();
    SoundSystem* system = SoundSystem::Get();
    const SoundData door(Ptr<ResourceConcreteLocation>(mLocation.get()), Symbol("door.wav"));
    const uint64_t before = CommandBufferSize();
    door.Unload();
    // The sound layer's start-up filled the loads' preload slots.
    ASSERT_NE(GetAsyncLoadHooks().sound.mQueueSoundDataForPreload, nullptr);
    GetAsyncLoadHooks().sound.mQueueSoundDataForPreload(3, Symbol("door.wav"), Symbol("<SoundDataFolder>"), 1.0f, -1.0f,
                                                        false);
    const std::vector<PostedSoundMessage> posted = PostedAfter(*Impl().mpCommandQueue, before);
    ASSERT_EQ(posted.size(), 2u);
    EXPECT_EQ(posted[0].id, Symbol("UnloadSoundData"));
    ASSERT_EQ(posted[0].payload.size(), 16u);
    EXPECT_EQ(SoundDataField(posted[0].payload, 0), Symbol("door.wav").GetCRC());
    EXPECT_EQ(SoundDataField(posted[0].payload, 8), Symbol("<SoundDataFolder>").GetCRC());
    EXPECT_EQ(posted[1].id, Symbol("QueueSoundDataForPreload"));
    // The preload wait of the loads is the sound system's, which answers done with nothing queued.
    ASSERT_NE(GetAsyncLoadHooks().sound.mWaitForSoundPreloads, nullptr);
    GetAsyncLoadHooks().sound.mWaitForSoundPreloads();
    EXPECT_TRUE(Impl().mbPreloadsDone.load());
    (void)system;
}

TEST_F(SoundDataSystem, DialogBanksShareTablesPerOwnerAndTellTheAudioThreadThreaded)
{
    SoundBankWaveMap lines;
    lines.mWaveMap[Symbol("1234.wav")] = SoundBankWaveMapEntry{2.5f, String("1234.wav")};
    WriteSoundDataResource(mFolder->mPath / "lines.bankwavemap", lines);
    std::ofstream(mFolder->mPath / "lines.bank", std::ios::binary) << "bank bytes";
    std::ofstream(mFolder->mPath / "mapless.bank", std::ios::binary) << "bank bytes";
    SoundSystem::Initialize();
    SoundSystem* system = SoundSystem::Get();
    SoundSystem::Implementation& impl = Impl();
    const Symbol alice("Alice");
    const Symbol bob("Bob");
    const Symbol bank("lines.bank");
    impl.mbBanksSettled = true;

    struct Step
    {
        const char* what;
        bool load;
        Symbol owner;
        const char* bank;
        const char* message; // null: nothing posted
    };
    const Step steps[] = {
        {"first owner", true, alice, "lines.bank", "LoadDialogSoundBank"},
        {"second owner shares the table", true, bob, "lines.bank", "LoadDialogSoundBank"},
        {"the same owner again", true, alice, "lines.bank", nullptr},
        {"no location holds it", true, alice, "absent.bank", nullptr},
        {"no wave map", true, alice, "mapless.bank", nullptr},
        {"never loaded by that owner", false, Symbol("Carol"), "lines.bank", nullptr},
        {"the second owner lets go", false, bob, "lines.bank", "UnloadDialogSoundBank"},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.what);
        const uint64_t before = CommandBufferSize();
        if (step.load)
            SoundSystem::LoadDialogSoundBank(system, step.owner, Symbol(step.bank));
        else
            SoundSystem::UnloadDialogSoundBank(system, step.owner, Symbol(step.bank));
        const std::vector<PostedSoundMessage> posted = PostedAfter(*impl.mpCommandQueue, before);
        ASSERT_EQ(posted.size(), step.message != nullptr ? 1u : 0u);
        if (step.message != nullptr)
        {
            EXPECT_EQ(posted[0].id, Symbol(step.message));
            ASSERT_EQ(posted[0].payload.size(), 16u);
            EXPECT_EQ(SoundDataField(posted[0].payload, 0), Symbol(step.bank).GetCRC());
            EXPECT_EQ(SoundDataField(posted[0].payload, 8), Symbol("<SoundDataFolder>").GetCRC());
        }
        if (step.owner == bob && step.load)
        {
            EXPECT_EQ(impl.mDialogWaveMap.GetTable(bob, bank), impl.mDialogWaveMap.GetTable(alice, bank));
            EXPECT_FALSE(impl.mbBanksSettled);
        }
    }
    EXPECT_NE(impl.mDialogWaveMap.GetTable(alice, bank), nullptr);
    EXPECT_EQ(impl.mDialogWaveMap.GetTable(bob, bank), nullptr);
    EXPECT_EQ(impl.mDialogWaveMap.GetTable(alice, Symbol("mapless.bank")), nullptr);
    EXPECT_FLOAT_EQ(SoundSystem::GetVoiceWaveLength(system, 1234), 2.5f);
    // The loaded sets: the bank without a map is recorded, the one without a location not, and
    // the owner that let go of its only bank has no set left.
    EXPECT_EQ(impl.mLoadedBanks[alice], (std::set<Symbol>{bank, Symbol("mapless.bank")}));
    EXPECT_EQ(impl.mLoadedBanks.count(bob), 0u);
}

TEST_F(SoundDataSystem, AFailedStartLoadsNoDialogBankAndMeasuresNothingThreaded)
{
    fmodstandin::InjectFailure("Studio::System::create", FMOD_ERR_MEMORY);
    std::ofstream(mFolder->mPath / "lines.bank", std::ios::binary) << "bank bytes";
    SoundSystem::Initialize();
    SoundSystem* system = SoundSystem::Get();
    ASSERT_TRUE(Impl().mbDisabled);
    SoundSystem::LoadDialogSoundBank(system, Symbol("Alice"), Symbol("lines.bank"));
    EXPECT_TRUE(Impl().mLoadedBanks.empty());
    EXPECT_EQ(SoundSystem::QuerySoundLength(system, Symbol("door.wav"), Symbol("<SoundDataFolder>"), false), 0.0f);
    SoundSystem::UnloadSoundData(system, Symbol("door.wav"), Symbol("<SoundDataFolder>"));
    const SoundData door(Ptr<ResourceConcreteLocation>(mLocation.get()), Symbol("door.wav"));
    const SoundDataPlayLength length = BeginSoundDataPlayLength(system, door);
    EXPECT_FALSE(length.mbPending);
    EXPECT_TRUE(Impl().mpCommandQueue->IsWriteBufferEmpty());
    fmodstandin::ClearInjectedFailures();
}

SoundEventBankMap BankMapOf(bool global, std::initializer_list<std::pair<const char*, std::vector<const char*>>> groups)
{
    SoundEventBankMap map;
    map.mbLoadAllBanksGlobally = global;
    for (const auto& [group, names] : groups)
    {
        DCArray<String>& entries = map.mBankMap[String(group)];
        for (const char* name : names)
            *entries.AddDefault() = String(name);
    }
    return map;
}

// A folder of bank maps mapped into the root as a resource set maps its folders (listing its names),
// and unmapped when it goes, as a patch that is taken away.
class MountedBankMapFolder
{
public:
    explicit MountedBankMapFolder(const char* tag) : mTemp(tag) {}
    // After the files are written: the folder's names are listed when it is mapped.
    void Mount()
    {
        static int sMounted = 0;
        const std::string name = "<bank maps " + std::to_string(++sMounted) + ">/";
        mLocation = ResourceConcreteLocation_Directory::Create(Symbol(name.c_str()),
                                                               String((mTemp.mPath.string() + "/").c_str()), false);
        if (mLocation)
            GetRootLocation()->AddChild(Symbol("bank map folders"), 1000 + sMounted,
                                        Ptr<ResourceLogicalLocation>(mLocation.Get()));
    }
    ~MountedBankMapFolder() { Unmount(); }
    void Unmount()
    {
        if (mLocation)
            GetRootLocation()->RemoveChild(Symbol("bank map folders"), Ptr<ResourceLogicalLocation>(mLocation.Get()));
        mLocation = nullptr;
    }
    std::filesystem::path Path(const char* file) const { return mTemp.mPath / file; }

private:
    TempFolder mTemp;
    Ptr<ResourceConcreteLocation> mLocation;
};

TEST_F(SoundDataSystem, BankMapsAskForTheirBanksGloballyAndReleaseThoseNoLongerNamed)
{
    EXPECT_EQ(BankOfBankMapEntry(String("Music")), Symbol("Music.bank"));
    EXPECT_EQ(BankOfBankMapEntry(String("Music.BANK")), Symbol("Music.bank"));
    MountedBankMapFolder base("bank_maps_base");
    MountedBankMapFolder patch("bank_maps_patch");
    WriteSoundDataResource(
        base.Path("one.soundeventbankmap"),
        BankMapOf(true, {{"b", {"Music", "Master Bank", "Master Bank.strings"}}, {"a", {"Voices"}}}));
    WriteSoundDataResource(patch.Path("two.soundeventbankmap"), BankMapOf(true, {{"x", {"Music", "Ambience"}}}));
    WriteSoundDataResource(base.Path("off.soundeventbankmap"), BankMapOf(false, {{"x", {"Unwanted"}}}));
    base.Mount();
    patch.Mount();

    EventBankSets loaded;
    EventBankSets toLoad;
    EventBankSets toUnload;
    std::set<Symbol> mapNames;
    ResourceFileNameSet files;
    const Symbol global(kGloballyLoadedBanksOwner);
    EXPECT_TRUE(ScanBankMaps({loaded, toLoad, toUnload}, mapNames, files));
    EXPECT_EQ(mapNames.size(), 3u);
    // Listed by two maps, loaded once; the master banks never.
    EXPECT_EQ(toLoad[global], (std::set<Symbol>{Symbol("Music.bank"), Symbol("Voices.bank"), Symbol("Ambience.bank")}));
    EXPECT_TRUE(toUnload.empty());

    // What was posted is held; a later scan asks for nothing new and releases nothing.
    loaded[global] = toLoad[global];
    loaded[global].insert(Symbol("Master Bank.bank"));
    toLoad.clear();
    EXPECT_FALSE(ScanBankMaps({loaded, toLoad, toUnload}, mapNames, files));
    EXPECT_TRUE(toLoad.empty());
    EXPECT_TRUE(toUnload.empty());

    // A patch removes a map: its banks that no other map names are released.
    patch.Unmount();
    EXPECT_FALSE(ScanBankMaps({loaded, toLoad, toUnload}, mapNames, files));
    EXPECT_EQ(mapNames.size(), 2u);
    EXPECT_EQ(toUnload[global], (std::set<Symbol>{Symbol("Ambience.bank")}));
}

TEST_F(SoundDataSystem, TheFramesBankMapStepScansOnlyAfterTheDataChangedThreaded)
{
    MountedBankMapFolder maps("bank_maps_frame");
    WriteSoundDataResource(maps.Path("frame.soundeventbankmap"), BankMapOf(true, {{"b", {"Music"}}}));
    maps.Mount();
    SoundSystem::Initialize();
    SoundSystem* system = SoundSystem::Get();
    SoundSystem::Implementation& impl = Impl();
    impl.mbBanksSettled = true;
    impl.mbResourcesChanged = false;
    SoundSystem::UpdateBankMaps(system);
    EXPECT_TRUE(impl.mBanksToLoad.empty());
    EXPECT_TRUE(impl.mbBanksSettled);

    SoundSystem::NotifyPatchSetChanged(system);
    SoundSystem::UpdateBankMaps(system);
    EXPECT_FALSE(impl.mbResourcesChanged);
    EXPECT_FALSE(impl.mbBanksSettled);
    EXPECT_EQ(impl.mBankMapNames, std::set<Symbol>{Symbol("frame.soundeventbankmap")});
    EXPECT_EQ(impl.mBanksToLoad[Symbol(kGloballyLoadedBanksOwner)], std::set<Symbol>{Symbol("Music.bank")});
}
} // namespace
