// The navigation camera module: which agents get one, the settings it takes from the module's
// defaults when it binds, its internal controller, orbit bounds, the animation time's clamp, the
// navigation animation and its locks, and copies.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "NavCamTestSupport.h"
#include "animation/Animation.h"
#include "animation/AnimationManager.h"
#include "chore/Chore.h"
#include "chore/ChoreAgent.h"
#include "chore/ChoreAgentInst.h"
#include "movement/Mover.h"
#include "resources/HandleObjectInfo.h"
#include "resources/ObjCacheMgr.h"

namespace
{
using navcamtest::NavCamFixture;

class NavCamModuleTest : public NavCamFixture
{
protected:
    // An animation of the object cache, under a name new to each use, with the given length and a
    // constant "absoluteNode" transform.
    Handle<Animation> CacheAnimation(float length)
    {
        static int sRun = 0;
        const std::string name = "navcam_module" + std::to_string(++sRun) + ".anm";
        auto* animation = new Animation();
        animation->mLength = length;
        auto* node = new SingleValue<Transform>(Transform(Quaternion(), Vector3(1.0f, 2.0f, 3.0f)));
        node->mName = Symbol("absoluteNode");
        animation->mValues.Push(Ptr<AnimationValueInterfaceBase>(node));
        const ResourceAddress address(Symbol(name.c_str()), ResourceAddress::eScheme_Locator);
        ObjCacheMgr::Get()->AddObject(address, animation, GetMetaClassDescription<Animation>());
        return Handle<Animation>(address);
    }
};

TEST_F(NavCamModuleTest, OnlyAnAgentWithBothModulesGetsANavigationCamera)
{
    Agent* plain = AddCameraAgent("PlainCam", Vector3(), false);
    EXPECT_EQ(GetAgentNavCam(plain), nullptr);

    // The navigation module without the camera module: nothing at all.
    Agent* bare = AddAgent("Bare", Vector3());
    ASSERT_TRUE(AddModule(*bare->GetAgentProps(), ModuleId::NavCam));
    SetupNavCamModule(bare);
    EXPECT_EQ(GetAgentNavCam(bare), nullptr);
    EXPECT_EQ(bare->GetNode()->GetObjData<Mover>(Symbol()), nullptr);

    Agent* cam = AddCameraAgent("Cam1", Vector3());
    NavCam* navCam = GetAgentNavCam(cam);
    ASSERT_NE(navCam, nullptr);
    EXPECT_EQ(navCam->mpAgent.Get(), cam);
    EXPECT_EQ(navCam->mpCamera, GetAgentCamera(cam));
    EXPECT_NE(cam->GetNode()->GetObjData<Mover>(Symbol()), nullptr);
    EXPECT_NE(cam->GetNode()->GetObjData<AnimationManager>(Symbol()), nullptr);
    // A second set-up keeps the one it has.
    SetupNavCamModule(cam);
    EXPECT_EQ(GetAgentNavCam(cam), navCam);
}

TEST_F(NavCamModuleTest, BindingTakesTheModuleDefaults)
{
    NavCam* navCam = GetAgentNavCam(AddCameraAgent("Cam1", Vector3()));
    ASSERT_NE(navCam, nullptr);
    EXPECT_EQ(navCam->mMode.mVal, NavCam::eLookAt);
    // The module's dead zone, not the constructor's 0.25.
    EXPECT_FLOAT_EQ(navCam->mHorizontalTriggerPercentage, 0.4f);
    EXPECT_FLOAT_EQ(navCam->mVerticalTriggerPercentage, 0.4f);
    EXPECT_EQ(navCam->mTargetOffset, Vector3(0.0f, 0.0f, 0.5f));
    EXPECT_EQ(navCam->mTargetNodeName, String("LookHere"));
    EXPECT_TRUE(navCam->mTargetAgentName.empty());
    EXPECT_TRUE(navCam->mbResetOnActivate);
    EXPECT_TRUE(navCam->mbResetPending);
    EXPECT_EQ(navCam->mDynConvReferenceAgent, String("cam_nav"));
    EXPECT_FLOAT_EQ(navCam->mDynConvDistance, 2.0f);
    EXPECT_FLOAT_EQ(navCam->mDampenValue, 5.0f);
    EXPECT_FLOAT_EQ(navCam->mAnimationMaxTime, 1000.0f);
    EXPECT_FALSE(navCam->mbMoving);

    const PlaybackController* controller = navCam->mpController.Get();
    ASSERT_NE(controller, nullptr);
    EXPECT_EQ(controller->mName, Symbol("Cam1 - Internal NavCam controller"));
    EXPECT_EQ(controller->mPriority, -1000);
    EXPECT_FLOAT_EQ(controller->mLength, 1.0f);
    EXPECT_TRUE(controller->mFlags.Test(PlaybackController::eController_Looping));
    EXPECT_FALSE(controller->IsPlaying());
}

TEST_F(NavCamModuleTest, TheTwoValuesAreNamedAndRoutedByKind)
{
    NavCam navCam;
    ASSERT_EQ(navCam.mValues.GetSize(), 2);
    EXPECT_EQ(navCam.mValues[0].Get(), navCam.mpTransformValue);
    EXPECT_EQ(navCam.mValues[1].Get(), navCam.mpFOVValue);
    EXPECT_EQ(navCam.mpTransformValue->mName, Symbol("absoluteNode"));
    EXPECT_EQ(navCam.mpTransformValue->GetValueKind(), 4);
    EXPECT_TRUE(navCam.mpTransformValue->mFlags.Test(Mover::kAbsoluteValueFlag));
    EXPECT_EQ(navCam.mpFOVValue->mName, Symbol("Field of View"));
    EXPECT_EQ(navCam.mpFOVValue->GetValueKind(), 5);
    EXPECT_TRUE(navCam.mpFOVValue->mFlags.Test(eAnimValue_TransientTarget));
    EXPECT_EQ(navCam.mpFOVValue->mContribution, 0.0f);
    EXPECT_EQ(navCam.mMode.mVal, NavCam::eLookAt);
    EXPECT_FLOAT_EQ(navCam.mHorizontalTriggerPercentage, 0.25f);
}

TEST_F(NavCamModuleTest, OrbitOffsetsWaitForBothBoundsThenClamp)
{
    NavCam navCam;
    Polar offset{50.0f, 0.0f, 0.0f};
    navCam.SetOrbitOffset(offset);
    EXPECT_EQ(navCam.mPendingOrbitPos.mR, 50.0f);
    EXPECT_EQ(navCam.mOrbitPos.mR, 1.0f);
    Polar lo{0.0001f, -99999.0f, -99999.0f};
    Polar hi{9999.0f, 99999.0f, 99999.0f};
    navCam.SetOrbitMin(lo);
    navCam.SetOrbitMax(hi);
    EXPECT_EQ(navCam.mOrbitFlags, NavCam::eOrbit_MinReceived | NavCam::eOrbit_MaxReceived);

    const struct
    {
        Polar offset;
        float r;
    } cases[] = {{{1000.0f, 0.0f, 0.0f}, 1000.0f}, {{20000.0f, 0.0f, 0.0f}, 9999.0f}, {{-3.0f, 0.0f, 0.0f}, 0.0001f}};
    for (const auto& c : cases)
    {
        Polar p = c.offset;
        navCam.SetOrbitOffset(p);
        EXPECT_FLOAT_EQ(navCam.mOrbitPos.mR, c.r) << c.offset.mR;
        EXPECT_TRUE(navCam.mOrbitFlags & NavCam::eOrbit_Applied);
    }
    // A minimum above the maximum gives the maximum.
    Polar min5{5.0f, 0.0f, 0.0f};
    Polar max3{3.0f, 0.0f, 0.0f};
    navCam.SetOrbitMin(min5);
    navCam.SetOrbitMax(max3);
    for (float r : {1.0f, 4.0f, 100.0f})
    {
        Polar p{r, 0.0f, 0.0f};
        navCam.SetOrbitOffset(p);
        EXPECT_FLOAT_EQ(navCam.mOrbitPos.mR, 3.0f) << r;
    }
}

TEST_F(NavCamModuleTest, TheBoundCameraTakesItsPendingOrbitOffsetAtItsNextUpdate)
{
    Agent* cam = AddCameraAgent("Cam1", Vector3());
    NavCam* navCam = GetAgentNavCam(cam);
    ASSERT_NE(navCam, nullptr);
    // Binding delivered the offset before its bounds.
    EXPECT_EQ(navCam->mOrbitFlags & NavCam::eOrbit_Applied, 0);
    SetKey(cam, PropertyKeys::NavCamOrbitOffset, Polar{7.0f, 0.0f, 0.0f});
    navCam->mOrbitFlags &= ~NavCam::eOrbit_Applied;
    navCam->mPendingOrbitPos = Polar{20000.0f, 0.0f, 0.0f};
    navCam->UpdateOne();
    EXPECT_FLOAT_EQ(navCam->mOrbitPos.mR, 9999.0f);
    EXPECT_TRUE(navCam->mOrbitFlags & NavCam::eOrbit_Applied);
}

TEST_F(NavCamModuleTest, TheAnimationTimeKeyIsClampedToTheControllersLength)
{
    Agent* cam = AddCameraAgent("Cam1", Vector3());
    NavCam* navCam = GetAgentNavCam(cam);
    ASSERT_NE(navCam, nullptr);
    navCam->mpController->SetLength(5.0f);
    const struct
    {
        float key;
        float stored;
    } cases[] = {{7.0f, 5.0f}, {-2.0f, 0.0f}, {2.5f, 2.5f}, {5.0f, 5.0f}};
    for (const auto& c : cases)
    {
        SetKey(cam, PropertyKeys::NavCamAnimationTime, c.key);
        EXPECT_FLOAT_EQ(navCam->mAnimationTime, c.stored) << c.key;
        EXPECT_FLOAT_EQ(navCam->mpController->mTime, c.stored) << c.key;
    }
}

TEST_F(NavCamModuleTest, TheNavigationAnimationIsLockedByTheCamerasOwnCopy)
{
    Agent* cam = AddCameraAgent("Cam1", Vector3());
    NavCam* navCam = GetAgentNavCam(cam);
    ASSERT_NE(navCam, nullptr);
    Handle<Animation> hAnimation = CacheAnimation(4.0f);
    HandleObjectInfo* record = hAnimation.GetHandleObjectInfo();
    ASSERT_NE(record, nullptr);
    const int32_t locksBefore = record->GetLockCount();
    {
        AnimOrChore value;
        value.SetAnimation(hAnimation);
        value.Lock();
        EXPECT_EQ(record->GetLockCount(), locksBefore + 1);
        navCam->mbMoving = false;
        navCam->SetAnimation(value);
        // The camera's copy holds one lock of its own beside the caller's.
        EXPECT_TRUE(navCam->mhNavCamAnim.IsLocked());
        EXPECT_EQ(record->GetLockCount(), locksBefore + 2);
    }
    EXPECT_EQ(record->GetLockCount(), locksBefore + 1);
    EXPECT_EQ(navCam->mpNavAnimation, hAnimation.GetObject());
    ASSERT_NE(navCam->mpAnimTransformValue, nullptr);
    EXPECT_EQ(navCam->mpAnimFOVValue, nullptr);
    EXPECT_FLOAT_EQ(navCam->mpController->mLength, 4.0f);
    EXPECT_TRUE(navCam->mbMoving);

    // An empty value drops it (and its lock) without setting mbMoving.
    navCam->mbMoving = false;
    navCam->SetAnimation(AnimOrChore());
    EXPECT_EQ(record->GetLockCount(), locksBefore);
    EXPECT_EQ(navCam->mpNavAnimation, nullptr);
    EXPECT_EQ(navCam->mpAnimTransformValue, nullptr);
    EXPECT_FALSE(navCam->mbMoving);
}

TEST_F(NavCamModuleTest, AChoreSuppliesTheAnimationOfTheChoreAgentNamedLikeTheCamera)
{
    const struct
    {
        const char* camera;
        std::vector<const char*> choreAgents;
        const char* used; // null: no navigation animation
    } cases[] = {
        {"Cam1", {"default", "Cam1"}, "Cam1"},
        {"Cam2", {"default", "Cam1"}, "default"},
        {"Cam3", {"Other"}, "Other"},
        {"Cam4", {}, nullptr},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.camera);
        NavCam* navCam = GetAgentNavCam(AddCameraAgent(c.camera, Vector3()));
        ASSERT_NE(navCam, nullptr);
        const std::string name = std::string("navcam_module_") + c.camera + ".chore";
        auto* chore = new Chore();
        chore->mName = name.c_str();
        chore->mLength = 3.0f;
        for (const char* agent : c.choreAgents)
            chore->AddAgent(String(agent));
        const ResourceAddress address(Symbol(name.c_str()), ResourceAddress::eScheme_Locator);
        ObjCacheMgr::Get()->AddObject(address, chore, GetMetaClassDescription<Chore>());
        AnimOrChore clip;
        clip.SetChore(Handle<Chore>(address));
        navCam->mbMoving = false;
        navCam->SetAnimation(clip);
        // Something was given, so the camera moves toward it either way.
        EXPECT_TRUE(navCam->mbMoving);
        const ChoreAgentInst* instance = navCam->GetNavChoreAgentInst();
        if (c.used == nullptr)
        {
            EXPECT_EQ(instance, nullptr);
            EXPECT_EQ(navCam->mpNavAnimation, nullptr);
            continue;
        }
        ASSERT_NE(instance, nullptr);
        EXPECT_EQ(instance->GetChoreAgent()->GetAgentName(), String(c.used));
        EXPECT_EQ(instance->GetAgent(), navCam->mpAgent.Get());
        EXPECT_EQ(navCam->mpNavAnimation, &instance->mAnimation);
        EXPECT_FLOAT_EQ(navCam->mpController->mLength, 3.0f);
        // The chore's instance has no "absoluteNode": the camera keeps its computed placement.
        EXPECT_EQ(navCam->mpAnimTransformValue, nullptr);
        navCam->SetAnimation(AnimOrChore());
        EXPECT_EQ(navCam->GetNavChoreAgentInst(), nullptr);
    }
}

TEST_F(NavCamModuleTest, ACopyOwnsCopiesOfTheTwoValuesAndJoinsTheList)
{
    NavCam* navCam = GetAgentNavCam(AddCameraAgent("Cam1", Vector3()));
    ASSERT_NE(navCam, nullptr);
    navCam->mpTransformValue->mValue = Transform(Quaternion(), Vector3(4.0f, 5.0f, 6.0f));
    navCam->mpFOVValue->mValue = 33.0f;
    navCam->mpFOVValue->mContribution = 1.0f;
    navCam->mDampenValue = 7.0f;
    const int32_t count = NavCam::AllNavCams().GetCount();
    {
        NavCam copy(*navCam);
        EXPECT_EQ(NavCam::AllNavCams().GetCount(), count + 1);
        EXPECT_EQ(NavCam::AllNavCams().GetTail(), &copy);
        ASSERT_NE(copy.mpTransformValue, nullptr);
        ASSERT_NE(copy.mpFOVValue, nullptr);
        EXPECT_NE(copy.mpTransformValue, navCam->mpTransformValue);
        EXPECT_NE(copy.mpFOVValue, navCam->mpFOVValue);
        EXPECT_EQ(copy.mValues.GetSize(), 2);
        EXPECT_EQ(copy.mpTransformValue->mValue.mTrans, Vector3(4.0f, 5.0f, 6.0f));
        EXPECT_EQ(copy.mpTransformValue->mName, Symbol("absoluteNode"));
        EXPECT_EQ(copy.mpFOVValue->mValue, 33.0f);
        EXPECT_EQ(copy.mpFOVValue->mContribution, 1.0f);
        EXPECT_EQ(copy.mpController.Get(), navCam->mpController.Get());
        EXPECT_EQ(copy.mpCamera, navCam->mpCamera);
        EXPECT_FLOAT_EQ(copy.mDampenValue, 7.0f);
        // Writing the copy's values leaves the source's alone.
        copy.mpTransformValue->mValue.mTrans = Vector3();
        EXPECT_EQ(navCam->mpTransformValue->mValue.mTrans, Vector3(4.0f, 5.0f, 6.0f));
        // The copy is not bound: no callbacks of its own, so letting it go detaches nothing.
        copy.mpAgent = nullptr;
        copy.mpController = nullptr;
    }
    EXPECT_EQ(NavCam::AllNavCams().GetCount(), count);
    // The source still answers its keys.
    SetKey(navCam->mpAgent.Get(), PropertyKeys::NavCamDampen, 3.0f);
    EXPECT_FLOAT_EQ(navCam->mDampenValue, 3.0f);
}

TEST_F(NavCamModuleTest, TheAgentsRemovalTakesItsNavigationCameraAndItsCallbacks)
{
    Agent* cam = AddCameraAgent("Cam1", Vector3());
    ASSERT_NE(GetAgentNavCam(cam), nullptr);
    const int32_t count = NavCam::AllNavCams().GetCount();
    mScenes = scenetest::SceneHolder();
    EXPECT_EQ(NavCam::AllNavCams().GetCount(), count - 1);
}

TEST_F(NavCamModuleTest, TheModuleFileHoldsTheTwentyTwoKeys)
{
    PropertySet module;
    WriteNavCamModuleDefaults(module);
    const struct
    {
        const Symbol& key;
        MetaClassDescription* type;
    } cases[] = {
        {PropertyKeys::NavCamMode, GetMetaClassDescription<NavCam_EnumMode>()},
        {PropertyKeys::NavCamHomePosition, GetMetaClassDescription<Vector3>()},
        {PropertyKeys::NavCamTriggerHorizontalPercentage, GetMetaClassDescription<float>()},
        {PropertyKeys::NavCamTriggerVerticalPercentage, GetMetaClassDescription<float>()},
        {PropertyKeys::NavCamTargetAgent, GetMetaClassDescription<String>()},
        {PropertyKeys::NavCamTargetAgentNode, GetMetaClassDescription<String>()},
        {PropertyKeys::NavCamTargetOffset, GetMetaClassDescription<Vector3>()},
        {PropertyKeys::NavCamOrbitOffset, GetMetaClassDescription<Polar>()},
        {PropertyKeys::NavCamOrbitMin, GetMetaClassDescription<Polar>()},
        {PropertyKeys::NavCamOrbitMax, GetMetaClassDescription<Polar>()},
        {PropertyKeys::NavCamAnimation, GetMetaClassDescription<AnimOrChore>()},
        {PropertyKeys::NavCamAnimationTime, GetMetaClassDescription<float>()},
        {PropertyKeys::NavCamAnimationMinTime, GetMetaClassDescription<float>()},
        {PropertyKeys::NavCamAnimationMaxTime, GetMetaClassDescription<float>()},
        {PropertyKeys::NavCamDampen, GetMetaClassDescription<float>()},
        {PropertyKeys::NavCamLocked, GetMetaClassDescription<bool>()},
        {PropertyKeys::NavCamInterestingAgents, GetMetaClassDescription<DCArray<String>>()},
        {PropertyKeys::NavCamResetOnActivate, GetMetaClassDescription<bool>()},
        {PropertyKeys::NavCamOrbitRelative, GetMetaClassDescription<bool>()},
        {PropertyKeys::NavCamDynamicConversationReferenceAgent, GetMetaClassDescription<String>()},
        {PropertyKeys::NavCamDynamicConversationDistance, GetMetaClassDescription<float>()},
        {PropertyKeys::NavCamAlwaysActive, GetMetaClassDescription<bool>()},
    };
    EXPECT_EQ(module.GetNumKeys(false), 22);
    for (const auto& c : cases)
        EXPECT_EQ(module.GetKeyMetaClassDescription(c.key), c.type) << c.key.AsString();
    EXPECT_EQ(module.GetKeyValue<Polar>(PropertyKeys::NavCamOrbitMin)->mR, 0.0001f);
}
} // namespace
