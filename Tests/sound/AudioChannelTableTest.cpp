// The audio thread's channel table: ascending audio-id order whatever order the channels come in,
// one channel per id, and the sweeps that drop the channels a pass collected and take in those
// registered while the table was walked.

#include "sound/AudioChannel.h"
#include "sound/AudioChannelTable.h"
#include "sound/AudioThreadState.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace
{

using namespace SoundSystemInternal::AudioThread;

// A channel that counts the live channels of its kind.
class CountedChannel : public Channel
{
public:
    CountedChannel(State& state, int32_t audioId, int& alive)
        : Channel(state, audioId, ChannelKind::LowLevel, ChannelParameters{}, Symbol()), mAlive(alive)
    {
        ++mAlive;
    }
    ~CountedChannel() override { --mAlive; }
    float GetAudibility() override { return 0.0f; }
    Ptr<Channel> Recreate() override { return nullptr; }

private:
    int& mAlive;
};

class ChannelTables : public ::testing::Test
{
protected:
    Ptr<Channel> Make(int32_t audioId) { return Ptr<Channel>(new CountedChannel(mState, audioId, mAlive)); }

    static std::vector<int32_t> Ids(const ChannelTable& table)
    {
        std::vector<int32_t> ids;
        for (const auto& [id, channel] : table)
        {
            EXPECT_EQ(channel->GetAudioId(), id);
            ids.push_back(id);
        }
        return ids;
    }

    State mState;
    int mAlive = 0;
};

TEST_F(ChannelTables, KeepsOneChannelPerIdInAscendingOrderWhateverTheOrderOfInsertion)
{
    const std::vector<std::vector<int32_t>> orders = {
        {0, 1, 2, 3}, {3, 2, 1, 0}, {5, 2, 9, 7, 2}, {4, 4, 4}, {-3, 8, -1, 0},
    };
    for (const std::vector<int32_t>& order : orders)
    {
        ChannelTable table;
        std::vector<int32_t> expected;
        for (int32_t id : order)
        {
            Ptr<Channel> channel = Make(id);
            table.Insert(id, channel);
            EXPECT_EQ(table.Find(id), channel.Get()) << "the last channel inserted under an id is the one found";
            if (std::find(expected.begin(), expected.end(), id) == expected.end())
                expected.push_back(id);
        }
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(Ids(table), expected);
        EXPECT_EQ(table.size(), expected.size());
        EXPECT_EQ(table.Find(100), nullptr);
        EXPECT_EQ(table.Find(expected.front() - 1), nullptr);
        table.clear();
        EXPECT_TRUE(table.empty());
    }
    EXPECT_EQ(mAlive, 0) << "every replaced or cleared channel was released";
}

TEST_F(ChannelTables, ErasingTheListedChannelsKeepsTheOthersInOrder)
{
    struct Case
    {
        std::vector<int32_t> listed;
        std::vector<int32_t> left;
    };
    const Case cases[] = {
        {{}, {0, 1, 2, 3, 4}}, {{0}, {1, 2, 3, 4}}, {{2}, {0, 1, 3, 4}},   {{4}, {0, 1, 2, 3}},
        {{1, 3}, {0, 2, 4}},   {{3, 1}, {0, 2, 4}}, {{0, 1, 2, 3, 4}, {}},
    };
    for (const Case& c : cases)
    {
        ChannelTable table;
        std::vector<Ptr<Channel>> all;
        for (int32_t id = 0; id < 5; ++id)
        {
            all.push_back(Make(id));
            table.Insert(id, all.back());
        }
        std::vector<Ptr<Channel>> listed;
        for (int32_t id : c.listed)
            listed.push_back(all[static_cast<size_t>(id)]);
        table.EraseListed(listed);
        EXPECT_EQ(Ids(table), c.left);
        for (int32_t id : c.listed)
            EXPECT_EQ(table.Find(id), nullptr) << id;
    }
    EXPECT_EQ(mAlive, 0);
}

TEST_F(ChannelTables, AListedChannelThatNoLongerHoldsItsIdLeavesTheEntryAlone)
{
    ChannelTable table;
    Ptr<Channel> stopped = Make(7);
    Ptr<Channel> successor = Make(7);
    table.Insert(7, stopped);
    table.Insert(7, successor);
    table.EraseListed({stopped});
    EXPECT_EQ(table.Find(7), successor.Get());
}

TEST_F(ChannelTables, TakingAllMergesInIdOrderAndEmptiesTheOther)
{
    ChannelTable table;
    ChannelTable added;
    for (int32_t id : {1, 4})
        table.Insert(id, Make(id));
    Ptr<Channel> replacement = Make(4);
    for (int32_t id : {6, 2})
        added.Insert(id, Make(id));
    added.Insert(4, replacement);
    table.TakeAll(added);
    EXPECT_EQ(Ids(table), (std::vector<int32_t>{1, 2, 4, 6}));
    EXPECT_EQ(table.Find(4), replacement.Get());
    EXPECT_TRUE(added.empty());
    replacement = nullptr;
    table.clear();
    EXPECT_EQ(mAlive, 0);
}

} // namespace
