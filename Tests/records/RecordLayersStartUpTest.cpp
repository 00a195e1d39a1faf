// The start-up tables of the sound, acting and walking rows: each joins the tables of the layers it
// uses, in rank order, and the environment started every row up to the walking layer.

#include <gtest/gtest.h>

#include <cstring>
#include <span>
#include <vector>

#include "core/StartUp.h"
#include "movement/MovementStartUp.h"

namespace
{
struct RecordLayerUse
{
    const char* layer;
    std::span<const EngineStartUpRow> rows;
    std::span<const EngineStartUpRow> used;
};

// Each record layer's table beside the table of a layer it uses.
const std::vector<RecordLayerUse> kRecordLayerUses = {
    {"sound", kSoundStartUpRows, kPropertiesStartUpRows},  {"scene", kSceneStartUpRows, kScriptStartUpRows},
    {"scene", kSceneStartUpRows, kSoundStartUpRows},       {"chore", kChoreStartUpRows, kAnimationStartUpRows},
    {"movement", kMovementStartUpRows, kChoreStartUpRows},
};

TEST(RecordLayersStartUp, EachLayerJoinsTheTablesOfTheLayersItUsesWithItsRecords)
{
    for (const RecordLayerUse& use : kRecordLayerUses)
    {
        ASSERT_GT(use.rows.size(), use.used.size()) << use.layer;
        // Every row of the used table, in the same order.
        size_t next = 0;
        for (const EngineStartUpRow& row : use.rows)
        {
            if (next < use.used.size() && std::strcmp(row.name, use.used[next].name) == 0)
                ++next;
        }
        EXPECT_EQ(next, use.used.size()) << use.layer;
        EXPECT_NE(use.rows.back().registerTypes, nullptr) << use.rows.back().name;
    }
    for (size_t i = 0; i < kMovementStartUpRows.size(); ++i)
        for (size_t j = i + 1; j < kMovementStartUpRows.size(); ++j)
            EXPECT_STRNE(kMovementStartUpRows[i].name, kMovementStartUpRows[j].name);
    for (size_t i = 1; i < kMovementStartUpRows.size(); ++i)
        EXPECT_LE(kMovementStartUpRows.ranks[i - 1], kMovementStartUpRows.ranks[i]) << kMovementStartUpRows[i].name;
}

// The sound layer follows the playback controllers, which start nothing of their own: it starts the
// property layer under them, and no script host (starting the sound layer boots no Lua).
TEST(RecordLayersStartUp, TheSoundLayerStartsPropertiesButNotTheScriptHost)
{
    bool propertySets = false;
    for (const EngineStartUpRow& row : kSoundStartUpRows)
    {
        EXPECT_STRNE(row.name, "script host");
        propertySets = propertySets || std::strcmp(row.name, "property sets") == 0;
    }
    EXPECT_TRUE(propertySets);
    EXPECT_EQ(kSoundStartUpRows.size(), kPropertiesStartUpRows.size() + kSoundOwnStartUpRows.size());
}

TEST(RecordLayersStartUp, TheEnvironmentStartedEveryRow)
{
    for (const EngineStartUpRow& row : kMovementStartUpRows)
        EXPECT_TRUE(GetEngineStartUp().IsStarted(row.name)) << row.name;
}
} // namespace
