#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "meta/MetaClassDescription.h"
#include "meta/MetaStartUp.h"

// Builds what start-up builds for the reflection layer; harmless to repeat (and needed again after
// a test has shut the descriptions down).
inline void StartMetaTypes()
{
    ASSERT_TRUE(StartUpToMeta());
}

// Tests of the reflection layer start from the start-up descriptions.
class MetaTypesTest : public ::testing::Test
{
protected:
    void SetUp() override { StartMetaTypes(); }
};

// The operation ids of a description in registration order (the list is pushed at its head).
inline std::vector<int32_t> OperationIds(MetaClassDescription* d)
{
    std::vector<int32_t> ids;
    for (MetaOperationDescription* op = d->mMetaOperationsList; op; op = op->mpNext)
        ids.insert(ids.begin(), op->id);
    return ids;
}

// The names of a description's members, in order.
inline std::vector<std::string> MemberNames(MetaClassDescription* d)
{
    std::vector<std::string> names;
    for (MetaMemberDescription* m = d->mpFirstMember; m; m = m->mpNextMember)
        names.emplace_back(m->mpName);
    return names;
}
