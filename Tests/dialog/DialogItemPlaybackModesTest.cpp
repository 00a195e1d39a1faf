// How an item instance moves its current exchange on: the sequential modes, the shuffle rounds,
// unavailable and missing exchanges, and the runtime state that queries leave behind.

#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "DialogItemInstanceTestSupport.h"
#include "dialog/DialogItemInstance.h"
#include "dialog/DialogKeys.h"
#include "properties/PropertySet.h"
#include "support/ConsoleCapture.h"

namespace
{
using PlaybackModesTest = DialogItemInstanceFixture;

struct SequentialCase
{
    int32_t mode;
    std::set<int32_t> open;
    int32_t start;
    bool advanced;
    int32_t index;
    bool visible;
};

TEST_F(PlaybackModesTest, SequentialModesStepToTheNextOpenExchange)
{
    const SequentialCase cases[] = {
        {0, {0, 1, 2}, 2, true, 0, true},   // looping wraps round
        {0, {1}, 2, true, 1, true},         // and skips closed exchanges
        {0, {}, 1, false, 1, true},         // nothing open: unchanged
        {1, {0, 1, 2}, 0, true, 1, true},   // repeat final: the next one
        {1, {0, 2}, 0, true, 2, true},      // skipping a closed one
        {1, {0, 1, 2}, 2, false, 2, true},  // the last repeats
        {1, {0}, 0, false, 2, true},        // left at the last tried
        {2, {0}, 0, false, 2, false},       // die-off past the end hides the item
        {2, {0, 1, 2}, 2, false, 2, false}, // also from the last one
        {2, {0, 1, 2}, 1, true, 2, true},   // before the end it only steps
        {6, {0, 1, 2}, 1, false, 1, true},  // first-then-shuffle never advances
    };
    for (const SequentialCase& c : cases)
    {
        DialogItem* item = MakeItem(c.mode, 3);
        DialogItemInstance instance(Ptr<DialogItem>(item), String(), -1, 0);
        instance.SetCurrentExchangeIndex(c.start);
        OpenOnly(item, c.open);
        EXPECT_EQ(instance.AdvanceExchange(), c.advanced) << "mode " << c.mode << " from " << c.start;
        EXPECT_EQ(instance.GetCurrentExchangeIndex(), c.index) << "mode " << c.mode << " from " << c.start;
        PropertySet* state = instance.GetRuntimeProps().Get();
        ASSERT_NE(state, nullptr);
        EXPECT_EQ(*state->GetKeyValue<bool>(Symbol(DialogKeys::kVisible)), c.visible) << "mode " << c.mode;
    }
}

// The current exchange after construction and after each advance.
std::vector<int32_t> PlayOrder(DialogItemInstance& instance, int32_t advances, std::vector<bool>* results = nullptr)
{
    std::vector<int32_t> order{instance.GetCurrentExchangeIndex()};
    for (int32_t i = 0; i < advances; ++i)
    {
        const bool advanced = instance.AdvanceExchange();
        if (results != nullptr)
            results->push_back(advanced);
        order.push_back(instance.GetCurrentExchangeIndex());
    }
    return order;
}

TEST_F(PlaybackModesTest, ShuffleRepeatAllPlaysEachOncePerRoundAndNeverRepeatsAcrossARound)
{
    DialogItem* item = MakeItem(3, 3);
    DialogItemInstance instance(Ptr<DialogItem>(item), String(), -1, 0);
    const std::vector<int32_t> order = PlayOrder(instance, 3 * 20 - 1);
    for (size_t round = 0; round < 20; ++round)
    {
        const std::set<int32_t> played(order.begin() + 3 * round, order.begin() + 3 * round + 3);
        EXPECT_EQ(played, (std::set<int32_t>{0, 1, 2})) << "round " << round;
        if (round > 0)
        {
            EXPECT_NE(order[3 * round], order[3 * round - 1]) << "round " << round;
        }
    }
}

TEST_F(PlaybackModesTest, ShuffleRoundsWithAFinalOrADieOffPlayTheOthersOnceFirst)
{
    struct Case
    {
        int32_t mode;
        int32_t exchanges;
        std::vector<bool> results;
        // After the first round of the others in random order.
        std::vector<int32_t> then;
        bool visibleAfter;
    };
    const Case cases[] = {
        // Repeat-final plays the last one for ever after.
        {4, 4, {true, true, true, true, true, true}, {3, 3, 3, 3}, true},
        // Die-off has nothing left after the round and hides the item.
        {5, 3, {true, true, false}, {}, false},
    };
    for (const Case& c : cases)
    {
        DialogItem* item = MakeItem(c.mode, c.exchanges);
        DialogItemInstance instance(Ptr<DialogItem>(item), String(), -1, 0);
        std::vector<bool> results;
        const std::vector<int32_t> order = PlayOrder(instance, static_cast<int32_t>(c.results.size()), &results);
        EXPECT_EQ(std::set<int32_t>(order.begin(), order.begin() + 3), (std::set<int32_t>{0, 1, 2})) << c.mode;
        EXPECT_EQ(results, c.results) << c.mode;
        if (!c.then.empty())
        {
            EXPECT_EQ(std::vector<int32_t>(order.begin() + 3, order.end()), c.then) << c.mode;
        }
        EXPECT_EQ(instance.IsVisible(), c.visibleAfter) << c.mode;
    }
}

TEST_F(PlaybackModesTest, AShuffleWithOneOpenExchangeKeepsToIt)
{
    struct Case
    {
        int32_t mode;
        std::vector<bool> results;
        std::vector<int32_t> order;
    };
    // Repeat-all reshuffles onto the one open exchange every time; die-off plays the closed ones
    // through and hides the item; repeat-final ends on its (closed) last exchange.
    const Case cases[] = {
        {3, {true, true, true}, {1, 1, 1, 1}},
        {5, {false, false, false}, {1, -2, -2, -2}},
        {4, {false, false, false}, {1, 2, 2, 2}},
    };
    for (const Case& c : cases)
    {
        DialogItem* item = MakeItem(c.mode, 3);
        OpenOnly(item, {1});
        DialogItemInstance instance(Ptr<DialogItem>(item), String(), -1, 0);
        std::vector<bool> results;
        std::vector<int32_t> order = PlayOrder(instance, 3, &results);
        // Where die-off goes after the first advance depends on the draw: only its being a closed
        // exchange matters.
        for (size_t i = 0; i < order.size(); ++i)
            if (c.order[i] == -2)
            {
                EXPECT_NE(order[i], 1) << "mode " << c.mode;
                order[i] = -2;
            }
        EXPECT_EQ(results, c.results) << "mode " << c.mode;
        EXPECT_EQ(order, c.order) << "mode " << c.mode;
    }
}

TEST_F(PlaybackModesTest, AnExchangeIdNamingNothingIsUnavailableAndEndsASequentialStep)
{
    DialogItem* item = MakeItem(1, 3);
    item->mExchanges[1] = 99999;
    DialogItemInstance instance(Ptr<DialogItem>(item), String(), -1, 0);
    EXPECT_FALSE(instance.IsExchangeAvailable(1));
    EXPECT_EQ(instance.CountAvailableExchanges(), 2);
    ConsoleCapture console;
    EXPECT_FALSE(instance.AdvanceExchange());
    EXPECT_EQ(instance.GetCurrentExchangeIndex(), 1);
    EXPECT_EQ(console.TextsOf("Dialog System").size(), 1u);
    // Standing on it, the item has nothing to play until it is moved on.
    EXPECT_TRUE(instance.HasPlayableExchange());
    EXPECT_EQ(instance.GetCurrentExchangeIndex(), 2);
}

TEST_F(PlaybackModesTest, QueriesLeaveStateOnlyWhereItDiffersFromTheDefaults)
{
    PropertySet* runtime = GetDialogRuntimeProps().GetObject();
    ASSERT_NE(runtime, nullptr);
    for (int32_t mode : {0, 3})
    {
        DialogItem* item = MakeItem(mode, 3);
        const Symbol key(String(item->mUID).c_str());
        EXPECT_TRUE(item->IsVisible()) << mode;
        DialogManager::Get().Update();
        const bool shuffled = mode == 3;
        ASSERT_EQ(runtime->ExistKey(key, false), shuffled) << mode;
        if (!shuffled)
            continue;
        // A shuffle starts its first round at once: a random current exchange, marked played.
        DialogItemInstance instance(Ptr<DialogItem>(item), String(), -1, 0);
        const int32_t current = instance.GetCurrentExchangeIndex();
        for (int32_t i = 0; i < 3; ++i)
            EXPECT_EQ(instance.IsExchangePlayed(i), i == current) << i;
        EXPECT_FALSE(runtime->GetKeyValuePropertySet(key, false)->ExistKey(Symbol(DialogKeys::kVisible), false));
    }
}

TEST_F(PlaybackModesTest, ResetStartsOverFromTheFirstExchange)
{
    DialogItem* item = MakeItem(2, 2);
    DialogItemInstance instance(Ptr<DialogItem>(item), String("reset me"), -1, 0);
    instance.SetCurrentExchangeIndex(1);
    EXPECT_FALSE(instance.AdvanceExchange());
    EXPECT_FALSE(instance.IsVisible());
    instance.Reset();
    EXPECT_EQ(instance.GetCurrentExchangeIndex(), 0);
    EXPECT_TRUE(instance.IsVisible());
    EXPECT_EQ(instance.GetName(), String("reset me"));
}
} // namespace
