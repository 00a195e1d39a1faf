// The start-up tables of the sound, walking and acting layers: each extends the one below, and the
// environment started every row up to the acting layer.

#include <gtest/gtest.h>

#include <cstring>
#include <span>
#include <vector>

#include "chore/ChoreStartUp.h"
#include "core/StartUp.h"

namespace
{
const std::vector<std::span<const EngineStartUpRow>> kRecordLayerChain = {
    kScriptStartUpRows, kSoundStartUpRows, kMovementStartUpRows, kChoreStartUpRows};

TEST(RecordLayersStartUp, EachLayerExtendsTheTableBelowWithItsRecords)
{
    for (size_t layer = 1; layer < kRecordLayerChain.size(); ++layer)
    {
        const std::span<const EngineStartUpRow> below = kRecordLayerChain[layer - 1];
        const std::span<const EngineStartUpRow> rows = kRecordLayerChain[layer];
        ASSERT_EQ(rows.size(), below.size() + 1) << "layer " << layer;
        for (size_t i = 0; i < below.size(); ++i)
            EXPECT_STREQ(rows[i].name, below[i].name);
        EXPECT_NE(rows.back().registerTypes, nullptr) << rows.back().name;
    }
    for (size_t i = 0; i < kChoreStartUpRows.size(); ++i)
        for (size_t j = i + 1; j < kChoreStartUpRows.size(); ++j)
            EXPECT_STRNE(kChoreStartUpRows[i].name, kChoreStartUpRows[j].name);
}

TEST(RecordLayersStartUp, TheEnvironmentStartedEveryRow)
{
    for (const EngineStartUpRow& row : kChoreStartUpRows)
        EXPECT_TRUE(GetEngineStartUp().IsStarted(row.name)) << row.name;
}
} // namespace
