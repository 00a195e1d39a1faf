#include <cstring>

#include <gtest/gtest.h>

#include "core/hashing/CRC.h"
#include "core/text/String.h"
#include "core/text/Symbol.h"
#include "meta/DebugString.h"
#include "meta/MetaClassDescription.h"
#include "meta/MetaOperations.h"
#include "support/MetaTestSupport.h"

namespace
{
class DebugStringTest : public ::testing::Test
{
protected:
    void SetUp() override { StartMetaTypes(); }
    MetaClassDescription* Description() { return GetMetaClassDescription<DebugString>(); }
};

TEST_F(DebugStringTest, DescriptionIsNamedWithNoFlagsAndItsOwnOperations)
{
    MetaClassDescription* d = Description();
    EXPECT_EQ(d->GetName(), String("DebugString"));
    EXPECT_EQ(d->mHash, Symbol("DebugString").GetCRC());
    EXPECT_EQ(d->mFlags & ~uint32_t(MetaClassDescription::eFlag_Initialised), 0u);
    EXPECT_EQ(d->mClassSize, static_cast<int32_t>(sizeof(DebugString)));
    for (int32_t id : {eMetaOpId_ConvertFrom, eMetaOpId_StateCrc, eMetaOpId_ToString, eMetaOpId_FromString})
        EXPECT_NE(d->GetOperation(id), nullptr) << id;
    EXPECT_EQ(FindMetaClassDescription(Symbol("DebugString")), d);
}

TEST_F(DebugStringTest, TextRoundTripsThroughToAndFromString)
{
    DebugString value;
    String in("line with\0zero", 14);
    ASSERT_EQ(PerformMetaOperation(&value, Description(), nullptr, eMetaOpId_FromString, nullptr, &in), 1);
    EXPECT_EQ(value.mText.size(), 14u);
    String out("old");
    ASSERT_EQ(PerformMetaOperation(&value, Description(), nullptr, eMetaOpId_ToString, nullptr, &out), 1);
    EXPECT_EQ(out.length(), 14u);
    EXPECT_EQ(std::memcmp(out.c_str(), in.c_str(), 14), 0);
}

TEST_F(DebugStringTest, ConvertsFromStringAndHandsOtherSourcesToTheDefault)
{
    DebugString value("keep");
    String source("new text");
    MetaOperationConvertFrom fromString{&source, GetMetaClassDescription<String>()};
    EXPECT_EQ(PerformMetaOperation(&value, Description(), nullptr, eMetaOpId_ConvertFrom, nullptr, &fromString), 1);
    EXPECT_EQ(value.mText, "new text");

    int32_t number = 5;
    MetaOperationConvertFrom fromInt{&number, GetMetaClassDescription<int>()};
    EXPECT_EQ(PerformMetaOperation(&value, Description(), nullptr, eMetaOpId_ConvertFrom, nullptr, &fromInt), 0);
    EXPECT_EQ(value.mText, "new text");
}

TEST_F(DebugStringTest, StateCrcContinuesOverTheTextBytes)
{
    DebugString value("abc");
    MetaOperationStateCrc crc;
    crc.mCrc = 0x1234u;
    EXPECT_EQ(PerformMetaOperation(&value, Description(), nullptr, eMetaOpId_StateCrc, nullptr, &crc), 1);
    EXPECT_EQ(crc.mCrc, CRC32(0x1234u, "abc", 3));
}

TEST_F(DebugStringTest, ObjectFunctionsMakeCopyAndDestroyStrings)
{
    MetaClassDescription* d = Description();
    auto* made = static_cast<DebugString*>(d->New());
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->mText.empty());
    made->mText = "copied text that is longer than a small-string buffer";
    alignas(DebugString) unsigned char storage[sizeof(DebugString)];
    d->CopyConstruct(storage, made);
    EXPECT_EQ(reinterpret_cast<DebugString*>(storage)->mText, made->mText);
    d->Destroy(storage);
    d->Delete(made);
}
} // namespace
