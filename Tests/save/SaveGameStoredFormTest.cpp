// The stored form of the save-game record as the engine's meta stream writer makes it, read back;
// an agent count claiming more than the stream holds, or less than nothing, and a record cut short
// are refused.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "SaveGameSection.h"
#include "save/SaveGame.h"
#include "support/MetaStreamTestSupport.h"

using savetest::HandBuiltSection;

namespace
{
SaveGame::AgentInfo PlacedAgent(const char* agent, const char* scene, Vector3 position, Quaternion rotation)
{
    SaveGame::AgentInfo info;
    info.mAgentName = Symbol(agent);
    info.mSceneName = Symbol(scene);
    info.mPosition = position;
    info.mQuaternion = rotation;
    return info;
}

// Two agents, one of them attached to a named node of a third.
SaveGame TwoAgentSave()
{
    SaveGame record;
    record.mLuaDoFile = "_boot.lua";
    *record.mAgentInfo.AddDefault() =
        PlacedAgent("Hero", "e2e.scene", Vector3(2.0f, 0.0f, 3.0f), Quaternion(0.0f, 0.5f, 0.0f, 0.75f));
    SaveGame::AgentInfo carried =
        PlacedAgent("Lamp", "", Vector3(-1.5f, 0.25f, 4.0f), Quaternion(0.25f, 0.0f, -0.5f, 0.5f));
    carried.mbAttached = true;
    carried.mAttachedToAgent = Symbol("Hero");
    carried.mAttachedToNode = Symbol("hand_R");
    *record.mAgentInfo.AddDefault() = carried;
    record.mRuntimePropNames.insert(Symbol("Game Logic"));
    record.mRuntimePropNames.insert(Symbol("Hero Runtime"));
    record.mEnabledDynamicSets.insert(Symbol("Episode 2"));
    return record;
}

void ExpectSameAgentInfo(const SaveGame::AgentInfo& a, const SaveGame::AgentInfo& b)
{
    EXPECT_EQ(a.mAgentName, b.mAgentName);
    EXPECT_EQ(a.mSceneName, b.mSceneName);
    EXPECT_EQ(a.mPosition, b.mPosition);
    EXPECT_EQ(a.mQuaternion, b.mQuaternion);
    EXPECT_EQ(a.mbAttached, b.mbAttached);
    EXPECT_EQ(a.mAttachedToAgent, b.mAttachedToAgent);
    EXPECT_EQ(a.mAttachedToNode, b.mAttachedToNode);
}

void ExpectSameSave(const SaveGame& a, const SaveGame& b)
{
    EXPECT_EQ(a.mLuaDoFile, b.mLuaDoFile);
    ASSERT_EQ(a.mAgentInfo.mSize, b.mAgentInfo.mSize);
    for (int32_t i = 0; i < a.mAgentInfo.mSize; ++i)
    {
        SCOPED_TRACE(i);
        ExpectSameAgentInfo(a.mAgentInfo[i], b.mAgentInfo[i]);
    }
    EXPECT_TRUE(a.mRuntimePropNames == b.mRuntimePropNames);
    EXPECT_TRUE(a.mEnabledDynamicSets == b.mEnabledDynamicSets);
}

TEST(SaveGameStoredForm, TwoAgentSaveEqualsAHandBuiltSection)
{
    SaveGame record = TwoAgentSave();
    int32_t result = 0;
    const Bytes stream = WriteObject(record, &result);
    EXPECT_EQ(result, eMetaOp_Succeed);
    EXPECT_EQ(DefaultSection(stream), HandBuiltSection(record));
}

TEST(SaveGameStoredForm, RecordsComeBackAsWritten)
{
    std::vector<SaveGame> records(3);
    records[1] = TwoAgentSave();
    records[2].mLuaDoFile = "restart.lua";
    records[2].mEnabledDynamicSets.insert(Symbol("Patch A"));
    for (size_t i = 0; i < records.size(); ++i)
    {
        SCOPED_TRACE(i);
        const Bytes stream = WriteObject(records[i]);
        SaveGame back;
        back.mLuaDoFile = "left over";
        ASSERT_EQ(ReadObject(stream, back), eMetaOp_Succeed);
        ExpectSameSave(back, records[i]);
    }
}

TEST(SaveGameStoredForm, CopiesHoldEveryMember)
{
    const SaveGame original = TwoAgentSave();
    const SaveGame copy(original);
    ExpectSameSave(copy, original);
    SaveGame assigned;
    assigned = original;
    ExpectSameSave(assigned, original);
}

TEST(SaveGameStoredForm, AgentCountsBeyondTheSectionAreRefused)
{
    SaveGame record = TwoAgentSave();
    const Bytes stream = WriteObject(record);
    // The agent count (after the file name's block and the array's block size) claiming more than
    // the section holds.
    const size_t header = 20 + 12 * static_cast<size_t>(ReadU32(stream, 16));
    const size_t countAt = header + 4 + 4 + record.mLuaDoFile.size() + 4;
    ASSERT_EQ(ReadU32(stream, countAt), 2u);
    for (uint32_t count : {1000u, 0x10000000u, 0x7FFFFFFFu})
    {
        Bytes hostile = stream;
        std::memcpy(hostile.data() + countAt, &count, 4);
        SaveGame back;
        EXPECT_NE(ReadObject(hostile, back), eMetaOp_Succeed) << count;
    }
}

// Counts just past the records and negative counts: the records' own block ends after the second
// record, and an engine-written save never holds a negative count.
TEST(SaveGameStoredForm, AgentCountsJustPastTheRecordsOrNegativeAreRefused)
{
    SaveGame record = TwoAgentSave();
    const Bytes stream = WriteObject(record);
    const size_t header = 20 + 12 * static_cast<size_t>(ReadU32(stream, 16));
    const size_t countAt = header + 4 + 4 + record.mLuaDoFile.size() + 4;
    ASSERT_EQ(ReadU32(stream, countAt), 2u);
    for (uint32_t count : {3u, 4u, 0xFFFFFFFFu, 0xFFFFFFFEu, 0x80000000u})
    {
        Bytes hostile = stream;
        std::memcpy(hostile.data() + countAt, &count, 4);
        SaveGame back;
        EXPECT_NE(ReadObject(hostile, back), eMetaOp_Succeed) << static_cast<int32_t>(count);
    }
}

// A record whose section ends anywhere before its last member is not read as a record.
TEST(SaveGameStoredForm, ARecordCutShortIsRefused)
{
    SaveGame record = TwoAgentSave();
    const Bytes stream = WriteObject(record);
    const uint32_t full = ReadU32(stream, 4);
    for (uint32_t keep = 0; keep < full; ++keep)
    {
        SaveGame back;
        EXPECT_NE(ReadObject(WithDefaultSectionCut(stream, keep), back), eMetaOp_Succeed) << keep;
    }
    SaveGame back;
    EXPECT_EQ(ReadObject(WithDefaultSectionCut(stream, full), back), eMetaOp_Succeed);
}
} // namespace
