// The start-up tables of the sound, acting and walking rows: each extends the one below, and the
// environment started every row up to the walking layer.

#include <gtest/gtest.h>

#include <cstring>
#include <span>
#include <vector>

#include "movement/MovementStartUp.h"
#include "core/StartUp.h"

namespace
{
const std::vector<std::span<const EngineStartUpRow>> kRecordLayerChain = {
    kScriptStartUpRows, kSoundStartUpRows, kChoreStartUpRows, kMovementStartUpRows};

TEST(RecordLayersStartUp, EachLayerExtendsTheTableBelowWithItsRecords)
{
    for (size_t layer = 1; layer < kRecordLayerChain.size(); ++layer)
    {
        const std::span<const EngineStartUpRow> below = kRecordLayerChain[layer - 1];
        const std::span<const EngineStartUpRow> rows = kRecordLayerChain[layer];
        ASSERT_GT(rows.size(), below.size()) << "layer " << layer;
        for (size_t i = 0; i < below.size(); ++i)
            EXPECT_STREQ(rows[i].name, below[i].name);
        EXPECT_NE(rows.back().registerTypes, nullptr) << rows.back().name;
    }
    for (size_t i = 0; i < kMovementStartUpRows.size(); ++i)
        for (size_t j = i + 1; j < kMovementStartUpRows.size(); ++j)
            EXPECT_STRNE(kMovementStartUpRows[i].name, kMovementStartUpRows[j].name);
}

TEST(RecordLayersStartUp, TheEnvironmentStartedEveryRow)
{
    for (const EngineStartUpRow& row : kMovementStartUpRows)
        EXPECT_TRUE(GetEngineStartUp().IsStarted(row.name)) << row.name;
}
} // namespace
