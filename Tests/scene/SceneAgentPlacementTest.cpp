// What a new agent info holds besides its place (quality settings, idle remap), the older placement
// keys turned into a location when the agent is created, and the capture and restore of an agent's
// placement and visibility.

#include <gtest/gtest.h>

#include <string>

#include "SceneTestSupport.h"
#include "containers/Map.h"
#include "meta/MetaClassDescription.h"
#include "properties/EnginePropertyKeys.h"
#include "scene/agent/LocationInfo.h"
#include "scene/agent/Node.h"

using scenetest::SceneHolder;

namespace
{
using SceneAgentPlacementTest = scenetest::SceneHolderTest;

TEST_F(SceneAgentPlacementTest, NewInfosHoldQualitySettingsAndOnlyANonEmptyIdleRemap)
{
    Scene* scene = mScenes.Make("quality.scene");
    IdleAgentRemap remap;
    remap["Idle"] = String("Idle_Tired");
    const IdleAgentRemap empty;
    struct Case
    {
        const char* name;
        const IdleAgentRemap* remap;
        bool bRemapStored;
    };
    const Case cases[] = {{"NoRemap", nullptr, false}, {"EmptyRemap", &empty, false}, {"Remapped", &remap, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Scene::AgentInfo* info =
            scene->CreateAgentInternal(c.name, Handle<PropertySet>(), Vector3(), Quaternion(), false, false, c.remap);
        ASSERT_NE(info, nullptr);
        PropertySet& props = info->mAgentSceneProps;
        const auto* quality = props.GetKeyValue<Scene::AgentQualitySettings>(PropertyKeys::SceneQualitySettings);
        ASSERT_NE(quality, nullptr);
        EXPECT_EQ(quality->mFlags.mFlags, 0u);
        const auto* stored = props.GetKeyValue<IdleAgentRemap>(PropertyKeys::IdleAgentRemap);
        EXPECT_EQ(stored != nullptr, c.bRemapStored);
        if (stored)
        {
            EXPECT_EQ(stored->size(), 1u);
            EXPECT_EQ(stored->at(String("Idle")), String("Idle_Tired"));
        }
    }

    // The settings' one flag-set member names its one bit.
    MetaClassDescription* d = GetMetaClassDescription<Scene::AgentQualitySettings>();
    EXPECT_STREQ(d->mpTypeInfoName, "Scene::AgentQualitySettings");
    ASSERT_NE(d->mpFirstMember, nullptr);
    EXPECT_STREQ(d->mpFirstMember->mpName, "mFlags");
    EXPECT_EQ(d->mpFirstMember->mFlags & MetaMemberDescription::eFlag_FlagSet, MetaMemberDescription::eFlag_FlagSet);
    ASSERT_NE(d->mpFirstMember->mpEnumDescriptions, nullptr);
    EXPECT_STREQ(d->mpFirstMember->mpEnumDescriptions->mpEnumName, "Exclude from Low Quality Builds");
    EXPECT_EQ(d->mpFirstMember->mpEnumDescriptions->mEnumIntValue, 1);
}

TEST_F(SceneAgentPlacementTest, OlderPlacementKeysBecomeTheLocationWhenTheAgentIsCreated)
{
    Scene* scene = mScenes.Make("older.scene");
    Agent* anchor = SceneHolder::AddAgent(scene, "Anchor");
    ASSERT_NE(anchor, nullptr);
    const Quaternion turned(0.0f, 0.70710677f, 0.0f, 0.70710677f);
    struct Case
    {
        const char* name;
        bool bPosition;
        bool bRotation;
        bool bAttached; // "Scene: Attached" with agent and node keys
        bool bAttachedValue;
    };
    const Case cases[] = {
        {"Placed", true, true, false, false},
        {"OnlyTurned", false, true, false, false},
        {"Attached", true, false, true, true},
        {"NotAttached", false, false, true, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Scene::AgentInfo* info = scene->AddAgentInfo(c.name, Handle<PropertySet>());
        PropertySet& props = info->mAgentSceneProps;
        ASSERT_TRUE(props.RemoveKey(PropertyKeys::SceneLocationInfo));
        if (c.bPosition)
            props.SetKeyValue(PropertyKeys::SceneStartPosition, Vector3(4, 5, 6));
        if (c.bRotation)
            props.SetKeyValue(PropertyKeys::SceneStartQuaterion, turned);
        if (c.bAttached)
        {
            props.SetKeyValue(PropertyKeys::SceneAttached, c.bAttachedValue);
            props.SetKeyValue(PropertyKeys::SceneAttachAgent, String("Anchor"));
            props.SetKeyValue(PropertyKeys::SceneAttachNode, Symbol("hand"));
        }
        ASSERT_NE(scene->CreateAgentFromInfo(info, false), nullptr);

        const LocationInfo* location = props.GetKeyValue<LocationInfo>(PropertyKeys::SceneLocationInfo);
        ASSERT_NE(location, nullptr);
        EXPECT_EQ(location->mInitialLocalTransform.mTrans, c.bPosition ? Vector3(4, 5, 6) : Vector3());
        EXPECT_EQ(location->mInitialLocalTransform.mRot, c.bRotation ? turned : Quaternion());
        EXPECT_EQ(location->mAttachmentAgent, String(c.bAttachedValue ? "Anchor" : ""));
        EXPECT_EQ(location->mAttachmentNode, c.bAttachedValue ? Symbol("hand") : Symbol());
        for (const Symbol* key :
             {&PropertyKeys::SceneStartPosition, &PropertyKeys::SceneStartQuaterion, &PropertyKeys::SceneAttached,
              &PropertyKeys::SceneAttachAgent, &PropertyKeys::SceneAttachNode})
            EXPECT_FALSE(props.ExistKey(*key, false));
    }

    // An info with a location of its own keeps its older keys as they are.
    Scene::AgentInfo* current = scene->AddAgentInfo("Current", Handle<PropertySet>());
    current->mAgentSceneProps.SetKeyValue(PropertyKeys::SceneStartPosition, Vector3(1, 1, 1));
    ASSERT_NE(scene->CreateAgentFromInfo(current, false), nullptr);
    EXPECT_TRUE(current->mAgentSceneProps.ExistKey(PropertyKeys::SceneStartPosition, false));
    EXPECT_EQ(current->mAgentSceneProps.GetKeyValue<LocationInfo>(PropertyKeys::SceneLocationInfo)
                  ->mInitialLocalTransform.mTrans,
              Vector3());
}

TEST_F(SceneAgentPlacementTest, CaptureStoresTheCurrentPlacementAndRestoreMovesTheAgentBack)
{
    // A scene name of its own each run: the runtime sets of a name outlive their agents.
    static int sRun = 0;
    const std::string sceneName = "capture" + std::to_string(++sRun) + ".scene";
    Scene* scene = mScenes.Make(sceneName.c_str());
    Agent* walker = scene->CreateAgent("Walker", Handle<PropertySet>(), Vector3(1, 0, 0), Quaternion(), false, false);
    ASSERT_NE(walker, nullptr);
    Scene::AgentInfo* info = scene->FindAgentInfo(Symbol("Walker"));
    PropertySet& props = info->mAgentSceneProps;
    auto storedTranslation = [&props] {
        return props.GetKeyValue<LocationInfo>(PropertyKeys::SceneLocationInfo)->mInitialLocalTransform.mTrans;
    };
    auto storedVisibility = [&props] { return *props.GetKeyValue<bool>(PropertyKeys::SceneStartVisibility); };

    walker->GetNode()->mLocalXform.mTrans = Vector3(8, 0, 2);
    walker->GetNode()->Invalidate();
    walker->SetHidden(true);

    // Each bit captures only its own part.
    scene->CaptureAgentInfo(walker, Scene::eCapture_Visibility);
    EXPECT_EQ(storedTranslation(), Vector3(1, 0, 0));
    EXPECT_FALSE(storedVisibility());
    walker->SetHidden(false);
    scene->CaptureAgentInfo(walker, Scene::eCapture_Location);
    EXPECT_EQ(storedTranslation(), Vector3(8, 0, 2));
    EXPECT_FALSE(storedVisibility());
    scene->CaptureAgentInfo(walker, Scene::eCapture_All);
    EXPECT_TRUE(storedVisibility());

    // Restoring moves the agent to the stored place and sets its runtime visibility.
    walker->GetNode()->mLocalXform.mTrans = Vector3(0, 0, 0);
    walker->GetNode()->Invalidate();
    props.SetKeyValue(PropertyKeys::SceneStartVisibility, false);
    scene->RestoreAgent(walker, Scene::eCapture_Location);
    PropertySet::ProcessModifiedSets();
    EXPECT_EQ(walker->GetWorldPosition(), Vector3(8, 0, 2));
    EXPECT_TRUE(*walker->GetRuntimeProps()->GetKeyValue<bool>(PropertyKeys::RuntimeVisible));
    scene->RestoreAllAgents(Scene::eCapture_Visibility);
    PropertySet::ProcessModifiedSets();
    EXPECT_FALSE(*walker->GetRuntimeProps()->GetKeyValue<bool>(PropertyKeys::RuntimeVisible));

    // An agent without an info here is neither captured nor restored.
    Scene* other = mScenes.Make("other.scene");
    other->CaptureAgentInfo(walker, Scene::eCapture_All);
    other->RestoreAgent(walker, Scene::eCapture_All);
    other->CaptureAgentInfo(nullptr, Scene::eCapture_All);
    EXPECT_EQ(other->FindAgentInfo(Symbol("Walker")), nullptr);
}
} // namespace
