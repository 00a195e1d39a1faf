// Stored forms of the path segments and the date stamp, and the typed handles of rules: members in
// stored order, bytes on the wire, round trips and what a read segment works out.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "address/DateStamp.h"
#include "meta/MetaClassDescription.h"
#include "resources/HandleTypeSupport.h"
#include "scene/PathSegment.h"
#include "scene/logic/Rules.h"
#include "support/MetaStreamTestSupport.h"

namespace
{
struct StoredMember
{
    const char* name;
    const char* type;
    uint32_t flags;
};

std::vector<std::string> DescribedMembers(MetaClassDescription* d)
{
    std::vector<std::string> members;
    for (MetaMemberDescription* m = d ? d->mpFirstMember : nullptr; m; m = m->mpNextMember)
        members.push_back(std::string(m->mpName) + ":" + m->mpMemberDesc->GetName().c_str() + ":" +
                          std::to_string(m->mFlags));
    return members;
}

std::vector<std::string> Expected(std::initializer_list<StoredMember> rows)
{
    std::vector<std::string> members;
    for (const StoredMember& row : rows)
        members.push_back(std::string(row.name) + ":" + row.type + ":" + std::to_string(row.flags));
    return members;
}
} // namespace

class PathDateStoredFormTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        StartSerialisation();
        RegisterPathSegmentTypes();
        RegisterLogicTypes();
    }
};

TEST_F(PathDateStoredFormTest, SegmentsListTheirMembersAfterTheirBase)
{
    const uint32_t base = MetaMemberDescription::eFlag_BaseClass;
    struct Case
    {
        MetaClassDescription* description;
        std::vector<std::string> members;
    };
    const Case cases[] = {
        {GetMetaClassDescription<PathSegment>(), Expected({{"Baseclass_PathBase", "PathBase", base},
                                                           {"mStart", "Vector3", 0},
                                                           {"mEnd", "Vector3", 0},
                                                           {"mStartNodeId", "uint32", 0},
                                                           {"mEndNodeId", "uint32", 0}})},
        // The curve's two directions lie between mEnd and mStartNodeId.
        {GetMetaClassDescription<HermiteCurvePathSegment>(), Expected({{"Baseclass_PathBase", "PathBase", base},
                                                                       {"mStart", "Vector3", 0},
                                                                       {"mEnd", "Vector3", 0},
                                                                       {"mStartDir", "Vector3", 0},
                                                                       {"mEndDir", "Vector3", 0},
                                                                       {"mStartNodeId", "uint32", 0},
                                                                       {"mEndNodeId", "uint32", 0}})},
        {GetMetaClassDescription<PathBase>(), {}},
    };
    for (const Case& c : cases)
    {
        ASSERT_NE(c.description, nullptr);
        SCOPED_TRACE(c.description->GetName().c_str());
        EXPECT_EQ(DescribedMembers(c.description), c.members);
        EXPECT_EQ(c.description->GetOperation(eMetaOpId_Serialize) != nullptr, !c.members.empty());
    }
    MetaClassDescription* pathBase = GetMetaClassDescription<PathBase>();
    EXPECT_EQ(pathBase->mFlags & 0x100000u, 0x100000u);
    // The interface is never made by type.
    EXPECT_EQ(pathBase->New(), nullptr);
}

TEST_F(PathDateStoredFormTest, SegmentsRoundTripAndWorkOutWhatTheyDerive)
{
    PathSegment straight;
    straight.mStart = Vector3(0, 0, 0);
    straight.mEnd = Vector3(3, 4, 0);
    straight.mStartNodeId = 7;
    straight.mEndNodeId = 9;
    int32_t result = 0;
    const Bytes straightBytes = WriteObject(straight, &result);
    ASSERT_EQ(result, eMetaOp_Succeed);
    PathSegment readStraight;
    ASSERT_EQ(ReadObject(straightBytes, readStraight), eMetaOp_Succeed);
    EXPECT_EQ(readStraight.mEnd, Vector3(3, 4, 0));
    EXPECT_EQ(readStraight.mStartNodeId, 7u);
    EXPECT_EQ(readStraight.mEndNodeId, 9u);
    EXPECT_FLOAT_EQ(readStraight.mLength, 5.0f);
    EXPECT_EQ(readStraight.GetStartDirection(), Vector3(3, 4, 0));

    HermiteCurvePathSegment curve;
    curve.mStart = Vector3(1, 0, 0);
    curve.mEnd = Vector3(2, 0, 0);
    curve.mStartDir = Vector3(0, 0, 1);
    curve.mEndDir = Vector3(0, 1, 0);
    curve.mEndNodeId = 4;
    curve.mbRebuild = false;
    const Bytes curveBytes = WriteObject(curve, &result);
    ASSERT_EQ(result, eMetaOp_Succeed);
    HermiteCurvePathSegment readCurve;
    readCurve.mbRebuild = false;
    ASSERT_EQ(ReadObject(curveBytes, readCurve), eMetaOp_Succeed);
    EXPECT_EQ(readCurve.GetStart(), Vector3(1, 0, 0));
    EXPECT_EQ(readCurve.GetStartDirection(), Vector3(0, 0, 1));
    EXPECT_EQ(readCurve.mEndDir, Vector3(0, 1, 0));
    EXPECT_EQ(readCurve.mEndNodeId, 4u);
    EXPECT_TRUE(readCurve.mbRebuild);
    // The curve stores two vectors more than the straight segment.
    EXPECT_EQ(DefaultSection(curveBytes).size(), DefaultSection(straightBytes).size() + 24);

    // A copy keeps the fields, not the links.
    straight.mpNext = &readStraight;
    const PathSegment copy(straight);
    EXPECT_EQ(copy.mpNext, nullptr);
    EXPECT_EQ(copy.mEnd, straight.mEnd);
}

TEST_F(PathDateStoredFormTest, DateStampMemberDataIsTenBytes)
{
    DateStamp stamp;
    stamp.mSec = 1;
    stamp.mMin = 2;
    stamp.mHour = 3;
    stamp.mMday = 4;
    stamp.mMon = 5;
    stamp.mYear = 126;
    stamp.mWday = 6;
    stamp.mYday = 0x0102;
    stamp.mIsdst = 1;
    int32_t result = 0;
    const Bytes bytes = WriteObject(stamp, &result);
    ASSERT_EQ(result, eMetaOp_Succeed);
    EXPECT_EQ(DefaultSection(bytes), (Bytes{1, 2, 3, 4, 5, 126, 6, 0x02, 0x01, 1}));
    DateStamp read;
    ASSERT_EQ(ReadObject(bytes, read), eMetaOp_Succeed);
    EXPECT_EQ(std::memcmp(&read, &stamp, sizeof(DateStamp)), 0);
}

TEST_F(PathDateStoredFormTest, RulesHaveTypedHandlesAndTheirContainers)
{
    struct Case
    {
        MetaClassDescription* description;
        const char* name;
    };
    const Case cases[] = {
        {GetMetaClassDescription<Handle<Rule>>(), "Handle<Rule>"},
        {GetMetaClassDescription<Handle<Rules>>(), "Handle<Rules>"},
        {GetMetaClassDescription<DCArray<Handle<Rules>>>(), "DCArray<Handle<Rules>>"},
        {GetMetaClassDescription<List<Handle<Rules>>>(), "List<Handle<Rules>>"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ASSERT_NE(c.description, nullptr);
        EXPECT_STREQ(c.description->GetName().c_str(), c.name);
        EXPECT_EQ(FindMetaClassDescription(Symbol(c.name)), c.description);
    }
}
