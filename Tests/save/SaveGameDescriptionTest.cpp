// The descriptions of the save-game record, its agent records and their array: names, extension,
// members in stored order, operations, and the values a new record starts with.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "meta/MetaClassDescription.h"
#include "meta/MetaOperations.h"
#include "movement/BlendGraph.h"
#include "resources/Handle.h"
#include "resources/HandleTypeSupport.h"
#include "save/SaveContainers.h"
#include "save/SaveGame.h"
#include "streams/MetaStreamSerializeDefault.h"
#include "support/RecordDescriptionChecks.h"

namespace
{
std::vector<int32_t> SortedOperationIds(const MetaClassDescription* d)
{
    std::vector<int32_t> ids;
    for (const MetaOperationDescription* op = d->mMetaOperationsList; op; op = op->mpNext)
        ids.push_back(op->id);
    std::sort(ids.begin(), ids.end());
    return ids;
}

TEST(SaveGameDescription, RecordsNameTheirMembersInStoredOrder)
{
    const RecordExpectation records[] = {
        {&GetMetaClassDescription<SaveGame>,
         "SaveGame",
         "save",
         {{"mLuaDoFile", &GetMetaClassDescription<String>, 0},
          {"mAgentInfo", &GetMetaClassDescription<DCArray<SaveGame::AgentInfo>>, 0},
          {"mRuntimePropNames", &GetMetaClassDescription<Set<Symbol>>, 0},
          {"mEnabledDynamicSets", &GetMetaClassDescription<Set<Symbol>>, 0}}},
        {&GetMetaClassDescription<SaveGame::AgentInfo>,
         "SaveGame::AgentInfo",
         nullptr,
         {{"mAgentName", &GetMetaClassDescription<Symbol>, 0},
          {"mSceneName", &GetMetaClassDescription<Symbol>, 0},
          {"mPosition", &GetMetaClassDescription<Vector3>, 0},
          {"mQuaternion", &GetMetaClassDescription<Quaternion>, 0},
          {"mbAttached", &GetMetaClassDescription<bool>, 0},
          {"mAttachedToAgent", &GetMetaClassDescription<Symbol>, 0},
          {"mAttachedToNode", &GetMetaClassDescription<Symbol>, 0}}},
    };
    for (const RecordExpectation& record : records)
        ExpectRecordDescription(record);
    // The record's own operations: its serialisation and its naming; the agent records have none.
    EXPECT_EQ(SortedOperationIds(GetMetaClassDescription<SaveGame>()),
              (std::vector<int32_t>{eMetaOpId_SetObjectName, eMetaOpId_Serialize}));
    EXPECT_TRUE(SortedOperationIds(GetMetaClassDescription<SaveGame::AgentInfo>()).empty());
}

TEST(SaveGameDescription, RecordIsStoredMemberWiseAndIgnoresItsName)
{
    MetaClassDescription* d = GetMetaClassDescription<SaveGame>();
    EXPECT_EQ(d->GetOperation(eMetaOpId_Serialize), &MetaOperation_SerializeDefault);
    SaveGame record;
    record.mLuaDoFile = "_boot.lua";
    String name("slot1.save");
    MetaOperation setName = d->GetOperation(eMetaOpId_SetObjectName);
    ASSERT_NE(setName, nullptr);
    EXPECT_EQ(setName(&record, d, nullptr, &name), eMetaOp_Succeed);
    EXPECT_EQ(record.mLuaDoFile, String("_boot.lua"));
    EXPECT_EQ(name, String("slot1.save"));
}

TEST(SaveGameDescription, AgentArrayIsADCArrayDescription)
{
    MetaClassDescription* d = GetMetaClassDescription<DCArray<SaveGame::AgentInfo>>();
    EXPECT_EQ(std::string(d->GetName().c_str()), "DCArray<SaveGame::AgentInfo>");
    EXPECT_EQ(d->mFlags & MetaClassDescription::eFlag_Container, MetaClassDescription::eFlag_Container);
    const MetaMemberDescription* base = d->mpFirstMember;
    ASSERT_NE(base, nullptr);
    EXPECT_STREQ(base->mpName, "Baseclass_ContainerInterface");
    EXPECT_EQ(base->mFlags, MetaMemberDescription::eFlag_BaseClass);
    std::vector<std::string> counts;
    for (const MetaMemberDescription* m = base->mpNextMember; m; m = m->mpNextMember)
    {
        counts.emplace_back(m->mpName);
        EXPECT_EQ(m->mpMemberDesc, GetMetaClassDescription<int>()) << m->mpName;
    }
    EXPECT_EQ(counts, (std::vector<std::string>{"mSize", "mCapacity"}));
    EXPECT_EQ(SortedOperationIds(d), (std::vector<int32_t>{9, 10, 15, 23, 54, 74, 75}));
}

TEST(SaveGameDescription, TypedHandlesOfTheRecordAreDescribed)
{
    MetaClassDescription* d = GetMetaClassDescription<Handle<SaveGame>>();
    ASSERT_TRUE(d->IsInitialised());
    EXPECT_EQ(FindMetaClassDescription(Symbol("Handle<SaveGame>")), d);
    // A mixed resource handle, as the layer's start-up registers it, with the walking layer's below it.
    EXPECT_NE(d->GetOperation(eMetaOpId_CreateAnimMixer), nullptr);
    EXPECT_NE(GetMetaClassDescription<Handle<BlendGraph>>()->GetOperation(eMetaOpId_CreateAnimMixer), nullptr);
}

TEST(SaveGameDescription, NewRecordsHoldTheirDefaults)
{
    const SaveGame::AgentInfo info;
    EXPECT_EQ(info.mAgentName, Symbol());
    EXPECT_EQ(info.mSceneName, Symbol());
    EXPECT_EQ(info.mPosition, Vector3(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(info.mQuaternion, Quaternion(0.0f, 0.0f, 0.0f, 1.0f));
    EXPECT_FALSE(info.mbAttached);
    EXPECT_EQ(info.mAttachedToAgent, Symbol());
    EXPECT_EQ(info.mAttachedToNode, Symbol());

    const SaveGame record;
    EXPECT_TRUE(record.mLuaDoFile.empty());
    EXPECT_EQ(record.mAgentInfo.mSize, 0);
    EXPECT_TRUE(record.mRuntimePropNames.empty());
    EXPECT_TRUE(record.mEnabledDynamicSets.empty());
}

TEST(SaveGameDescription, AgentArrayGrowsAndRemovesAsEveryDCArray)
{
    DCArray<SaveGame::AgentInfo> infos;
    for (int i = 0; i < 5; ++i)
        infos.AddDefault()->mAgentName = Symbol(std::to_string(i).c_str());
    EXPECT_EQ(infos.mSize, 5);
    EXPECT_EQ(infos.mCapacity, 8); // 4, then 4 more
    infos.RemoveElement(1);
    ASSERT_EQ(infos.mSize, 4);
    const char* remaining[] = {"0", "2", "3", "4"};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(infos[i].mAgentName, Symbol(remaining[i])) << i;
    EXPECT_FALSE(infos[3].mbAttached);
    DCArray<SaveGame::AgentInfo> empty;
    empty.RemoveElement(0);
    EXPECT_EQ(empty.mSize, 0);
}
} // namespace
