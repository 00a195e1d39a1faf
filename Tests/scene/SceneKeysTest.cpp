// The scene's property keys: binding through the scene's own agent, the store rules (clamps, signs,
// volumes), render-dirty marks, every row's value type, and the walk-box keys' locks.

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>

#include "SceneTestSupport.h"
#include "playback/PlaybackController.h"
#include "resources/ObjCacheMgr.h"
#include "scene/SceneInstData.h"
#include "scene/SceneKeys.h"
#include "scene/WalkBoxes.h"
#include "scene/agent/Node.h"
#include "scene/render/SceneRenderRecords.h"
#include "scene/sound/SceneAudioReverb.h"
#include "scene/sound/SoundListenerInterface.h"
#include "sound/SoundEventBankDummy.h"
#include "sound/SoundSceneHooks.h"
#include "sound/SoundSystem.h"
#include "sound/SoundSystemImplementation.h"

using scenetest::SceneHolder;

namespace
{
// A scene with its own agent bound to its keys, and one render object that records dirty marks.
class SceneKeysTest : public ::testing::Test
{
public:
    void SetUp() override
    {
        // Named after the test: the agent's property set stays in the object cache after it.
        mName = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        mScene = mScenes.Make(mName.c_str());
        mSceneAgent = SceneHolder::AddAgent(mScene, mName.c_str());
        ASSERT_NE(mSceneAgent, nullptr);
        mProps = mSceneAgent->GetAgentProps();
        ASSERT_NE(mProps, nullptr);
        mScene->AddRenderObject(&mObject, 0);
    }

    void TearDown() override
    {
        mScene->RemoveRenderObject(&mObject);
        for (size_t bus = 0; bus < static_cast<size_t>(SceneAudioBus::Count); ++bus)
            SetSceneAudioVolume(static_cast<SceneAudioBus>(bus), 1.0f);
        SetSceneReverbPreset(0);
    }

    void Bind() { SetupSceneModule(mSceneAgent); }

    template <class T>
    void Set(const char* key, const T& value)
    {
        mProps->SetKeyValue(Symbol(key), value);
        PropertySet::ProcessModifiedSets();
    }

    SceneHolder mScenes;
    std::string mName;
    Scene* mScene = nullptr;
    Agent* mSceneAgent = nullptr;
    PropertySet* mProps = nullptr;
    RenderObjectInterface mObject;
};

TEST_F(SceneKeysTest, FloatKeysFollowTheirStoreRules)
{
    Bind();
    struct Case
    {
        const char* key;
        float value;
        std::function<float(Scene&)> read;
        float expected;
    };
    const auto whitePoint = [](Scene& s) { return s.mFXTonemapWhitePoint; };
    const auto farWhitePoint = [](Scene& s) { return s.mFXTonemapFarWhitePoint; };
    const auto blackPoint = [](Scene& s) { return s.mFXTonemapBlackPoint; };
    const auto toe = [](Scene& s) { return s.mFXTonemapFilmicToe; };
    const auto farShoulder = [](Scene& s) { return s.mFXTonemapFarFilmicShoulder; };
    const auto intensity = [](Scene& s) { return s.mFXTonemapIntensity; };
    const auto sign = [](Scene& s) { return s.mbFXTonemapFilmicNegative ? 1.0f : 0.0f; };
    const auto farSign = [](Scene& s) { return s.mbFXTonemapFarFilmicNegative ? 1.0f : 0.0f; };
    const auto fogAlpha = [](Scene& s) { return s.mFogAlpha; };
    const Case cases[] = {
        {"FX Tonemap White Point", 0.0f, whitePoint, 0.000001f},
        {"FX Tonemap White Point", -4.0f, whitePoint, 0.000001f},
        {"FX Tonemap White Point", 2.5f, whitePoint, 2.5f},
        {"FX Tonemap Far White Point", 0.0000005f, farWhitePoint, 0.000001f},
        {"FX Tonemap Black Point", -2.0f, blackPoint, 0.0f},
        {"FX Tonemap Black Point", 0.5f, blackPoint, 0.5f},
        {"FX Tonemap Filmic Toe Intensity", -1.0f, toe, 0.0f},
        {"FX Tonemap Far Filmic Shoulder Intensity", -0.1f, farShoulder, 0.0f},
        {"FX Tonemap Far Filmic Shoulder Intensity", 0.3f, farShoulder, 0.3f},
        {"FX Tonemap Intensity", -3.0f, intensity, 0.0f},
        {"FX Tonemap Intensity", 0.25f, intensity, 0.25f},
        {"FX Tonemap Filmic Sign", -0.5f, sign, 1.0f},
        {"FX Tonemap Filmic Sign", 0.0f, sign, 0.0f},
        {"FX Tonemap Far Filmic Sign", -0.0001f, farSign, 1.0f},
        {"Fog Alpha", -2.0f, fogAlpha, -2.0f}, // plain: stored as it comes
    };
    for (const Case& c : cases)
    {
        Set(c.key, c.value);
        EXPECT_EQ(c.read(*mScene), c.expected) << c.key << " = " << c.value;
    }
}

TEST_F(SceneKeysTest, VectorKeysClampAndSignPerComponent)
{
    Bind();
    Set("FX Tonemap RGB White Points", Vector3(-1.0f, 2.0f, 0.5f));
    EXPECT_EQ(mScene->mFXTonemapRGBWhitePoints, Vector3(0.0f, 2.0f, 0.5f));
    Set("FX Tonemap RGB Far Toe Intensities", Vector3(3.0f, -0.25f, -7.0f));
    EXPECT_EQ(mScene->mFXTonemapRGBFarToes, Vector3(3.0f, 0.0f, 0.0f));

    struct Case
    {
        const char* key;
        Vector3 value;
        bool (Scene::*signs)[3];
        bool expected[3];
    };
    const Case cases[] = {
        {"FX Tonemap RGB Signs", Vector3(-1.0f, 0.0f, 1.0f), &Scene::mbFXTonemapRGBNegative, {true, false, false}},
        {"FX Tonemap RGB Signs", Vector3(2.0f, -3.0f, -0.5f), &Scene::mbFXTonemapRGBNegative, {false, true, true}},
        {"FX Tonemap RGB Far Signs",
         Vector3(0.0f, 0.0f, -1.0f),
         &Scene::mbFXTonemapRGBFarNegative,
         {false, false, true}},
    };
    for (const Case& c : cases)
    {
        Set(c.key, c.value);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ((mScene->*c.signs)[i], c.expected[i]) << c.key << " component " << i;
    }
}

TEST_F(SceneKeysTest, PlainKeysOfEveryValueTypeReachTheirFields)
{
    Bind();
    const Color tint(0.25f, 0.5f, 0.75f, 1.0f);
    Set("Fog Color", tint);
    Set("Scene Render Layer", int32_t(3));
    Set("NPR MSAA Quality", uint32_t(8));
    Set("Scene Input Enabled", false);
    Set("Scene Preloadable", false);
    Set("HBAO Blur Quality", int32_t(3));
    Set("Camera Cut Rotation Threshold", 12.5f);
    // Equal to another field's value: stored like any other value.
    Set("FX Ambient Occlusion Radius", 0.75f);
    Set("FX Ambient Occlusion Intensity", 0.75f);
    EXPECT_EQ(mScene->mFogColor, tint);
    EXPECT_EQ(mScene->miRenderLayer, 3);
    EXPECT_EQ(mScene->mNPRMSAAQuality, 8u);
    EXPECT_FALSE(mScene->mbInputEnabled);
    EXPECT_FALSE(mScene->mbPreloadReferences);
    EXPECT_EQ(mScene->mHBAOBlurQuality, 3);
    EXPECT_EQ(mScene->mCameraCutRotationThreshold, 12.5f);
    EXPECT_EQ(mScene->mFXAmbientOcclusionIntensity, 0.75f);
    EXPECT_EQ(mScene->mFXAmbientOcclusionRadius, 0.75f);
}

TEST_F(SceneKeysTest, SettingsThatShapeDrawingMarkTheRenderObjects)
{
    Bind();
    PropertySet::ProcessModifiedSets();
    mScene->EndRenderFrame();
    mObject.mRenderDirty = 0;
    mObject.mChangeCount = 0;
    const Handle<PropertySet> texture = Handle<PropertySet>::HandleFromName(Symbol("reflection.prop"));
    struct Case
    {
        const char* key;
        std::function<void(SceneKeysTest&)> change;
        uint32_t mask;
    };
    const Case cases[] = {
        {"Ambient Color", [](SceneKeysTest& t) { t.Set("Ambient Color", Color(1, 0, 0, 1)); }, 0x8},
        {"Shadow Color", [](SceneKeysTest& t) { t.Set("Shadow Color", Color(1, 0, 0, 1)); }, 0x0},
        {"FX Color Enabled", [](SceneKeysTest& t) { t.Set("FX Color Enabled", true); }, 0x20},
        {"FX Ambient Occlusion Enabled", [](SceneKeysTest& t) { t.Set("FX Ambient Occlusion Enabled", true); }, 0x8},
        {"LightEnv Bake Enabled", [](SceneKeysTest& t) { t.Set("LightEnv Bake Enabled", true); }, 0x28},
        {"LightEnv Reflection Intensity", [](SceneKeysTest& t) { t.Set("LightEnv Reflection Intensity", 2.0f); }, 0x1},
        {"LightEnv Tint", [](SceneKeysTest& t) { t.Set("LightEnv Tint", Color(0, 1, 0, 1)); }, 0x88},
        {"LightEnv Reflection Texture",
         [&texture](SceneKeysTest& t) {
             t.Set("LightEnv Reflection Texture", static_cast<const HandleBase&>(texture));
         },
         0x21},
        {"Specular Color Multiplier", [](SceneKeysTest& t) { t.Set("Specular Color Multiplier", 3.0f); }, 0x8},
        {"FX Brush Outline Enable", [](SceneKeysTest& t) { t.Set("FX Brush Outline Enable", true); }, 0x20},
        {"FX Levels Enabled", [](SceneKeysTest& t) { t.Set("FX Levels Enabled", true); }, 0x0},
    };
    for (const Case& c : cases)
    {
        mScene->EndRenderFrame();
        mObject.mRenderDirty = 0;
        const int32_t before = mObject.mChangeCount;
        c.change(*this);
        EXPECT_EQ(mObject.mRenderDirty, c.mask) << c.key;
        EXPECT_EQ(mObject.mChangeCount, before + (c.mask ? 1 : 0)) << c.key;
        // The same value again, in a new frame: nothing changes, nothing is marked.
        mScene->EndRenderFrame();
        mObject.mRenderDirty = 0;
        c.change(*this);
        EXPECT_EQ(mObject.mRenderDirty, 0u) << c.key << " (same value)";
    }
    EXPECT_EQ(static_cast<const HandleBase&>(mScene->mhLightEnvReflectionTexture), texture);
}

TEST_F(SceneKeysTest, AChangeIsMarkedOncePerFrame)
{
    Bind();
    mScene->EndRenderFrame();
    const int32_t before = mObject.mChangeCount;
    Set("Ambient Color", Color(0.1f, 0.2f, 0.3f, 1.0f));
    Set("Ambient Color", Color(0.4f, 0.5f, 0.6f, 1.0f));
    EXPECT_EQ(mObject.mChangeCount, before + 1);
    EXPECT_EQ(mScene->mAmbientColor, Color(0.4f, 0.5f, 0.6f, 1.0f));
}

TEST_F(SceneKeysTest, LightEnvironmentSwitchesMakeTheLightManager)
{
    Bind();
    EXPECT_EQ(mScene->GetLightManagerIfAny(), nullptr);
    Set("LightEnv Enabled", false); // unchanged: no manager
    EXPECT_EQ(mScene->GetLightManagerIfAny(), nullptr);
    Set("LightEnv Enabled", true);
    ASSERT_NE(mScene->GetLightManagerIfAny(), nullptr);
    EXPECT_EQ(mScene->GetLightManagerIfAny()->mpScene, mScene);
    EXPECT_TRUE(mScene->mbLightEnvEnabled);
    EXPECT_EQ(mObject.mRenderDirty & 0x88u, 0x88u);
}

TEST_F(SceneKeysTest, SceneFlagsAndTimeScaleFollowTheirKeys)
{
    Bind();
    Set("Exclude From Save Games", true);
    EXPECT_TRUE(mScene->mSceneFlags.Test(0x1));
    Set("Exclude From Save Games", false);
    EXPECT_FALSE(mScene->mSceneFlags.Test(0x1));
    Set("Scene Time Scale", 0.5f);
    EXPECT_EQ(mScene->GetTimeScale(), 0.5f);
}

TEST_F(SceneKeysTest, TheTimeScaleMovesTheScenesControllersAndMarksThemJumped)
{
    using PC = PlaybackController;
    Bind();
    Ptr<PC> root(PC::New());
    Ptr<PC> child(PC::New());
    Ptr<PC> elsewhere(PC::New());
    child->SetParent(root);
    root->SetScene(mScene);
    EXPECT_EQ(child->GetScene(), mScene);
    Set("Scene Time Scale", 0.5f);
    EXPECT_TRUE(root->mFlags.Test(PC::eController_TimeJumped));
    EXPECT_TRUE(child->mFlags.Test(PC::eController_TimeJumped));
    EXPECT_FALSE(elsewhere->mFlags.Test(PC::eController_TimeJumped));
    const struct
    {
        bool active;
        float factor;
    } cases[] = {{true, 0.5f}, {false, 0.0f}};
    const bool wasActive = mScene->mbActive;
    for (const auto& c : cases)
    {
        mScene->mbActive = c.active;
        EXPECT_EQ(child->SceneFactor(), c.factor) << c.active;
        EXPECT_EQ(root->GetEffectiveTimeScale(), c.factor) << c.active;
        EXPECT_EQ(child->GetEffectiveTimeScale(), 1.0f) << c.active; // its own entry is unset
        EXPECT_EQ(elsewhere->SceneFactor(), 1.0f);
    }
    mScene->mbActive = wasActive;
    root->Complete(); // lets the child go
    root = nullptr;
    child = nullptr;
    elsewhere = nullptr;
    const int before = PC::CountControllers();
    PC::FlushDeleted();
    EXPECT_EQ(PC::CountControllers(), before - 3);
}

TEST_F(SceneKeysTest, RenderPriorityPlacesAnActiveSceneAfterItsEquals)
{
    Scene* low = mScenes.Make("Low", 0, 0);
    Scene* fiveA = mScenes.Make("FiveA", 0, 5);
    Scene* fiveB = mScenes.Make("FiveB", 0, 5);
    Scene* ten = mScenes.Make("Ten", 0, 10);
    for (Scene* scene : {low, fiveA, fiveB, ten})
        scene->InsertIntoOpenScenes();
    mScene->InsertIntoOpenScenes(); // order 0: after Low
    Bind();
    Set("Scene Render Priority", int32_t(5));
    std::string order;
    for (Scene* scene = Scene::OpenScenes().GetHead(); scene; scene = LinkedList<Scene>::Next(scene))
        order += std::string(scene->GetName().c_str()) + " ";
    EXPECT_EQ(order, "Low FiveA FiveB " + mName + " Ten ");
    for (Scene* scene : {low, fiveA, fiveB, ten, mScene})
        scene->RemoveFromOpenScenes();
}

TEST_F(SceneKeysTest, AudioKeysAreBoundOnlyWhenPresentAtSetUp)
{
    Agent* speaker = SceneHolder::AddAgent(mScene, "Speaker");
    mProps->SetKeyValue(Symbol("Scene Audio: Music"), 0.8f);
    mProps->SetKeyValue(Symbol("Scene Audio: Listener"), String("Speaker"));
    Bind();
    EXPECT_EQ(GetSceneAudioVolume(SceneAudioBus::Music), 0.8f);
    EXPECT_EQ(mScene->mpAudioListenerAgent.Get(), speaker);
    EXPECT_EQ(mScene->GetAudioListenerAgent(), speaker);

    Set("Scene Audio: Music", -1.0f); // a negative factor counts 0
    EXPECT_EQ(GetSceneAudioVolume(SceneAudioBus::Music), 0.0f);
    Set("Scene Audio: Music", 0.5f);
    EXPECT_EQ(GetSceneAudioVolume(SceneAudioBus::Music), 0.5f);
    Set("Scene Audio: Listener", String("Nobody"));
    EXPECT_EQ(mScene->mpAudioListenerAgent.Get(), nullptr);

    // Absent at set-up: a key added later does nothing.
    Set("Scene Audio: Voice", 0.25f);
    Set("Scene Audio: Player Origin", String("Speaker"));
    EXPECT_EQ(GetSceneAudioVolume(SceneAudioBus::Voice), 1.0f);
    EXPECT_EQ(mScene->GetAudioPlayerOriginAgent(), nullptr);
}

TEST_F(SceneKeysTest, TheSoundSystemsSceneQueriesAnswerFromTheScenesAgents)
{
    Agent* speaker = SceneHolder::AddAgent(mScene, "Speaker");
    Agent* origin = SceneHolder::AddAgent(mScene, "Origin");
    speaker->GetNode()->SetWorldPosition(Vector3(1.0f, 2.0f, 3.0f));
    origin->GetNode()->SetWorldPosition(Vector3(4.0f, 5.0f, 6.0f));
    mProps->SetKeyValue(Symbol("Scene Audio: Listener"), String("Speaker"));
    mProps->SetKeyValue(Symbol("Scene Audio: Player Origin"), String("Origin"));
    mProps->SetKeyValue(Symbol("Scene Audio: Music"), 0.25f);
    Bind();
    const SoundSceneLayerHooks& queries = GetSoundSceneHooks().scene;
    ASSERT_NE(queries.getListenerPlacement, nullptr);
    Vector3 position;
    Quaternion orientation(1.0f, 0.0f, 0.0f, 0.0f);
    ASSERT_TRUE(queries.getListenerPlacement(mScene, position, orientation));
    EXPECT_EQ(position.x, 1.0f);
    EXPECT_EQ(position.z, 3.0f);
    EXPECT_EQ(orientation.w, 1.0f);
    EXPECT_EQ(queries.getPlayerOrigin(mScene, position), origin);
    EXPECT_EQ(position.y, 5.0f);
    float value = 0.0f;
    EXPECT_TRUE(queries.getSceneAgentFloat(mScene, Symbol("Scene Audio: Music"), value));
    EXPECT_EQ(value, 0.25f);
    EXPECT_FALSE(queries.getSceneAgentFloat(mScene, Symbol("Scene Audio: SFX"), value));

    Set("Scene Audio: Player Origin", String("Nobody"));
    EXPECT_EQ(queries.getPlayerOrigin(mScene, position), nullptr);
}

TEST_F(SceneKeysTest, TheSoundSystemsAgentQueriesAnswerFromTheAgents)
{
    Agent* speaker = SceneHolder::AddAgent(mScene, "SoundQuerySpeaker");
    Agent* logic = SceneHolder::AddAgent(mScene, "logic_game");
    ASSERT_NE(speaker, nullptr);
    ASSERT_NE(logic, nullptr);
    speaker->GetNode()->SetWorldPosition(Vector3(7.0f, 8.0f, 9.0f));
    Bind();
    const SoundSceneLayerHooks& hooks = GetSoundSceneHooks().scene;
    ASSERT_NE(hooks.bottomScene, nullptr);
    EXPECT_EQ(hooks.bottomScene(), Scene::GetBottomScene());
    Vector3 position;
    ASSERT_TRUE(hooks.agentWorldPosition(speaker, position));
    EXPECT_EQ(position.y, 8.0f);
    EXPECT_FALSE(hooks.agentWorldPosition(nullptr, position));
    EXPECT_EQ(hooks.agentName(speaker), Symbol("SoundQuerySpeaker"));
    EXPECT_EQ(hooks.agentName(nullptr), Symbol());
    EXPECT_EQ(hooks.agentProperties(speaker), speaker->GetAgentProps());
    EXPECT_EQ(hooks.logicProperties(), logic->GetAgentProps());
    // No "Scene Audio: Snapshot Suite": none. The reverb scale and the glide distance are the scene
    // reverb's and the listener interface's.
    EXPECT_EQ(hooks.sceneSnapshotSuite(mScene), nullptr);
    EXPECT_EQ(hooks.sceneReverbScale, &GetSceneReverbScale);
    EXPECT_EQ(hooks.getListenerGlideDistance, &SoundListenerInterface::GetGlideDistance);
}

TEST_F(SceneKeysTest, ParentValuesApplyAtSetUpAndTheRecordUnbindsOnItsWay)
{
    Handle<PropertySet> parent = scenetest::MakeClassSet("SceneKeysTest parent.prop");
    ASSERT_NE(parent.GetObject(), nullptr);
    parent.GetObject()->SetKeyValue(Symbol("Fog Near Plane"), 4.0f);
    mProps->AddParent(parent, false, false, false, false);
    EXPECT_EQ(mScene->mFogNear, 0.0f);

    Bind();
    EXPECT_EQ(mScene->mFogNear, 4.0f); // fired once at set-up
    SceneInstData* record = mSceneAgent->GetNode()->GetObjData<SceneInstData>(Symbol());
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->mpScene, mScene);
    SetupSceneModule(mSceneAgent); // a second set-up keeps the one record
    EXPECT_EQ(mSceneAgent->GetNode()->GetObjDataCount(), 1);

    ASSERT_TRUE(mSceneAgent->GetNode()->RemoveObjData<SceneInstData>(Symbol()));
    Set("Fog Near Plane", 9.0f);
    EXPECT_EQ(mScene->mFogNear, 4.0f);
    EXPECT_FALSE(mProps->RemoveAllCallbacks(mScene, Symbol()));
}

TEST_F(SceneKeysTest, OnlyTheScenesOwnAgentGetsTheRecord)
{
    Agent* other = SceneHolder::AddAgent(mScene, "Other");
    SetupSceneModule(other);
    EXPECT_EQ(other->GetNode()->GetObjData<SceneInstData>(Symbol()), nullptr);
    other->GetAgentProps()->SetKeyValue(Symbol("Fog Far Plane"), 7.0f);
    PropertySet::ProcessModifiedSets();
    EXPECT_EQ(mScene->mFogFar, 0.0f);
}

TEST_F(SceneKeysTest, EveryRowHasItsValueTypeOnce)
{
    std::set<std::string> names;
    std::set<std::string> unbound;
    for (size_t i = 0; i < GetSceneKeyCount(); ++i)
    {
        const SceneKeyRow& row = GetSceneKeyRow(i);
        EXPECT_TRUE(names.insert(row.mpName).second) << row.mpName;
        if (row.mType == SceneKeyType::Unbound)
            unbound.insert(row.mpName);
    }
    EXPECT_EQ(names.size(), 169u);
    EXPECT_TRUE(unbound.empty());
    EXPECT_EQ(std::string(GetSceneKeyRow(0).mpName), "Ambient Color");
    EXPECT_EQ(std::string(GetSceneKeyRow(GetSceneKeyCount() - 1).mpName), "Camera Cut Rotation Threshold");
    Bind();
    EXPECT_TRUE(mProps->HasKeyCallback(Symbol("Scene Input Enabled"), nullptr));
}

TEST_F(SceneKeysTest, WalkBoxKeysLockAndLoadTheWalkBoxesTheyName)
{
    const auto cached = [](const char* name) {
        const ResourceAddress address(Symbol(name), ResourceAddress::eScheme_Locator);
        ObjCacheMgr::Get()->AddObject(address, new WalkBoxes(), GetMetaClassDescription<WalkBoxes>());
        return Handle<WalkBoxes>(address);
    };
    const Handle<WalkBoxes> floor = cached("keys_floor.wbox");
    const Handle<WalkBoxes> steps = cached("keys_steps.wbox");
    Bind();
    EXPECT_TRUE(mProps->HasKeyCallback(Symbol("Walk Boxes"), nullptr));
    EXPECT_TRUE(mProps->HasKeyCallback(Symbol("Footstep Walk Boxes"), nullptr));
    EXPECT_TRUE(mScene->GetWalkBoxesHandle().IsNull() || mScene->GetWalkBoxesHandle().GetObject() == nullptr);

    const int32_t floorLocks = floor.GetHandleObjectInfo()->GetLockCount();
    Set("Walk Boxes", floor);
    Set("Footstep Walk Boxes", steps);
    EXPECT_EQ(mScene->GetWalkBoxesHandle(), floor);
    EXPECT_EQ(mScene->mhFootstepWalkBoxes, steps);
    EXPECT_EQ(floor.GetHandleObjectInfo()->GetLockCount(), floorLocks + 1);

    // Another handle moves the lock; the old walk boxes get theirs back.
    const int32_t stepLocks = steps.GetHandleObjectInfo()->GetLockCount();
    Set("Walk Boxes", steps);
    EXPECT_EQ(floor.GetHandleObjectInfo()->GetLockCount(), floorLocks);
    EXPECT_EQ(steps.GetHandleObjectInfo()->GetLockCount(), stepLocks + 1);

    // A scene's end releases what its keys held.
    {
        SceneHolder other;
        Scene* scene = other.Make("WalkBoxKeysSecondScene");
        Agent* own = SceneHolder::AddAgent(scene, "WalkBoxKeysSecondScene");
        ASSERT_NE(own, nullptr);
        SetupSceneModule(own);
        own->GetAgentProps()->SetKeyValue(Symbol("Walk Boxes"), floor);
        PropertySet::ProcessModifiedSets();
        EXPECT_EQ(floor.GetHandleObjectInfo()->GetLockCount(), floorLocks + 1);
    }
    EXPECT_EQ(floor.GetHandleObjectInfo()->GetLockCount(), floorLocks);
}

TEST_F(SceneKeysTest, SoundSettingKeysAreBoundOnlyWhenPresentAtSetUp)
{
    using SoundBusSnapshot::SnapshotSuite;
    const Handle<SnapshotSuite> suite(ResourceAddress(Symbol("calm.snapshotsuite"), ResourceAddress::eScheme_Locator));
    const Handle<SoundReverbDefinition> hall(ResourceAddress(Symbol("hall.reverb"), ResourceAddress::eScheme_Locator));
    const Handle<SoundReverbDefinition> cave(ResourceAddress(Symbol("cave.reverb"), ResourceAddress::eScheme_Locator));
    mProps->SetKeyValue(Symbol("Scene Audio: Snapshot Suite"), suite);
    mProps->SetKeyValue(Symbol("Scene Audio: Reverb Definition"), hall);
    mProps->SetKeyValue(Symbol("Scene Audio Reverb"), SoundReverbPreset{7});
    Bind();
    EXPECT_EQ(mScene->GetSnapshotSuite().GetObjectName(), Symbol("calm.snapshotsuite"));
    EXPECT_EQ(mScene->GetReverbDefinition().GetObjectName(), Symbol("hall.reverb"));
    EXPECT_EQ(GetSceneReverbPreset(), 7);

    Set("Scene Audio: Reverb Definition", cave);
    EXPECT_EQ(mScene->GetReverbDefinition().GetObjectName(), Symbol("cave.reverb"));
    Set("Scene Audio Reverb", SoundReverbPreset{-1}); // negatives are ignored
    EXPECT_EQ(GetSceneReverbPreset(), 7);
    Set("Scene Audio Reverb", SoundReverbPreset{0});
    EXPECT_EQ(GetSceneReverbPreset(), 0);

    // Absent at set-up: a later key does nothing.
    Scene* other = mScenes.Make("SoundSettingKeysOther");
    Agent* otherAgent = SceneHolder::AddAgent(other, "SoundSettingKeysOther");
    SetupSceneModule(otherAgent);
    otherAgent->GetAgentProps()->SetKeyValue(Symbol("Scene Audio: Snapshot Suite"), suite);
    otherAgent->GetAgentProps()->SetKeyValue(Symbol("Scene Audio Reverb"), SoundReverbPreset{3});
    PropertySet::ProcessModifiedSets();
    EXPECT_TRUE(other->GetSnapshotSuite().IsEmpty());
    EXPECT_EQ(GetSceneReverbPreset(), 0);
}

// Event banks are requested under the scene's name: a new list drops every bank the scene loaded
// and asks for each bank it names, so a bank kept in the list is both dropped and asked for.
TEST_F(SceneKeysTest, TheEventBankListRequestsItsBanksUnderTheScenesNameThreaded)
{
    SoundSystem::Initialize();
    ASSERT_TRUE(SoundSystem::IsInitialized());
    SoundSystem::Implementation& sound = *SoundSystem::Get()->GetImplementation();
    const Symbol owner(mName.c_str());
    auto banks = [](std::initializer_list<const char*> names) {
        DCArray<FileName<SoundEventBankDummy>> list;
        for (const char* name : names)
            list.Push(FileName<SoundEventBankDummy>(Symbol(name)));
        return list;
    };
    using Banks = std::set<Symbol>;

    mProps->SetKeyValue(Symbol("Scene Audio Event Banks"), banks({"Music.bank", "Voices.bank"}));
    Bind();
    EXPECT_EQ(sound.mBanksToLoad[owner], (Banks{Symbol("Music.bank"), Symbol("Voices.bank")}));
    EXPECT_FALSE(sound.mbBanksSettled);
    EXPECT_EQ(sound.mBanksToUnload.count(owner), 0u);

    // As if the frame had posted them.
    sound.mLoadedBanks[owner] = sound.mBanksToLoad[owner];
    sound.mBanksToLoad.clear();
    Set("Scene Audio Event Banks", banks({"Voices.bank", "Ambience.bank"}));
    EXPECT_EQ(sound.mBanksToUnload[owner], (Banks{Symbol("Music.bank"), Symbol("Voices.bank")}));
    EXPECT_EQ(sound.mBanksToLoad[owner], (Banks{Symbol("Voices.bank"), Symbol("Ambience.bank")}));
    SoundSystem::Shutdown();
}

TEST_F(SceneKeysTest, TheCameraOverrideReplacesTheColourEffect)
{
    Bind();
    Set("FX Color Tint", Color(1, 0, 0, 1));
    Set("FX Color Opacity", 0.3f);
    EXPECT_FALSE(mScene->IsColorEffectEnabled());
    EXPECT_EQ(mScene->GetColorEffectTint(), Color(1, 0, 0, 1));
    mScene->SetCameraColorTint(Color(0, 0, 1, 1));
    mScene->SetCameraColorOpacity(0.9f);
    mScene->EndRenderFrame();
    mObject.mRenderDirty = 0;
    mScene->SetCameraColorOverrideEnabled(true);
    EXPECT_EQ(mObject.mRenderDirty, 0x20u);
    EXPECT_TRUE(mScene->IsColorEffectEnabled());
    EXPECT_EQ(mScene->GetColorEffectTint(), Color(0, 0, 1, 1));
    EXPECT_EQ(mScene->GetColorEffectOpacity(), 0.9f);
    mScene->SetCameraColorOverrideEnabled(false);
    EXPECT_EQ(mScene->GetColorEffectOpacity(), 0.3f);
}
} // namespace
