// The descriptions of the agent map, locomotion, mover and audio records and of their containers:
// names, extensions, members in stored order, enum values, operations and object functions.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "chore/AgentMap.h"
#include "chore/AgentMapContainers.h"
#include "meta/DArrayDescriber.h"
#include "meta/MetaClassDescription.h"
#include "movement/LocomotionContainers.h"
#include "movement/LocomotionDB.h"
#include "movement/Mover.h"
#include "resources/HandleObjectInfo.h"
#include "sound/AudioData.h"
#include "sound/VoiceData.h"
#include "support/RecordDescriptionChecks.h"

namespace
{
using AnimationInfoMap = Map<String, LocomotionDB::AnimationInfo>;
using AgentEntryMap = Map<String, AgentMap::AgentMapEntry>;

std::vector<RecordExpectation> RecordTable()
{
    constexpr uint32_t kEnum = MetaMemberDescription::eFlag_Enum;
    return {
        {&GetMetaClassDescription<AgentMap>,
         "AgentMap",
         "amap",
         {{"maAgents", &GetMetaClassDescription<AgentEntryMap>, 0}}},
        {&GetMetaClassDescription<AgentMap::AgentMapEntry>,
         "AgentMap::AgentMapEntry",
         nullptr,
         {{"mzName", &GetMetaClassDescription<String>, 0},
          {"mzActor", &GetMetaClassDescription<String>, 0},
          {"mazModels", &GetMetaClassDescription<Set<String>>, 0},
          {"mazGuides", &GetMetaClassDescription<Set<String>>, 0},
          {"mazStyleIdles", &GetMetaClassDescription<Set<String>>, 0}}},
        {&GetMetaClassDescription<LocomotionDB>,
         "LocomotionDB",
         "ldb",
         {{"maAnimInfoList", &GetMetaClassDescription<AnimationInfoMap>, 0}}},
        {&GetMetaClassDescription<LocomotionDB::AnimationInfo>,
         "LocomotionDB::AnimationInfo",
         nullptr,
         {{"mu64TimeStamp", &GetMetaClassDescription<uint64_t>, 0},
          {"mzName", &GetMetaClassDescription<String>, 0},
          {"meCategory", &GetMetaClassDescription<int32_t>, kEnum},
          {"mfDuration", &GetMetaClassDescription<float>, 0},
          {"mfStartSpeed", &GetMetaClassDescription<float>, 0},
          {"mfEndSpeed", &GetMetaClassDescription<float>, 0},
          {"mfTurnAngle", &GetMetaClassDescription<float>, 0},
          {"mfMoveDistance", &GetMetaClassDescription<float>, 0},
          {"mbMoveStart", &GetMetaClassDescription<bool>, 0},
          {"mbMoveStop", &GetMetaClassDescription<bool>, 0},
          {"mbMove", &GetMetaClassDescription<bool>, 0},
          {"mbTurnLeft", &GetMetaClassDescription<bool>, 0},
          {"mbTurnRight", &GetMetaClassDescription<bool>, 0},
          {"mbTurn", &GetMetaClassDescription<bool>, 0}}},
        {&GetMetaClassDescription<Mover>, "Mover", nullptr, {{"mpAgent", &GetMetaClassDescription<Ptr<PtrBase>>, 0}}},
        {&GetMetaClassDescription<AudioData>,
         "AudioData",
         nullptr,
         {{"mFilename", &GetMetaClassDescription<String>, 0}, {"mLength", &GetMetaClassDescription<float>, 0}}},
        {&GetMetaClassDescription<VoiceData>,
         "VoiceData",
         nullptr,
         {{"mbEncrypted", &GetMetaClassDescription<bool>, 0},
          {"mLength", &GetMetaClassDescription<float>, 0},
          {"mAllPacketsSize", &GetMetaClassDescription<int32_t>, 0},
          {"mPacketSamples", &GetMetaClassDescription<int32_t>, 0},
          {"mSampleRate", &GetMetaClassDescription<int32_t>, 0},
          {"mMode", &GetMetaClassDescription<int32_t>, 0},
          {"mPacketPositions", &GetMetaClassDescription<DArray<int>>, 0}}},
    };
}

TEST(RecordDescriptions, NamesExtensionsAndMembersInStoredOrder)
{
    for (const RecordExpectation& record : RecordTable())
        ExpectRecordDescription(record);
}

TEST(RecordDescriptions, OnlyVoiceDataRegistersOperationsOfItsOwn)
{
    const int32_t ids[] = {eMetaOpId_Serialize,         eMetaOpId_HandleObjectSet, kVoiceDataAcknowledgedOperation,
                           eMetaOpId_SerializeComplete, eMetaOpId_Equivalence,     eMetaOpId_StateCrc};
    for (const RecordExpectation& record : RecordTable())
    {
        SCOPED_TRACE(record.mpName);
        MetaClassDescription* d = record.mpGetter();
        const bool voice = d == GetMetaClassDescription<VoiceData>();
        int32_t count = 0;
        for (const MetaOperationDescription* op = d->mMetaOperationsList; op; op = op->mpNext)
            ++count;
        EXPECT_EQ(count, voice ? 3 : 0);
        for (int32_t id : ids)
        {
            const bool own = voice && (id == eMetaOpId_Serialize || id == eMetaOpId_HandleObjectSet ||
                                       id == kVoiceDataAcknowledgedOperation);
            EXPECT_EQ(d->GetOperation(id) != nullptr, own) << "operation " << id;
        }
    }
    MetaClassDescription* voice = GetMetaClassDescription<VoiceData>();
    VoiceData data;
    EXPECT_EQ(voice->GetOperation(kVoiceDataAcknowledgedOperation)(&data, voice, nullptr, nullptr), eMetaOp_Succeed);
}

TEST(RecordDescriptions, CategoryValuesReadFromTheLastRegistered)
{
    MetaMemberDescription* member = GetMetaClassDescription<LocomotionDB::AnimationInfo>()->FindMember("meCategory");
    ASSERT_NE(member, nullptr);
    const std::vector<std::pair<std::string, int32_t>> expected = {
        {"Category_None", -1},       {"Category_Number", 9},       {"Category_Unknown", 8}, {"Category_StopAndTurn", 7},
        {"Category_MoveAndTurn", 6}, {"Category_TurnAndStart", 5}, {"Category_Turn", 4},    {"Category_Stop", 3},
        {"Category_Move", 2},        {"Category_Start", 1},        {"Category_Idle", 0},
    };
    std::vector<std::pair<std::string, int32_t>> actual;
    for (const MetaEnumDescription* value = member->mpEnumDescriptions; value; value = value->mpNext)
        actual.emplace_back(value->mpEnumName, value->mEnumIntValue);
    EXPECT_EQ(actual, expected);
    // The number of category arrays is the value named "Category_Number".
    LocomotionDB db;
    EXPECT_EQ(sizeof(db.mCategoryAnimations) / sizeof(db.mCategoryAnimations[0]), 9u);
}

struct ContainerExpectation
{
    MetaClassDescription* (*mpGetter)();
    const char* mpName;
    std::vector<int32_t> mOperations;
    std::vector<const char*> mExtraMembers;
};

TEST(RecordDescriptions, ContainersOfTheRecords)
{
    const std::vector<ContainerExpectation> table = {
        {&GetMetaClassDescription<AgentEntryMap>,
         "Map<String,AgentMap::AgentMapEntry,less<String>>",
         {74, 75, 15, 9},
         {}},
        {&GetMetaClassDescription<AnimationInfoMap>,
         "Map<String,LocomotionDB::AnimationInfo,less<String>>",
         {74, 75, 15, 9},
         {}},
        {&GetMetaClassDescription<DCArray<LocomotionDB::AnimationInfo*>>,
         "DCArray<LocomotionDB::AnimationInfo*__ptr64>",
         {74, 75, 15, 9, 10, 23, 54},
         {"mSize", "mCapacity"}},
    };
    for (const ContainerExpectation& c : table)
    {
        SCOPED_TRACE(c.mpName);
        MetaClassDescription* d = c.mpGetter();
        EXPECT_EQ(std::string(d->GetName().c_str()), c.mpName);
        EXPECT_EQ(FindMetaClassDescription(Symbol(c.mpName)), d);
        EXPECT_EQ(d->mFlags & MetaClassDescription::eFlag_Container, MetaClassDescription::eFlag_Container);
        const MetaMemberDescription* base = d->mpFirstMember;
        ASSERT_NE(base, nullptr);
        EXPECT_STREQ(base->mpName, "Baseclass_ContainerInterface");
        EXPECT_EQ(base->mFlags, MetaMemberDescription::eFlag_BaseClass);
        EXPECT_EQ(base->mpMemberDesc, GetMetaClassDescription<ContainerInterface>());
        const MetaMemberDescription* member = base->mpNextMember;
        for (const char* name : c.mExtraMembers)
        {
            ASSERT_NE(member, nullptr);
            EXPECT_STREQ(member->mpName, name);
            EXPECT_EQ(member->mpMemberDesc, GetMetaClassDescription<int>());
            member = member->mpNextMember;
        }
        EXPECT_EQ(member, nullptr);
        std::vector<int32_t> operations;
        for (const MetaOperationDescription* op = d->mMetaOperationsList; op; op = op->mpNext)
            operations.push_back(op->id);
        std::sort(operations.begin(), operations.end());
        std::vector<int32_t> expected = c.mOperations;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(operations, expected);
    }
    // The element of the pointer array is described by its pointer size alone.
    MetaClassDescription* element = GetMetaClassDescription<LocomotionDB::AnimationInfo*>();
    EXPECT_EQ(element->mClassSize, static_cast<int32_t>(sizeof(void*)));
    EXPECT_EQ(element->mMetaOperationsList, nullptr);
    EXPECT_EQ(element->mpFirstMember, nullptr);
}

TEST(RecordDescriptions, PacketPositionArrayIsAPlainArrayDescription)
{
    MetaClassDescription* d = GetMetaClassDescription<DArray<int>>();
    EXPECT_EQ(std::string(d->GetName().c_str()), "DArray<int>");
    EXPECT_EQ(d->mFlags & MetaClassDescription::eFlag_Container, 0u);
    std::vector<std::string> members;
    for (const MetaMemberDescription* m = d->mpFirstMember; m; m = m->mpNextMember)
        members.emplace_back(m->mpName);
    EXPECT_EQ(members, (std::vector<std::string>{"mSize", "mCapacity"}));
    std::vector<int32_t> operations;
    for (const MetaOperationDescription* op = d->mMetaOperationsList; op; op = op->mpNext)
        operations.push_back(op->id);
    std::sort(operations.begin(), operations.end());
    EXPECT_EQ(operations, (std::vector<int32_t>{15, 74, 75}));
}

TEST(RecordDescriptions, NewObjectsStartEmpty)
{
    auto* db = static_cast<LocomotionDB*>(GetMetaClassDescription<LocomotionDB>()->New());
    ASSERT_NE(db, nullptr);
    EXPECT_TRUE(db->maAnimInfoList.empty());
    for (const auto& list : db->mCategoryAnimations)
    {
        EXPECT_EQ(list.mSize, 0);
        EXPECT_EQ(list.mCapacity, 0);
        EXPECT_EQ(list.mpStorage, nullptr);
    }
    GetMetaClassDescription<LocomotionDB>()->Delete(db);

    auto* info =
        static_cast<LocomotionDB::AnimationInfo*>(GetMetaClassDescription<LocomotionDB::AnimationInfo>()->New());
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->mu64TimeStamp, 0u);
    EXPECT_EQ(info->meCategory, LocomotionDB::Category_Idle);
    EXPECT_TRUE(info->mzName.empty());
    EXPECT_EQ(info->mfDuration, 0.0f);
    EXPECT_FALSE(info->mbMoveStart || info->mbMoveStop || info->mbMove || info->mbTurnLeft || info->mbTurnRight ||
                 info->mbTurn);
    GetMetaClassDescription<LocomotionDB::AnimationInfo>()->Delete(info);

    auto* voice = static_cast<VoiceData*>(GetMetaClassDescription<VoiceData>()->New());
    ASSERT_NE(voice, nullptr);
    EXPECT_FALSE(voice->mbEncrypted);
    EXPECT_EQ(voice->mLength, 0.0f);
    EXPECT_EQ(voice->mAllPacketsSize | voice->mPacketSamples | voice->mSampleRate | voice->mMode, 0);
    EXPECT_EQ(voice->mPacketPositions.mSize, 0);
    EXPECT_EQ(voice->mpHandleObjectInfo, nullptr);
    EXPECT_FALSE(voice->mpPacketStream);
    GetMetaClassDescription<VoiceData>()->Delete(voice);

    auto* audio = static_cast<AudioData*>(GetMetaClassDescription<AudioData>()->New());
    ASSERT_NE(audio, nullptr);
    EXPECT_TRUE(audio->mFilename.empty());
    EXPECT_EQ(audio->mLength, 0.0f);
    GetMetaClassDescription<AudioData>()->Delete(audio);

    auto* agents = static_cast<AgentMap*>(GetMetaClassDescription<AgentMap>()->New());
    ASSERT_NE(agents, nullptr);
    EXPECT_TRUE(agents->maAgents.empty());
    GetMetaClassDescription<AgentMap>()->Delete(agents);

    auto* entry = static_cast<AgentMap::AgentMapEntry*>(GetMetaClassDescription<AgentMap::AgentMapEntry>()->New());
    ASSERT_NE(entry, nullptr);
    EXPECT_TRUE(entry->mzName.empty() && entry->mzActor.empty());
    EXPECT_TRUE(entry->mazModels.empty() && entry->mazGuides.empty() && entry->mazStyleIdles.empty());
    GetMetaClassDescription<AgentMap::AgentMapEntry>()->Delete(entry);

    auto* array = static_cast<DCArray<LocomotionDB::AnimationInfo*>*>(
        GetMetaClassDescription<DCArray<LocomotionDB::AnimationInfo*>>()->New());
    ASSERT_NE(array, nullptr);
    EXPECT_EQ(array->mSize, 0);
    EXPECT_EQ(array->mCapacity, 0);
    EXPECT_EQ(array->mpStorage, nullptr);
    GetMetaClassDescription<DCArray<LocomotionDB::AnimationInfo*>>()->Delete(array);

    auto* mover = static_cast<Mover*>(GetMetaClassDescription<Mover>()->New());
    ASSERT_NE(mover, nullptr);
    EXPECT_EQ(mover->GetAgent(), nullptr);
    EXPECT_EQ(mover->mFlags.mFlags, 0u);
    EXPECT_TRUE(mover->GetControllers().empty());
    EXPECT_EQ(mover->GetMixer(0), nullptr);
    GetMetaClassDescription<Mover>()->Delete(mover);
}

TEST(RecordDescriptions, VoiceDataRemembersTheRecordThatOwnsIt)
{
    MetaClassDescription* d = GetMetaClassDescription<VoiceData>();
    VoiceData voice;
    HandleObjectInfo record(ResourceAddress(Symbol("line.vox"), ResourceAddress::eScheme_Memory), d, nullptr, true);
    EXPECT_EQ(d->GetOperation(eMetaOpId_HandleObjectSet)(&voice, d, nullptr, &record), eMetaOp_Succeed);
    EXPECT_EQ(voice.mpHandleObjectInfo, &record);
}
} // namespace
