// The type support of the second-generation lip sync: its descriptions, index ranges, and its maps
// as containers (positions out of range, entries set without a value, empty containers compared and
// folded into a CRC).

#include "LipSync2TestSupport.h"
#include "language/LipSync2Containers.h"
#include "meta/MetaOperations.h"
#include "support/MetaStreamTestSupport.h"

namespace
{
using TableControllers = Map<Handle<PhonemeTable>, Ptr<PlaybackController>>;
using Records = Map<PlaybackController*, LipSync2::PhonemeAnimationData>;
using GatheredAgents = Map<String, ChoreAgent*>;

TEST(LipSync2TypeSupportTest, TheComponentRecordAndRangeAreDescribed)
{
    struct Case
    {
        MetaClassDescription* mpType;
        const char* mpName;
        std::vector<const char*> mMembers;
    };
    const Case cases[] = {
        {GetMetaClassDescription<LipSync2>(), "LipSync2", {"mpAgent", "mhPhonemeTable"}},
        {GetMetaClassDescription<LipSync2::PhonemeAnimationData>(), "LipSync2::PhonemeAnimationData", {}},
        {GetMetaClassDescription<Range>(), "Range", {"min", "max"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mpName);
        ASSERT_NE(c.mpType, nullptr);
        EXPECT_STREQ(c.mpType->mpTypeInfoName, c.mpName);
        std::vector<std::string> members;
        for (const MetaMemberDescription* m = c.mpType->mpFirstMember; m != nullptr; m = m->mpNextMember)
            members.emplace_back(m->mpName);
        ASSERT_EQ(members.size(), c.mMembers.size());
        for (size_t i = 0; i < members.size(); ++i)
            EXPECT_EQ(members[i], c.mMembers[i]);
    }
    MetaClassDescription* range = GetMetaClassDescription<Range>();
    EXPECT_EQ(range->mClassSize, 8);
    EXPECT_NE(range->mFlags & MetaClassDescription::eFlag_NoSizeBlock, 0u);
    Range a{3, 9};
    Range b;
    range->CopyConstruct(&b, &a);
    EXPECT_EQ(b.min, 3);
    EXPECT_EQ(b.max, 9);
}

TEST(LipSync2TypeSupportTest, AnEntrySetWithoutAValueKeepsItsKeyAndLosesItsValue)
{
    Ptr<PlaybackController> controller(PlaybackController::New());
    TableControllers tables;
    const Handle<PhonemeTable> mouth = Handle<PhonemeTable>::HandleFromName(Symbol("l2_types_mouth.ptable"));
    tables[mouth] = controller;
    const int32_t held = controller->GetRefCount();
    tables.SetElement(0, &mouth, nullptr, nullptr);
    ASSERT_EQ(tables.size(), 1u);
    EXPECT_FALSE(tables[mouth]);
    EXPECT_EQ(controller->GetRefCount(), held - 1);

    Records records;
    LipSync2::PhonemeAnimationData& record = records[controller.Get()];
    record.mfLineStartTime = 2.0f;
    record.mpLipController = controller;
    PlaybackController* key = controller.Get();
    records.SetElement(0, &key, nullptr, nullptr);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[key].mfLineStartTime, 0.0f) << "a default record";
    EXPECT_FALSE(records[key].mpLipController);
    controller = nullptr;
    PlaybackController::FlushDeleted();
}

TEST(LipSync2TypeSupportTest, PositionsOutsideTheMapRemoveNothing)
{
    GatheredAgents agents;
    ChoreAgent a, b, c;
    agents[String("a")] = &a;
    agents[String("b")] = &b;
    agents[String("c")] = &c;
    for (const int32_t position : {-1, 3, 5})
    {
        agents.RemoveElement(position);
        EXPECT_EQ(agents.size(), 3u) << position;
    }
    EXPECT_TRUE(agents.GetElementName(3).empty());
    agents.RemoveElement(1);
    EXPECT_EQ(agents.count(String("b")), 0u);
    EXPECT_EQ(agents.GetContainerDataClassDescription(), GetMetaClassDescription<ChoreAgent*>());
}

TEST(LipSync2TypeSupportTest, EmptyContainersAreEquivalentAndFoldIntoACrc)
{
    const std::vector<MetaClassDescription*> types = {
        GetMetaClassDescription<DCArray<Range>>(), GetMetaClassDescription<Records>(),
        GetMetaClassDescription<TableControllers>(), GetMetaClassDescription<GatheredAgents>()};
    for (MetaClassDescription* d : types)
    {
        ASSERT_NE(d, nullptr);
        SCOPED_TRACE(d->mpTypeInfoName);
        EXPECT_NE(d->mFlags & MetaClassDescription::eFlag_Container, 0u);
        void* first = d->New();
        void* second = d->New();
        MetaOperationEquivalence same{false, second};
        PerformMetaOperation(first, d, nullptr, eMetaOpId_Equivalence, nullptr, &same);
        EXPECT_TRUE(same.mbEqual);
        MetaOperationStateCrc crc;
        EXPECT_EQ(PerformMetaOperation(first, d, nullptr, eMetaOpId_StateCrc, nullptr, &crc), eMetaOp_Succeed);
        d->Delete(first);
        d->Delete(second);
    }
    DCArray<Range> ranges;
    ranges.Push(Range{0, 4});
    ranges.Push(Range{6, 9});
    DCArray<Range> other;
    other.Push(Range{0, 4});
    MetaOperationEquivalence differs{true, &other};
    PerformMetaOperation(&ranges, GetMetaClassDescription<DCArray<Range>>(), nullptr, eMetaOpId_Equivalence, nullptr,
                         &differs);
    EXPECT_FALSE(differs.mbEqual);
}
TEST(LipSync2TypeSupportTest, AnEmptyMapIsStoredAsItsCountAloneAndRangesRoundTrip)
{
    TableControllers tables;
    Records records;
    GatheredAgents agents;
    const Bytes zero = {0, 0, 0, 0};
    EXPECT_EQ(DefaultSection(WriteObject(tables)), zero);
    EXPECT_EQ(DefaultSection(WriteObject(records)), zero);
    EXPECT_EQ(DefaultSection(WriteObject(agents)), zero);
    TableControllers read;
    EXPECT_EQ(ReadObject(WriteObject(tables), read), eMetaOp_Succeed);
    EXPECT_TRUE(read.empty());

    DCArray<Range> ranges;
    ranges.Push(Range{0, 4});
    ranges.Push(Range{6, -9});
    DCArray<Range> back;
    ASSERT_EQ(ReadObject(WriteObject(ranges), back), eMetaOp_Succeed);
    ASSERT_EQ(back.GetSize(), 2);
    EXPECT_EQ(back[1].min, 6);
    EXPECT_EQ(back[1].max, -9);
}
} // namespace
