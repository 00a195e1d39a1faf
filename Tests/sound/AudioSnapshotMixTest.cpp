#include "sound/AudioBus.h"
#include "sound/AudioSnapshotMix.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace
{

using SoundSystemInternal::AudioThread::Bus;
using SoundSystemInternal::AudioThread::SnapshotDefinition;
using SoundSystemInternal::AudioThread::SnapshotMix;

// A bus that records the fades the mix asks of it.
class FadeRecordingBus : public Bus
{
public:
    struct Fade
    {
        float level;
        float seconds;
    };
    void FadeSnapshotLevel(float level, float seconds) override { fades.push_back({level, seconds}); }
    std::vector<Fade> fades;
};

Ptr<SnapshotDefinition> MakeSnapshot(std::map<Symbol, float> levels, float fade)
{
    Ptr<SnapshotDefinition> definition(new SnapshotDefinition);
    definition->mLevels = std::move(levels);
    definition->mFadeTime = fade;
    return definition;
}

class AudioSnapshotMix : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (const char* name : {"music", "sfx"})
        {
            auto* bus = new FadeRecordingBus;
            mBuses[Symbol(name)] = Ptr<Bus>(bus);
            mRecorders[name] = bus;
        }
    }
    std::map<Symbol, Ptr<Bus>> mBuses;
    std::map<std::string, FadeRecordingBus*> mRecorders;
    SnapshotMix mMix;
};

TEST_F(AudioSnapshotMix, TheLowerLevelWinsAndAReleasedWinnerFadesWithItsOwnTime)
{
    const int32_t quiet = mMix.StartSnapshot(MakeSnapshot({{Symbol("music"), -20.0f}}, 2.0f), 1.0f);
    const int32_t soft =
        mMix.StartSnapshot(MakeSnapshot({{Symbol("music"), -6.0f}, {Symbol("sfx"), -3.0f}}, 0.5f), 1.0f);
    mMix.Update(mBuses, 1);
    FadeRecordingBus& music = *mRecorders["music"];
    ASSERT_EQ(music.fades.size(), 1u);
    EXPECT_EQ(music.fades[0].level, -20.0f);
    EXPECT_EQ(music.fades[0].seconds, 2.0f); // a new winner fades in over its own time
    EXPECT_EQ(music.mAppliedSnapshotId, quiet);
    EXPECT_EQ(mRecorders["sfx"]->mAppliedSnapshotId, soft);

    mMix.Update(mBuses, 1); // nothing changed: nothing happens
    EXPECT_EQ(music.fades.size(), 1u);

    mMix.ReleaseSnapshot(quiet);
    mMix.Update(mBuses, 1);
    ASSERT_EQ(music.fades.size(), 2u);
    EXPECT_EQ(music.fades[1].level, -6.0f);
    EXPECT_EQ(music.fades[1].seconds, 2.0f); // the released snapshot's fade time
    EXPECT_EQ(music.mAppliedSnapshotId, soft);
    EXPECT_EQ(mMix.GetEntries().count(quiet), 0u);
    EXPECT_FALSE(mMix.GetEntries().at(soft).isNew);
}

TEST_F(AudioSnapshotMix, IntensityChangesDoNotRefadeTheAppliedWinner)
{
    const int32_t id = mMix.StartSnapshot(MakeSnapshot({{Symbol("sfx"), -10.0f}}, 1.0f), 0.5f);
    mMix.Update(mBuses, 1);
    FadeRecordingBus& sfx = *mRecorders["sfx"];
    ASSERT_EQ(sfx.fades.size(), 1u);
    EXPECT_EQ(sfx.fades[0].level, -5.0f);
    mMix.SetSnapshotIntensity(id, 1.0f);
    EXPECT_TRUE(mMix.IsDirty());
    mMix.Update(mBuses, 1);
    EXPECT_EQ(sfx.fades.size(), 1u);

    // Released with nothing else: the bus fades back to 0 dB over the released one's time.
    mMix.ReleaseSnapshot(id);
    mMix.Update(mBuses, 1);
    ASSERT_EQ(sfx.fades.size(), 2u);
    EXPECT_EQ(sfx.fades[1].level, 0.0f);
    EXPECT_EQ(sfx.fades[1].seconds, 1.0f);
    EXPECT_EQ(sfx.mAppliedSnapshotId, -1);
    EXPECT_TRUE(mMix.GetEntries().empty());
}

TEST_F(AudioSnapshotMix, EntriesWithoutADefinitionOrForUnknownBusesChangeNothing)
{
    mMix.StartSnapshot(Ptr<SnapshotDefinition>(), 1.0f);
    mMix.StartSnapshot(MakeSnapshot({{Symbol("nowhere"), -10.0f}}, 1.0f), 1.0f);
    mMix.Update(mBuses, 1);
    EXPECT_TRUE(mRecorders["music"]->fades.empty());
    EXPECT_TRUE(mRecorders["sfx"]->fades.empty());
    EXPECT_EQ(mMix.GetEntries().size(), 1u); // the one without a definition is gone
    mMix.ReleaseSnapshot(12345);
    mMix.SetSnapshotIntensity(12345, 0.5f);
}

// Several snapshots over buses that overlap in every way: per bus the lowest level wins, an equal
// level keeps the snapshot started first, and a bus no snapshot names is left alone. The bus names
// sort in an order of their own (by Symbol), unlike the order of their numbers.
TEST_F(AudioSnapshotMix, EachBusTakesTheLowestLevelOfTheSnapshotsThatNameIt)
{
    std::map<Symbol, Ptr<Bus>> buses;
    std::vector<FadeRecordingBus*> bus;
    for (int i = 0; i < 9; ++i)
    {
        bus.push_back(new FadeRecordingBus);
        buses[Symbol(("b" + std::to_string(i)).c_str())] = Ptr<Bus>(bus.back());
    }
    auto levels = [](std::initializer_list<std::pair<int, float>> list) {
        std::map<Symbol, float> out;
        for (const auto& [i, level] : list)
            out[Symbol(("b" + std::to_string(i)).c_str())] = level;
        return out;
    };
    mMix.StartSnapshot(MakeSnapshot(levels({{0, -3.0f}, {2, -3.0f}, {4, -3.0f}, {6, -3.0f}}), 1.0f), 1.0f);
    mMix.StartSnapshot(MakeSnapshot(levels({{1, -6.0f}, {4, -6.0f}, {7, -6.0f}}), 2.0f), 1.0f);
    mMix.StartSnapshot(MakeSnapshot(levels({{0, -6.0f}, {4, -6.0f}, {5, -6.0f}, {6, -1.0f}, {7, -6.0f}}), 3.0f), 1.0f);
    mMix.StartSnapshot(MakeSnapshot(levels({{3, -2.0f}}), 4.0f), 1.0f);
    mMix.Update(buses, 1);

    struct Expected
    {
        float level;
        float seconds; // the winner's fade time names the winner
    };
    const Expected expected[8] = {{-6.0f, 3.0f}, {-6.0f, 2.0f}, {-3.0f, 1.0f}, {-2.0f, 4.0f},
                                  {-6.0f, 2.0f}, {-6.0f, 3.0f}, {-3.0f, 1.0f}, {-6.0f, 2.0f}};
    for (int i = 0; i < 8; ++i)
    {
        SCOPED_TRACE("bus b" + std::to_string(i));
        ASSERT_EQ(bus[static_cast<size_t>(i)]->fades.size(), 1u);
        EXPECT_EQ(bus[static_cast<size_t>(i)]->fades[0].level, expected[i].level);
        EXPECT_EQ(bus[static_cast<size_t>(i)]->fades[0].seconds, expected[i].seconds);
    }
    EXPECT_TRUE(bus[8]->fades.empty());
}

// Snapshots started after the mix ran, beside one released meanwhile, and a bus name that no
// earlier snapshot named: each level still reaches its own bus, and a later intensity change moves
// the winner of a bus to the snapshot whose level is now lower.
TEST_F(AudioSnapshotMix, SnapshotsStartedLaterCompeteForTheirOwnBuses)
{
    const Symbol b0("b0"), b1("b1"), b2("b2");
    std::map<Symbol, Ptr<Bus>> buses;
    std::map<Symbol, FadeRecordingBus*> bus;
    for (const Symbol& name : {b0, b1, b2})
    {
        bus[name] = new FadeRecordingBus;
        buses[name] = Ptr<Bus>(bus[name]);
    }
    const int32_t first = mMix.StartSnapshot(MakeSnapshot({{b1, -3.0f}}, 1.0f), 1.0f);
    mMix.Update(buses, 1);
    mMix.ReleaseSnapshot(first);
    mMix.StartSnapshot(MakeSnapshot({{b0, -5.0f}, {b2, -4.0f}}, 2.0f), 1.0f);
    const int32_t third = mMix.StartSnapshot(MakeSnapshot({{b1, -6.0f}, {b2, -8.0f}}, 3.0f), 1.0f);
    mMix.Update(buses, 1);
    mMix.SetSnapshotIntensity(third, 0.25f);
    mMix.Update(buses, 1);

    struct Expected
    {
        Symbol bus;
        std::vector<FadeRecordingBus::Fade> fades;
    };
    const Expected expected[] = {
        {b0, {{-5.0f, 2.0f}}}, {b1, {{-3.0f, 1.0f}, {-6.0f, 3.0f}}}, {b2, {{-8.0f, 3.0f}, {-4.0f, 0.0f}}}};
    for (const Expected& e : expected)
    {
        SCOPED_TRACE(e.bus.GetCRC());
        const std::vector<FadeRecordingBus::Fade>& fades = bus[e.bus]->fades;
        ASSERT_EQ(fades.size(), e.fades.size());
        for (size_t i = 0; i < fades.size(); ++i)
        {
            EXPECT_EQ(fades[i].level, e.fades[i].level);
            EXPECT_EQ(fades[i].seconds, e.fades[i].seconds);
        }
    }
}

// The mix keeps each winner's bus between passes: a bus that joins the map, or one put in the place
// of another of the same name, takes its level once the bus list's version moves.
TEST_F(AudioSnapshotMix, ABusThatJoinsOrIsReplacedIsFoundWhenTheListVersionMoves)
{
    const int32_t id =
        mMix.StartSnapshot(MakeSnapshot({{Symbol("music"), -10.0f}, {Symbol("voice"), -4.0f}}, 1.0f), 1.0f);
    mMix.Update(mBuses, 1);
    ASSERT_EQ(mRecorders["music"]->fades.size(), 1u);

    auto* voice = new FadeRecordingBus;
    mBuses[Symbol("voice")] = Ptr<Bus>(voice);
    auto* music = new FadeRecordingBus;
    mBuses[Symbol("music")] = Ptr<Bus>(music); // the first music bus is gone
    mMix.SetSnapshotIntensity(id, 0.5f);
    mMix.Update(mBuses, 2);
    ASSERT_EQ(voice->fades.size(), 1u);
    EXPECT_EQ(voice->fades[0].level, -2.0f);
    ASSERT_EQ(music->fades.size(), 1u);
    EXPECT_EQ(music->fades[0].level, -5.0f);
    EXPECT_EQ(music->mAppliedSnapshotId, id);
}

} // namespace
