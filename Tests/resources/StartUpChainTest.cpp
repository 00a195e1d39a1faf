#include "resources/ResourcesStartUp.h"

#include <gtest/gtest.h>

#include <cstring>
#include <span>
#include <vector>

namespace
{

// Each layer's table, lowest first: every one must begin with the whole table of the layer below.
const std::vector<std::span<const EngineStartUpRow>> kChain = {kCoreStartUpRows, kMetaStartUpRows, kStreamsStartUpRows,
                                                               kResourcesStartUpRows};

TEST(StartUpChain, EachLayerExtendsTheTableBelow)
{
    for (size_t layer = 1; layer < kChain.size(); ++layer)
    {
        const std::span<const EngineStartUpRow> below = kChain[layer - 1];
        const std::span<const EngineStartUpRow> rows = kChain[layer];
        ASSERT_GT(rows.size(), below.size()) << "layer " << layer;
        for (size_t i = 0; i < below.size(); ++i)
        {
            EXPECT_STREQ(rows[i].name, below[i].name) << "layer " << layer;
            EXPECT_EQ(rows[i].start, below[i].start) << rows[i].name;
            EXPECT_EQ(rows[i].stop, below[i].stop) << rows[i].name;
            EXPECT_EQ(rows[i].registerTypes, below[i].registerTypes) << rows[i].name;
        }
    }
}

TEST(StartUpChain, RowNamesAreUniqueOverTheWholeTable)
{
    std::vector<const char*> names;
    for (const EngineStartUpRow& row : kResourcesStartUpRows)
        names.push_back(row.name);
    for (const EngineStartUpRow& row : kCoreServiceStartUpRows)
        names.push_back(row.name);
    for (size_t i = 0; i < names.size(); ++i)
        for (size_t j = i + 1; j < names.size(); ++j)
            EXPECT_STRNE(names[i], names[j]);
}

TEST(StartUpChain, TheEnvironmentStartedEveryRowOfTheProgramsLayer)
{
    for (const EngineStartUpRow& row : kResourcesStartUpRows)
        EXPECT_TRUE(GetEngineStartUp().IsStarted(row.name)) << row.name;
    for (const EngineStartUpRow& row : kCoreServiceStartUpRows)
        EXPECT_FALSE(GetEngineStartUp().IsStarted(row.name)) << row.name;
}

} // namespace
