#pragma once

// Shared by the tests of stored records' descriptions: a record's expected name, extension and
// members in stored order, and the check of a description against it.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/text/String.h"
#include "core/text/Symbol.h"
#include "meta/MetaClassDescription.h"

struct MemberExpectation
{
    const char* mpName;
    MetaClassDescription* (*mpType)();
    uint32_t mFlags;
};

struct RecordExpectation
{
    MetaClassDescription* (*mpGetter)();
    const char* mpName;
    const char* mpExtension; // null: none
    std::vector<MemberExpectation> mMembers;
};

// The record's description is built, found by its name (and by its extension when it has one) and
// lists exactly the expected members, in order, with their types and flags.
inline void ExpectRecordDescription(const RecordExpectation& record)
{
    SCOPED_TRACE(record.mpName);
    MetaClassDescription* d = record.mpGetter();
    ASSERT_TRUE(d->IsInitialised());
    EXPECT_EQ(std::string(d->GetName().c_str()), record.mpName);
    EXPECT_EQ(FindMetaClassDescription(Symbol(record.mpName)), d);
    if (record.mpExtension)
    {
        ASSERT_NE(d->mpExt, nullptr);
        EXPECT_STREQ(d->mpExt, record.mpExtension);
        EXPECT_EQ(FindMetaClassDescriptionByExtension(record.mpExtension), d);
    }
    else
    {
        EXPECT_EQ(d->mpExt, nullptr);
    }
    const MetaMemberDescription* member = d->mpFirstMember;
    for (const MemberExpectation& expected : record.mMembers)
    {
        ASSERT_NE(member, nullptr) << "missing " << expected.mpName;
        EXPECT_STREQ(member->mpName, expected.mpName);
        EXPECT_EQ(member->mpMemberDesc, expected.mpType()) << expected.mpName;
        EXPECT_EQ(member->mFlags, expected.mFlags) << expected.mpName;
        member = member->mpNextMember;
    }
    EXPECT_EQ(member, nullptr) << "more members than expected";
}
