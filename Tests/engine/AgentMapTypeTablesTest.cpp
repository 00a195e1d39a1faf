// The agent map, locomotion database and voice records as the handle mixers' type tables list them:
// the voice record's own operations in their order, and the set, remove and naming rules of the two
// keyed record maps. (Members, flags and the category walk are held in Tests/records.)

#include <gtest/gtest.h>

#include "chore/AgentMap.h"
#include "meta/MetaClassDescription.h"
#include "meta/MetaOperations.h"
#include "movement/LocomotionDB.h"
#include "sound/VoiceData.h"

namespace
{

TEST(AgentMapTypeTablesTest, VoiceDataAddsSerialiseHandleSetAndTheAcknowledgedOperationInOrder)
{
    std::vector<int32_t> ids;
    for (const MetaOperationDescription* op = GetMetaClassDescription<VoiceData>()->mMetaOperationsList; op;
         op = op->mpNext)
        ids.insert(ids.begin(), op->id); // the list holds the newest first
    EXPECT_EQ(ids, (std::vector<int32_t>{74, 72, 29}));
}

TEST(AgentMapTypeTablesTest, SettingAKeyWithoutAValueStoresADefaultEntry)
{
    AgentMap map;
    AgentMap::AgentMapEntry& entry = map.maAgents[String("guard")];
    entry.mzName = "guard";
    entry.mzActor = "GUARD";
    entry.mazModels.insert(String("guard_body"));
    const String key("guard");
    map.maAgents.SetElement(0, &key, nullptr, nullptr);
    ASSERT_EQ(map.maAgents.GetSize(), 1);
    const AgentMap::AgentMapEntry& reset = map.maAgents[key];
    EXPECT_TRUE(reset.mzName.empty());
    EXPECT_TRUE(reset.mzActor.empty());
    EXPECT_TRUE(reset.mazModels.empty());

    // With a value the entry is a copy of it.
    AgentMap::AgentMapEntry value;
    value.mzActor = "CAPTAIN";
    map.maAgents.SetElement(0, &key, &value, GetMetaClassDescription<AgentMap::AgentMapEntry>());
    EXPECT_EQ(std::string(map.maAgents[key].mzActor.c_str()), "CAPTAIN");

    // A new animation record is all zero, category Idle.
    Map<String, LocomotionDB::AnimationInfo> infos;
    const String walk("walk");
    infos.SetElement(0, &walk, nullptr, nullptr);
    ASSERT_EQ(infos.GetSize(), 1);
    EXPECT_EQ(infos[walk].meCategory, LocomotionDB::Category_Idle);
    EXPECT_EQ(infos[walk].mfDuration, 0.0f);
}

TEST(AgentMapTypeTablesTest, RemovingAndNamingByIndexWalkKeyOrder)
{
    Map<String, LocomotionDB::AnimationInfo> infos;
    for (const char* name : {"c_turn", "a_idle", "b_walk"})
        infos[String(name)].mzName = name;
    struct NameCase
    {
        int32_t mIndex;
        const char* mName;
    } const names[] = {{-3, "a_idle"}, {0, "a_idle"}, {1, "b_walk"}, {2, "c_turn"}, {3, ""}, {9, ""}};
    for (const NameCase& c : names)
        EXPECT_EQ(std::string(infos.GetElementName(c.mIndex).c_str()), c.mName) << c.mIndex;

    for (int32_t outside : {-1, 3, 7})
    {
        infos.RemoveElement(outside);
        EXPECT_EQ(infos.GetSize(), 3) << outside;
    }
    infos.RemoveElement(1);
    ASSERT_EQ(infos.GetSize(), 2);
    EXPECT_EQ(std::string(infos.GetElementName(1).c_str()), "c_turn");

    Map<String, AgentMap::AgentMapEntry> empty;
    EXPECT_EQ(std::string(empty.GetElementName(0).c_str()), "");
}

} // namespace
