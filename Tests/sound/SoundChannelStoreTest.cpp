#include "sound/SoundChannelStore.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

using SoundSystemInternal::MainThread::ChannelState;
using SoundSystemInternal::MainThread::ChannelStore;

namespace
{

std::vector<int32_t> IdsInWalkOrder(const ChannelStore& store)
{
    std::vector<int32_t> ids;
    for (const auto& [id, channel] : store)
    {
        EXPECT_EQ(channel.mId, id);
        ids.push_back(id);
    }
    return ids;
}

ChannelState& Make(ChannelStore& store, int32_t id)
{
    ChannelState& channel = store[id];
    channel.mId = id;
    return channel;
}

TEST(SoundChannelStore, FindsRecordsByIdAndWalksThemInAscendingOrder)
{
    // Ids mostly arrive in ascending order; some do not (a record made again under an old id).
    const struct
    {
        std::vector<int32_t> made;
        std::vector<int32_t> walked;
    } cases[] = {
        {{}, {}},
        {{0, 1, 2}, {0, 1, 2}},
        {{5, 9, 2, 7, -1}, {-1, 2, 5, 7, 9}},
        {{3, 3, 3}, {3}},
    };
    for (const auto& c : cases)
    {
        ChannelStore store;
        for (int32_t id : c.made)
            Make(store, id).mVolume = static_cast<float>(id);
        EXPECT_EQ(IdsInWalkOrder(store), c.walked);
        EXPECT_EQ(store.size(), c.walked.size());
        EXPECT_EQ(store.empty(), c.walked.empty());
        for (int32_t id : c.walked)
        {
            ASSERT_EQ(store.count(id), 1u);
            const auto found = store.find(id);
            ASSERT_NE(found, store.end());
            EXPECT_EQ(found->first, id);
            EXPECT_EQ(found->second.mVolume, static_cast<float>(id));
            EXPECT_EQ(&store.at(id), &found->second);
        }
        for (int32_t absent : {-2, 4, 100})
        {
            EXPECT_EQ(store.count(absent), 0u);
            EXPECT_EQ(store.find(absent), store.end());
        }
    }
}

TEST(SoundChannelStore, ARecordNeverMovesWhileOthersComeAndGo)
{
    ChannelStore store;
    std::vector<ChannelState*> kept;
    // Enough records for several blocks, with erasures in between whose slots are used again.
    for (int32_t id = 0; id < 200; ++id)
    {
        kept.push_back(&Make(store, id));
        if (id % 3 == 2)
        {
            EXPECT_EQ(store.erase(id - 1), 1u);
        }
    }
    for (int32_t id = 0; id < 200; ++id)
    {
        if (id % 3 == 1 && id < 199)
        {
            EXPECT_EQ(store.count(id), 0u) << id;
            continue;
        }
        ASSERT_EQ(store.count(id), 1u) << id;
        EXPECT_EQ(&store.at(id), kept[static_cast<size_t>(id)]) << id;
        EXPECT_EQ(store.at(id).mId, id);
    }
    // The same id again is the same record, not a new one.
    EXPECT_EQ(&store[0], kept[0]);
}

TEST(SoundChannelStore, ErasingAndClearingDestroyTheRecords)
{
    ChannelStore store;
    Make(store, 1);
    Make(store, 2).mVolume = 0.5f;
    Make(store, 3);
    EXPECT_EQ(store.erase(2), 1u);
    EXPECT_EQ(store.erase(2), 0u);
    EXPECT_EQ(store.erase(42), 0u);
    EXPECT_EQ(IdsInWalkOrder(store), (std::vector<int32_t>{1, 3}));
    // A record made again under an erased id starts from the default values.
    EXPECT_EQ(Make(store, 2).mVolume, 1.0f);
    EXPECT_EQ(IdsInWalkOrder(store), (std::vector<int32_t>{1, 2, 3}));
    store.clear();
    EXPECT_TRUE(store.empty());
    EXPECT_EQ(store.begin(), store.end());
    Make(store, 7);
    EXPECT_EQ(IdsInWalkOrder(store), std::vector<int32_t>{7});
}

TEST(SoundChannelStore, RecordsStartOnCacheLinesOfTheirOwn)
{
    ChannelStore store;
    for (int32_t id = 0; id < 40; ++id)
        Make(store, id);
    for (const auto& entry : store)
        EXPECT_EQ(reinterpret_cast<uintptr_t>(&entry) % 64, 0u) << entry.first;
}

} // namespace
