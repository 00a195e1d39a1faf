// The type support of the second-generation lip sync: its descriptions, index ranges, the line
// handles and their locks, and its maps as containers (entry names, positions out of range, entries
// set without a value, empty containers compared and folded into a CRC).

#include <algorithm>
#include <string>

#include "LipSync2TestSupport.h"
#include "language/LanguageResource.h"
#include "language/LipSync2Containers.h"
#include "meta/MetaOperations.h"
#include "resources/HandleLockDescriber.h"
#include "resources/HandleObjectInfo.h"
#include "support/MetaStreamTestSupport.h"
#include "support/MetaTestSupport.h"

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

TEST(LipSync2TypeSupportTest, LineHandlesAndTheirLocksCarryTheirOperations)
{
    struct Case
    {
        MetaClassDescription* mpType;
        bool mbHandle;
        std::vector<int32_t> mOperations;
    };
    const std::vector<int32_t> handleOps = {6, 9, 10, 13, 15, 24, 48, 54, 74};
    // Older lines are also one of the mixed resource handles, which add their animation mixer (7).
    const std::vector<int32_t> mixedHandleOps = {6, 7, 9, 10, 13, 15, 24, 48, 54, 74};
    const std::vector<int32_t> lockOps = {6, 9, 10, 15, 74};
    const Case cases[] = {
        {GetMetaClassDescription<Handle<LanguageRes>>(), true, handleOps},
        {GetMetaClassDescription<Handle<LanguageResource>>(), true, mixedHandleOps},
        {GetMetaClassDescription<HandleLock<LanguageRes>>(), false, lockOps},
        {GetMetaClassDescription<HandleLock<LanguageResource>>(), false, lockOps},
    };
    for (const Case& c : cases)
    {
        ASSERT_NE(c.mpType, nullptr);
        SCOPED_TRACE(c.mpType->mpTypeInfoName);
        EXPECT_EQ(c.mpType->mClassSize, 8);
        EXPECT_EQ((c.mpType->mFlags & MetaClassDescription::eFlag_Handle) != 0, c.mbHandle);
        std::vector<int32_t> ids = OperationIds(c.mpType);
        std::sort(ids.begin(), ids.end());
        EXPECT_EQ(ids, c.mOperations);
    }
}

TEST(LipSync2TypeSupportTest, AStoredLineLockReadsBackHoldingOneMoreLock)
{
    const Handle<LanguageRes> line = Handle<LanguageRes>::HandleFromName(Symbol("l2_types_line.lang"));
    HandleObjectInfo* record = line.GetHandleObjectInfo();
    ASSERT_NE(record, nullptr);
    HandleLock<LanguageRes> stored(line);
    ASSERT_EQ(record->GetLockCount(), 1);
    const Bytes bytes = WriteObject(stored);
    {
        HandleLock<LanguageRes> read;
        ASSERT_EQ(ReadObject(bytes, read), eMetaOp_Succeed);
        EXPECT_EQ(read.GetHandleObjectInfo(), record);
        EXPECT_EQ(record->GetLockCount(), 2);
    }
    EXPECT_EQ(record->GetLockCount(), 1);
}

// A test-only text of a controller, its priority, so that an entry name shows which object named it.
int32_t ControllerPriorityText(void* pObj, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
{
    *static_cast<String*>(pUserData) =
        String(std::to_string(static_cast<PlaybackController*>(pObj)->mPriority).c_str());
    return eMetaOp_Succeed;
}

TEST(LipSync2TypeSupportTest, MapEntriesAreNamedByTheTextOfTheirKeys)
{
    Ptr<PlaybackController> low(PlaybackController::New());
    Ptr<PlaybackController> high(PlaybackController::New());
    low->SetPriority(3);
    high->SetPriority(17);
    Records records;
    records[low.Get()];
    records[high.Get()];
    // Controllers have no text of their own: an entry is never named after the key's address.
    EXPECT_TRUE(records.GetElementName(0).empty());
    EXPECT_TRUE(records.GetElementName(1).empty());

    MetaClassDescription* controllerType = GetMetaClassDescription<PlaybackController>();
    MetaOperationDescription* const kept = controllerType->mMetaOperationsList;
    MetaOperationDescription toText{eMetaOpId_ToString, &ControllerPriorityText, nullptr};
    controllerType->AddOperation(&toText);
    for (int32_t i = 0; i < 2; ++i)
    {
        const PlaybackController* key = *static_cast<PlaybackController* const*>(records.GetKey(i));
        EXPECT_EQ(records.GetElementName(i), String(std::to_string(key->mPriority).c_str())) << i;
    }
    EXPECT_TRUE(records.GetElementName(2).empty());
    controllerType->mMetaOperationsList = kept;

    // Table handles have no text either; agents are named by their name.
    TableControllers tables;
    tables[Handle<PhonemeTable>::HandleFromName(Symbol("l2_types_named.ptable"))] = low;
    EXPECT_TRUE(tables.GetElementName(0).empty());
    GatheredAgents agents;
    ChoreAgent agent;
    agents[String("ANA")] = &agent;
    EXPECT_EQ(agents.GetElementName(0), String("ANA"));
    low = nullptr;
    high = nullptr;
    PlaybackController::FlushDeleted();
}
} // namespace
