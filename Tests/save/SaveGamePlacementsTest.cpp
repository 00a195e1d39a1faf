// Capturing agent placements into a save record (thresholds, exclusions, attachments) and applying
// saved placements to agents as their scenes open or they are created.

#include <gtest/gtest.h>

#include "movement/Mover.h"
#include "properties/EnginePropertyKeys.h"
#include "save/SaveGamePlacements.h"
#include "scene/RuntimePropertySets.h"
#include "scene/SceneTestSupport.h"
#include "scene/agent/LocationInfo.h"
#include "scene/agent/Node.h"

using scenetest::SceneHolder;

namespace
{
class SaveGamePlacementsTest : public scenetest::SceneHolderTest
{
protected:
    void TearDown() override
    {
        for (Scene* scene : mOpened)
            scene->RemoveFromOpenScenes();
        scenetest::SceneHolderTest::TearDown();
        // Agents' runtime sets outlive them by name: a location left here would place the next
        // test's agent of the same name.
        ClearRuntimePropertySets(true);
    }

    Scene* OpenScene(const char* name)
    {
        Scene* scene = mScenes.Make(name);
        scene->InsertIntoOpenScenes();
        mOpened.push_back(scene);
        return scene;
    }

    // An agent whose scene places it at `placed`, standing at `current`.
    static Agent* PlacedAgent(Scene* scene, const char* name, const Transform& placed, const Transform& current)
    {
        Agent* agent = SceneHolder::AddAgent(scene, name);
        if (agent == nullptr)
            return nullptr;
        LocationInfo location;
        location.mInitialLocalTransform = placed;
        scene->FindAgentInfo(Symbol(name))->mAgentSceneProps.SetKeyValue(PropertyKeys::SceneLocationInfo, location);
        agent->GetNode()->mLocalXform = current;
        return agent;
    }

    static bool IsMarkedDontSave(Agent* agent)
    {
        return agent->GetRuntimeProps()->mPropertyFlags.Test(PropertySet::ePropFlag_DontSaveInSaveGames);
    }

    std::vector<Scene*> mOpened;
};

Transform At(Vector3 position, Quaternion rotation = Quaternion())
{
    Transform t;
    t.mTrans = position;
    t.mRot = rotation;
    return t;
}

TEST_F(SaveGamePlacementsTest, OnlyAgentsAwayFromTheirScenePlacementAreRecorded)
{
    const Transform placed = At(Vector3(1.0f, 0.0f, 0.0f), Quaternion(0.0f, 0.0f, 0.0f, 1.0f));
    const struct
    {
        const char* name;
        Transform current;
        bool bRecorded;
    } cases[] = {
        {"Unmoved", placed, false},
        {"RotatedByTheTolerance", At(placed.mTrans, Quaternion(0.001f, 0.0f, 0.0f, 1.0f)), false},
        {"RotatedBeyondTheTolerance", At(placed.mTrans, Quaternion(0.0f, 0.0011f, 0.0f, 1.0f)), true},
        // 1e-6 squared is exactly the single-precision 1e-12, which counts as moved.
        {"MovedByTheSquaredTolerance", At(Vector3(1.0f, 0.0f, 1e-6f)), true},
        {"MovedBelowTheSquaredTolerance", At(Vector3(1.0f, 0.0f, 0.5e-6f)), false},
        {"Moved", At(Vector3(2.0f, 0.0f, 3.0f)), true},
    };
    Scene* scene = OpenScene("placements.scene");
    for (const auto& c : cases)
        ASSERT_NE(PlacedAgent(scene, c.name, placed, c.current), nullptr) << c.name;
    // One agent moved away, then back to exactly its scene placement.
    Agent* back = PlacedAgent(scene, "MovedBack", placed, At(Vector3(5.0f, 0.0f, 0.0f)));
    back->GetNode()->mLocalXform = placed;

    SaveGame record;
    CaptureAgentPlacements(record);
    int32_t next = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        if (!c.bRecorded)
            continue;
        ASSERT_LT(next, record.mAgentInfo.mSize);
        const SaveGame::AgentInfo& saved = record.mAgentInfo[next++];
        EXPECT_EQ(saved.mAgentName, Symbol(c.name));
        EXPECT_EQ(saved.mSceneName, Symbol("placements.scene"));
        EXPECT_EQ(saved.mPosition, c.current.mTrans);
        EXPECT_EQ(saved.mQuaternion, c.current.mRot);
        EXPECT_FALSE(saved.mbAttached);
    }
    EXPECT_EQ(record.mAgentInfo.mSize, next);
}

TEST_F(SaveGamePlacementsTest, AMoverPlacementStandsForTheNodes)
{
    Scene* scene = OpenScene("mover.scene");
    const Transform placed = At(Vector3(1.0f, 0.0f, 1.0f));
    // The node stands where the scene says; its mover has taken it elsewhere.
    Agent* walker = PlacedAgent(scene, "Walker", placed, placed);
    Mover* mover = walker->GetNode()->GetOrCreateObjData<Mover>(Symbol());
    ASSERT_NE(mover, nullptr);
    mover->mPlacement = At(Vector3(4.0f, 0.0f, -2.0f), Quaternion(0.0f, 0.6f, 0.0f, 0.8f));
    // A mover under another name is not the agent's.
    Agent* named = PlacedAgent(scene, "Named", placed, placed);
    Mover* other = named->GetNode()->GetOrCreateObjData<Mover>(Symbol("other"));
    ASSERT_NE(other, nullptr);
    other->mPlacement = At(Vector3(9.0f, 0.0f, 9.0f));

    SaveGame record;
    CaptureAgentPlacements(record);
    ASSERT_EQ(record.mAgentInfo.mSize, 1);
    EXPECT_EQ(record.mAgentInfo[0].mAgentName, Symbol("Walker"));
    EXPECT_EQ(record.mAgentInfo[0].mPosition, mover->mPlacement.mTrans);
    EXPECT_EQ(record.mAgentInfo[0].mQuaternion, mover->mPlacement.mRot);
}

// A script that puts an agent somewhere moves its node through its location info: the mover it
// carries starts its placement there, so the save records where the agent was put.
TEST_F(SaveGamePlacementsTest, AMoverStartsItsPlacementWhereTheLocationInfoPutsTheAgent)
{
    Scene* scene = OpenScene("placed.scene");
    const Transform placed = At(Vector3(1.0f, 0.0f, 0.0f));
    Agent* hero = PlacedAgent(scene, "Hero", placed, placed);
    Mover* mover = hero->GetNode()->GetOrCreateObjData<Mover>(Symbol());
    ASSERT_NE(mover, nullptr);
    mover->mFlags.Clear(Mover::eMover_Changed);
    LocationInfo location;
    location.mInitialLocalTransform = At(Vector3(2.0f, 0.0f, 3.0f), Quaternion(0.0f, 0.6f, 0.0f, 0.8f));
    hero->OnLocationInfoChanged(location);
    EXPECT_EQ(mover->mPlacement.mTrans, Vector3(2.0f, 0.0f, 3.0f));
    EXPECT_TRUE(mover->mFlags.Test(Mover::eMover_Changed));

    SaveGame record;
    CaptureAgentPlacements(record);
    ASSERT_EQ(record.mAgentInfo.mSize, 1);
    EXPECT_EQ(record.mAgentInfo[0].mPosition, Vector3(2.0f, 0.0f, 3.0f));
    EXPECT_EQ(record.mAgentInfo[0].mQuaternion, Quaternion(0.0f, 0.6f, 0.0f, 0.8f));

    // Put on its node directly (as a script's AgentSetPos does) while its mover has not taken its
    // update: the node is where it stands.
    hero->GetNode()->mLocalXform.mTrans = Vector3(5.0f, 0.0f, 5.0f);
    SaveGame again;
    CaptureAgentPlacements(again);
    ASSERT_EQ(again.mAgentInfo.mSize, 1);
    EXPECT_EQ(again.mAgentInfo[0].mPosition, Vector3(5.0f, 0.0f, 5.0f));
}

TEST_F(SaveGamePlacementsTest, ExcludedAndTransientAgentsAreMarkedNotRecorded)
{
    const Transform moved = At(Vector3(3.0f, 0.0f, 0.0f));
    Scene* excluded = OpenScene("excluded.scene");
    excluded->mSceneFlags.Set(0x1);
    Agent* inExcluded = PlacedAgent(excluded, "Guard", Transform(), moved);
    Scene* scene = OpenScene("kept.scene");
    Agent* transient = PlacedAgent(scene, "Ghost", Transform(), moved);
    transient->GetAgentProps()->SetKeyValue(PropertyKeys::SceneTransient, true);
    Agent* kept = PlacedAgent(scene, "Hero", Transform(), moved);
    // Start from the opposite marks, so that only the capture can give the expected ones.
    for (Agent* agent : {inExcluded, transient})
        agent->GetRuntimeProps()->mPropertyFlags.Clear(PropertySet::ePropFlag_DontSaveInSaveGames);
    kept->GetRuntimeProps()->mPropertyFlags.Set(PropertySet::ePropFlag_DontSaveInSaveGames);

    SaveGame record;
    CaptureAgentPlacements(record);
    ASSERT_EQ(record.mAgentInfo.mSize, 1);
    EXPECT_EQ(record.mAgentInfo[0].mAgentName, Symbol("Hero"));
    EXPECT_TRUE(IsMarkedDontSave(inExcluded));
    EXPECT_TRUE(IsMarkedDontSave(transient));
    EXPECT_FALSE(IsMarkedDontSave(kept)); // recorded agents are saved
}

TEST_F(SaveGamePlacementsTest, AnAgentItsSceneHoldsNoRecordOfIsNeitherRecordedNorMarked)
{
    // In a scene excluded from save games, which would mark an agent it holds a record of.
    Scene* scene = OpenScene("stray.scene");
    scene->mSceneFlags.Set(0x1);
    Agent* agent = PlacedAgent(scene, "Listed", Transform(), At(Vector3(6.0f, 0.0f, 0.0f)));
    agent->Rename("Stray"); // the info keeps the old name
    ASSERT_EQ(scene->FindAgentInfo(Symbol("Stray")), nullptr);
    agent->GetRuntimeProps()->mPropertyFlags.Clear(PropertySet::ePropFlag_DontSaveInSaveGames);

    SaveGame record;
    CaptureAgentPlacements(record);
    EXPECT_EQ(record.mAgentInfo.mSize, 0);
    EXPECT_FALSE(IsMarkedDontSave(agent));
}

TEST_F(SaveGamePlacementsTest, AttachmentsNameTheOwningAgentAndANodeOtherThanItsRoot)
{
    Scene* scene = OpenScene("attach.scene");
    ASSERT_NE(SceneHolder::AddAgent(scene, "Anchor"), nullptr);
    Agent* carried = PlacedAgent(scene, "Lamp", Transform(), At(Vector3(0.0f, 1.0f, 0.0f)));
    LocationInfo onRoot;
    onRoot.mAttachmentAgent = "Anchor";
    onRoot.mInitialLocalTransform = At(Vector3(0.0f, 1.0f, 0.0f));
    carried->GetRuntimeProps()->SetKeyValue(PropertyKeys::SceneLocationInfo, onRoot);

    SaveGame record;
    CaptureAgentPlacements(record);
    ASSERT_EQ(record.mAgentInfo.mSize, 1);
    const SaveGame::AgentInfo& saved = record.mAgentInfo[0];
    EXPECT_EQ(saved.mAgentName, Symbol("Lamp"));
    EXPECT_TRUE(saved.mbAttached);
    EXPECT_EQ(saved.mAttachedToAgent, Symbol("Anchor"));
    EXPECT_EQ(saved.mAttachedToNode, Symbol());
}

TEST_F(SaveGamePlacementsTest, OnATemporaryAttachmentTheLastingPlacementIsRecorded)
{
    const struct
    {
        const char* temporaryAgent; // the transient set's own attachment
        bool bLastingRecorded;
    } cases[] = {{"Porter", true}, {"Anchor", false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.temporaryAgent);
        SceneHolder scenes;
        Scene* scene = scenes.Make("temporary.scene");
        ASSERT_NE(SceneHolder::AddAgent(scene, "Anchor"), nullptr);
        ASSERT_NE(SceneHolder::AddAgent(scene, "Porter"), nullptr);
        const Transform current = At(Vector3(0.0f, 2.0f, 0.0f));
        Agent* carried = PlacedAgent(scene, "Lamp", Transform(), current);
        LocationInfo lasting;
        lasting.mAttachmentAgent = "Anchor";
        lasting.mInitialLocalTransform = At(Vector3(0.5f, 0.0f, 0.5f), Quaternion(0.0f, 0.6f, 0.0f, 0.8f));
        carried->GetRuntimeProps()->SetKeyValue(PropertyKeys::SceneLocationInfo, lasting);
        LocationInfo temporary;
        temporary.mAttachmentAgent = c.temporaryAgent;
        carried->mAgentTransientProps.SetKeyValue(PropertyKeys::SceneLocationInfo, temporary);

        SaveGame record;
        CaptureAgentPlacements(record);
        ASSERT_EQ(record.mAgentInfo.mSize, 1);
        const SaveGame::AgentInfo& saved = record.mAgentInfo[0];
        EXPECT_EQ(saved.mAttachedToAgent, Symbol("Anchor"));
        const Transform& expected = c.bLastingRecorded ? lasting.mInitialLocalTransform : current;
        EXPECT_EQ(saved.mPosition, expected.mTrans);
        EXPECT_EQ(saved.mQuaternion, expected.mRot);
    }
}

SaveGame::AgentInfo SavedPlacement(const char* agent, const char* scene, Vector3 position)
{
    SaveGame::AgentInfo info;
    info.mAgentName = Symbol(agent);
    info.mSceneName = Symbol(scene);
    info.mPosition = position;
    info.mQuaternion = Quaternion(0.0f, 0.6f, 0.0f, 0.8f);
    return info;
}

const LocationInfo* RuntimeLocation(Agent* agent)
{
    PropertySet::KeyInfo* key = agent->GetRuntimeProps()->FindLocalKeyInfo(PropertyKeys::SceneLocationInfo);
    if (key == nullptr || key->mValue.GetType() != GetMetaClassDescription<LocationInfo>())
        return nullptr;
    return static_cast<const LocationInfo*>(key->mValue.GetValuePtr());
}

void ExpectPlacedAt(Agent* agent, const SaveGame::AgentInfo& saved, const char* attachment)
{
    const LocationInfo* location = RuntimeLocation(agent);
    ASSERT_NE(location, nullptr);
    EXPECT_EQ(location->mInitialLocalTransform.mTrans, saved.mPosition);
    EXPECT_EQ(location->mInitialLocalTransform.mRot, saved.mQuaternion);
    EXPECT_EQ(location->mAttachmentAgent, String(attachment));
}

TEST_F(SaveGamePlacementsTest, PlacementsWaitForTheirSceneAndAgent)
{
    DCArray<SaveGame::AgentInfo> pending;
    *pending.AddDefault() = SavedPlacement("Hero", "later.scene", Vector3(2.0f, 0.0f, 3.0f));
    *pending.AddDefault() = SavedPlacement("Wanderer", "", Vector3(-1.0f, 0.0f, 0.0f));
    ApplySavedPlacements(pending);
    EXPECT_EQ(pending.mSize, 2); // no scene, no agent yet

    Scene* later = OpenScene("later.scene");
    ApplySavedPlacements(pending);
    EXPECT_EQ(pending.mSize, 2); // the scene is open, its agent not created yet
    Agent* hero = SceneHolder::AddAgent(later, "Hero");
    ApplySavedPlacements(pending);
    ASSERT_EQ(pending.mSize, 1);
    EXPECT_EQ(pending[0].mAgentName, Symbol("Wanderer"));
    ExpectPlacedAt(hero, SavedPlacement("Hero", "later.scene", Vector3(2.0f, 0.0f, 3.0f)), "");

    Agent* wanderer = SceneHolder::AddAgent(OpenScene("anywhere.scene"), "Wanderer");
    ApplySavedPlacements(pending);
    EXPECT_EQ(pending.mSize, 0);
    ExpectPlacedAt(wanderer, SavedPlacement("Wanderer", "", Vector3(-1.0f, 0.0f, 0.0f)), "");
}

TEST_F(SaveGamePlacementsTest, AgentsOfOneNameAreEachPlacedInTheirOwnScene)
{
    Agent* first = SceneHolder::AddAgent(OpenScene("first.scene"), "Guard");
    Agent* second = SceneHolder::AddAgent(OpenScene("second.scene"), "Guard");
    DCArray<SaveGame::AgentInfo> pending;
    *pending.AddDefault() = SavedPlacement("Guard", "first.scene", Vector3(1.0f, 0.0f, 0.0f));
    *pending.AddDefault() = SavedPlacement("Guard", "second.scene", Vector3(0.0f, 0.0f, 7.0f));
    const SaveGame::AgentInfo firstSaved = pending[0];
    const SaveGame::AgentInfo secondSaved = pending[1];
    ApplySavedPlacements(pending);
    EXPECT_EQ(pending.mSize, 0);
    ExpectPlacedAt(first, firstSaved, "");
    ExpectPlacedAt(second, secondSaved, "");
}

TEST_F(SaveGamePlacementsTest, AttachmentsApplyOnlyWhenTheirAgentExists)
{
    Scene* scene = OpenScene("carry.scene");
    ASSERT_NE(SceneHolder::AddAgent(scene, "Porter"), nullptr);
    Agent* bag = SceneHolder::AddAgent(scene, "Bag");
    Agent* box = SceneHolder::AddAgent(scene, "Box");
    DCArray<SaveGame::AgentInfo> pending;
    SaveGame::AgentInfo carried = SavedPlacement("Bag", "carry.scene", Vector3(0.0f, 0.5f, 0.0f));
    carried.mbAttached = true;
    carried.mAttachedToAgent = Symbol("Porter");
    SaveGame::AgentInfo orphan = SavedPlacement("Box", "carry.scene", Vector3(0.0f, 0.25f, 0.0f));
    orphan.mbAttached = true;
    orphan.mAttachedToAgent = Symbol("Nobody");
    orphan.mAttachedToNode = Symbol("hand_R");
    *pending.AddDefault() = carried;
    *pending.AddDefault() = orphan;
    ApplySavedPlacements(pending);
    EXPECT_EQ(pending.mSize, 0);
    ExpectPlacedAt(bag, carried, "Porter");
    ExpectPlacedAt(box, orphan, ""); // applied unattached
    ASSERT_NE(RuntimeLocation(box), nullptr);
    EXPECT_EQ(RuntimeLocation(box)->mAttachmentNode, Symbol());
}
} // namespace
