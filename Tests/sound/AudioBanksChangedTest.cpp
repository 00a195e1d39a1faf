// After the loaded banks change: channels are judged by the catalogue of their kind (snapshots by
// the snapshot catalogue), and in event-system mode the Studio buses follow the banks.

#include "AudioThreadTestSupport.h"
#include "EventChannelTestSupport.h"

#include "sound/AudioBanksChanged.h"

using namespace SoundSystemInternal::AudioThread;

namespace
{
class AudioBanksChangedTest : public SteppedAudioThread
{
};

TEST_F(AudioBanksChangedTest, ChannelKeysAreLookedForInTheCatalogueOfTheirKind)
{
    const Symbol event("{event}");
    const Symbol snapshot("{snapshot}");
    const Symbol line("{line}");
    const Symbol bus("{bus}");
    mState.mEventCatalogue[event] = CatalogueEntry{};
    mState.mSnapshotCatalogue[snapshot] = CatalogueEntry{};
    mState.mLanguageEventCatalogue[line] = CatalogueEntry{};
    mState.mBusCatalogue[bus] = CatalogueEntry{};
    struct Case
    {
        EventChannelKind kind;
        Symbol key;
        bool catalogued;
    };
    const Case cases[] = {
        {EventChannelKind::Snapshot, snapshot, true},
        {EventChannelKind::Snapshot, bus, false},
        {EventChannelKind::Snapshot, event, false},
        {EventChannelKind::Event, event, true},
        {EventChannelKind::Dialog, line, true},
        {EventChannelKind::Event, bus, false},
        {EventChannelKind::Dialog, Symbol("{gone}"), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsChannelKeyCatalogued(mState, c.kind, c.key), c.catalogued)
            << static_cast<int>(c.kind) << " " << c.key.GetCRC();
}

TEST_F(AudioBanksChangedTest, StudioBusesFollowABankThatLoads)
{
    StudioTestProject project({"bus:/", "bus:/SFX"});
    fmodstandin::BankManifest extra;
    extra.entries.push_back({true, StudioTestProject::Guid(77), 0, "bus:/Extra"});
    std::ofstream(project.folder->mPath / "Extra.bank", std::ios::binary) << fmodstandin::WriteBankManifest(extra);
    ASSERT_TRUE(Begin(project.Location(), project.Location()));
    ASSERT_TRUE(mState.mbEventSystemMode);
    const Symbol extraKey(FormatGuidText(StudioTestProject::Guid(77)).c_str());
    EXPECT_EQ(mState.mBuses.count(extraKey), 0u);

    const uint64_t payload[3] = {Symbol("Extra.bank").GetCRC(), project.Location().GetCRC(), Symbol("scene").GetCRC()};
    PostAndPass(true, "LoadEventBank", payload, sizeof(payload));
    RunAudioThreadPass(mState);
    EXPECT_NE(mState.mBusCatalogue.count(extraKey), 0u);
    ASSERT_EQ(mState.mBuses.count(extraKey), 1u);

    const uint64_t release[3] = {Symbol("Extra.bank").GetCRC(), project.Location().GetCRC(), Symbol("scene").GetCRC()};
    PostAndPass(true, "UnloadEventBank", release, sizeof(release));
    RunAudioThreadPass(mState);
    EXPECT_EQ(mState.mBuses.count(extraKey), 0u);
}
// An event channel playing an event of a bank that is then unloaded: the channel is marked
// event-missing and its stop says so; one whose event stays loaded is not.
TEST_F(EventChannels, AnEventWhoseBankIsUnloadedUnderItsChannelIsMarkedMissing)
{
    constexpr uint32_t kExtraEvent = 20;
    fmodstandin::BankManifest extra;
    extra.version = 2;
    extra.entries.push_back(EventTestEntry(kExtraEvent, "event:/Extra", false));
    extra.waves.push_back({"tone.wav", ToneWave(1.0)});
    std::ofstream(mFolder->mPath / "Extra.bank", std::ios::binary) << fmodstandin::WriteBankManifest(extra);
    const uint64_t bank[3] = {Symbol("Extra.bank").GetCRC(), Symbol("<EventChannelTest>").GetCRC(),
                              Symbol("scene").GetCRC()};
    Post("LoadEventBank", bank, sizeof(bank));
    Pass();
    Pass();                     // the bank-load step loads it
    RunAudioThreadPass(mState); // the catalogues learn the bank's event
    ASSERT_TRUE(
        IsChannelKeyCatalogued(mState, EventChannelKind::Event, Symbol(FormatGuidText(EventTestGuid(kExtraEvent)))));

    PlayEvent(1, kExtraEvent, 0, Plain());
    PlayEvent(2, eEventTest_Looping, 0, Plain());
    EventChannel* extraChannel = PassUntilPlaying(1);
    ASSERT_NE(extraChannel, nullptr);
    ASSERT_NE(PassUntilPlaying(2), nullptr);
    EXPECT_FALSE(extraChannel->IsEventMissing());

    // Whole audio-thread passes (cache step first, as the thread runs them) until the channel went.
    Post("UnloadEventBank", bank, sizeof(bank));
    for (int pass = 0; pass < 20 && FindChannel(mState, 1) != nullptr; ++pass)
    {
        ASSERT_TRUE(mState.mCommandQueue.Flush());
        mState.mWakeEvent.Set();
        RunAudioThreadPass(mState);
        mReplyQueue.Dispatch(mChannelReplyHandlers);
    }
    ASSERT_EQ(mChannelReplies.stopped.size(), 1u);
    EXPECT_EQ(mChannelReplies.stopped[0], (ChannelReply{1, 1}));
    ASSERT_NE(FindChannel(mState, 2), nullptr);
    EXPECT_FALSE(FindChannel(mState, 2)->IsEventMissing());
}
} // namespace
