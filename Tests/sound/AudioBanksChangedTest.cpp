// After the loaded banks change: channels are judged by the catalogue of their kind (snapshots by
// the snapshot catalogue), and in event-system mode the Studio buses follow the banks.

#include "AudioThreadTestSupport.h"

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
} // namespace
