// Palette idles: the fade time between two palette groups, and the looping controller that plays a
// status's animation or chore on its agent.

#include <cmath>
#include <limits>

#include "StyleIdleTestSupport.h"
#include "animation/AnimationManager.h"

namespace
{
using styleidletest::StyleIdleTest;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// An optional group with its override time.
struct GroupSpec
{
    bool present;
    float overrideTime;
};
constexpr GroupSpec kNone{false, 0.0f};

struct TransitionCase
{
    const char* name;
    GroupSpec from;
    GroupSpec to;
    bool hasPreference;
    float preference;
    float expected;
};

TEST(PaletteTransitionTimeTest, TheDestinationsOwnOverrideWinsElseTheSourceDecides)
{
    const TransitionCase cases[] = {
        {"no groups: the preference", kNone, kNone, true, 0.75f, 0.75f},
        {"no groups, no preference", kNone, kNone, false, 0.0f, 0.5f},
        {"no groups, a NaN preference", kNone, kNone, true, kNaN, 0.5f},
        {"into a group with its own", kNone, {true, 3.0f}, true, 0.75f, 3.0f},
        {"into a group without", kNone, {true, -1.0f}, true, 0.75f, 0.75f},
        {"out of a group with its own", {true, 2.0f}, kNone, true, 0.75f, 2.0f},
        {"own 2 s to none: the source", {true, 2.0f}, {true, -1.0f}, true, 0.75f, 2.0f},
        {"none to own 3 s", {true, -1.0f}, {true, 3.0f}, true, 0.75f, 3.0f},
        {"both own: the destination", {true, 2.0f}, {true, 3.0f}, true, 0.75f, 3.0f},
        {"neither: the preference", {true, -1.0f}, {true, -1.0f}, true, 0.75f, 0.75f},
        {"an override of 0 is instant", {true, -1.0f}, {true, 0.0f}, true, 0.75f, 0.0f},
        {"a NaN override counts as none", {true, 2.0f}, {true, kNaN}, true, 0.75f, 2.0f},
        {"negative overrides count as none", {true, -3.0f}, {true, -1.0f}, true, 0.75f, 0.75f},
    };
    PropertySet& prefs = *styleidletest::StyleIdleTestPrefs().GetObject();
    SetGlobalPrefsGetter(&styleidletest::StyleIdleTestPrefs);
    for (const TransitionCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        prefs.ClearKeys(false);
        if (c.hasPreference)
            prefs.SetKeyValue(Symbol("Style Idle Transition Time"), c.preference);
        ActingPaletteGroup from;
        ActingPaletteGroup to;
        from.mIdleTransitionTimeOverride = c.from.overrideTime;
        to.mIdleTransitionTimeOverride = c.to.overrideTime;
        EXPECT_EQ(
            ActingPaletteGroup::FindTransitionTime(c.from.present ? &from : nullptr, c.to.present ? &to : nullptr),
            c.expected);
    }
    bool usedDefault = false;
    ActingPaletteGroup own;
    own.mIdleTransitionTimeOverride = 0.0f;
    EXPECT_EQ(own.GetIdleTransitionTime(usedDefault), 0.0f);
    EXPECT_FALSE(usedDefault);
    own.mIdleTransitionTimeOverride = -1.0f;
    EXPECT_EQ(own.GetIdleTransitionTime(usedDefault), 0.75f);
    EXPECT_TRUE(usedDefault);
    SetGlobalPrefsGetter(nullptr);
}

using PaletteIdlePlaybackTest = StyleIdleTest;

TEST_F(PaletteIdlePlaybackTest, AnAnimationPlaysLoopingOnTheAgentFadingIn)
{
    AnimOrChore idle = IdleAnimation(1);
    // Holding a chore as well changes nothing: the animation plays.
    idle.mhChore = Handle<Chore>(scenetest::LocatorAddress(mIdles[2].c_str()));
    Ptr<PlaybackController> controller =
        ActingPaletteClass::PaletteClassStatus::PlayResource(idle, -600, mAgent, Handle<StyleGuide>(), 0.5f, true);
    ASSERT_TRUE(controller);
    EXPECT_EQ(controller->mName, Symbol(mIdles[1].c_str()));
    EXPECT_EQ(controller->mPriority, -600);
    EXPECT_EQ(controller->mLength, kIdleLength);
    EXPECT_TRUE(controller->mFlags.Test(PlaybackController::eController_Looping));
    EXPECT_TRUE(controller->IsPlaying());
    EXPECT_EQ(controller->mFadeDuration, 0.5f);
    EXPECT_EQ(controller->mFadeTo, 1.0f);
    AnimationManager* manager = AnimationManager::GetOrCreate(mAgent);
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager->GetAgent(), mAgent);
    EXPECT_EQ(manager->FindController(controller->mName), controller);
    // The idle drives the agent's key once faded in (the key trails the clock by at most a frame).
    Frames(10, 0.1f);
    EXPECT_NEAR(KeyOf(mAgent, "Wave"), controller->mEffectiveTime / kIdleLength, 0.1f / kIdleLength + 0.001f);
    EXPECT_GT(KeyOf(mAgent, "Wave"), 0.0f);
}

TEST_F(PaletteIdlePlaybackTest, AChorePlaysOnTheAgentUnderItsDefaultNames)
{
    Chore* chore = AddChore("style_idle_chore.chore", 2.0f);
    AddAnimationResource(*chore, "Default", mIdles[0], {}, {});
    AnimOrChore idle;
    idle.SetChore(Handle<Chore>(scenetest::LocatorAddress("style_idle_chore.chore")));
    Ptr<PlaybackController> controller =
        ActingPaletteClass::PaletteClassStatus::PlayResource(idle, -599, mAgent, Handle<StyleGuide>(), 0.25f, false);
    ASSERT_TRUE(controller);
    EXPECT_EQ(controller->mPriority, -599);
    EXPECT_EQ(controller->mLength, 2.0f);
    EXPECT_TRUE(controller->mFlags.Test(PlaybackController::eController_Looping));
    EXPECT_EQ(controller->mFadeDuration, 0.25f);
    Frames(10, 0.1f);
    EXPECT_NEAR(KeyOf(mAgent, "Wave"), controller->mEffectiveTime / kIdleLength, 0.1f / kIdleLength + 0.001f);
    EXPECT_GT(KeyOf(mAgent, "Wave"), 0.0f);
}

TEST_F(PaletteIdlePlaybackTest, NothingPlaysWithoutAClipAndAnAnimationPlaysWithoutAnAgent)
{
    AnimOrChore missing;
    missing.SetAnimation(Handle<Animation>(scenetest::LocatorAddress("no_such_idle.anm")));
    EXPECT_FALSE(
        ActingPaletteClass::PaletteClassStatus::PlayResource(missing, -600, mAgent, Handle<StyleGuide>(), 0.5f, false));
    EXPECT_FALSE(ActingPaletteClass::PaletteClassStatus::PlayResource(AnimOrChore(), -600, mAgent, Handle<StyleGuide>(),
                                                                      0.5f, false));
    Ptr<PlaybackController> unbound = ActingPaletteClass::PaletteClassStatus::PlayResource(
        IdleAnimation(0), -600, nullptr, Handle<StyleGuide>(), 0.5f, false);
    ASSERT_TRUE(unbound);
    EXPECT_TRUE(unbound->IsPlaying());
}
} // namespace
