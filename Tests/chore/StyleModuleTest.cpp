// The Style agent module on an injected clock: set-up from the module's set, slots played by the
// style idle manager or by palette class statuses, the base idle, and chores whose style values
// drive a slot's keys until they stop.

#include <string>

#include "StyleIdleTestSupport.h"
#include "animation/AnimationManager.h"
#include "chore/Style.h"
#include "chore/StyleGuide.h"
#include "chore/StyleSwitches.h"
#include "properties/EnginePropertyKeys.h"
#include "properties/ModulePropertyFiles.h"
#include "scene/agent/AgentModules.h"
#include "scene/agent/Node.h"
#include "script/host/ScriptManager.h"
#include "support/ConsoleCapture.h"

namespace
{
class StyleModuleTest : public styleidletest::StyleIdleTest
{
protected:
    void SetUp() override
    {
        StyleIdleTest::SetUp();
        PropertySet* module = InstallStyleModule();
        ASSERT_NE(module, nullptr);
        module->SetKeyValue(PropertyKeys::StyleIdlesOn, false);
        for (const Symbol* key : kStyleSlotKeys)
            module->SetKeyValue(*key, String());
        module->SetKeyValue(PropertyKeys::StyleBaseIdle, AnimOrChore());
        SetStyleManualControl(false);
        SetStyleIdleSlotEnabled(true, -1);
        UseNewSystem(true);
    }

    void TearDown() override
    {
        if (Node* node = mAgent != nullptr ? mAgent->GetNode() : nullptr)
            node->RemoveObjData<Style>(Symbol());
        SetStyleIdleSlotEnabled(false, -1);
        SetUseNewStyleIdles(false);
        StyleIdleTest::TearDown();
        RemoveStyleModule();
    }

    void UseNewSystem(bool on)
    {
        SetUseNewStyleIdles(on);
        Prefs().SetKeyValue(PropertyKeys::UseNewStyleIdles, on);
    }
    Style* SetUpStyle()
    {
        SetupAllAgentModules(mAgent);
        return Style::FindForAgent(mAgent);
    }
    PropertySet& Props() { return *mAgent->GetAgentProps(); }
    template <class T>
    void Set(const Symbol& key, const T& value)
    {
        Props().SetKeyValue(key, value);
        Frames(1, 0.01f);
    }
    const String* IdleKey() { return Props().GetKeyValue<String>(PropertyKeys::StyleIdle); }
};

TEST_F(StyleModuleTest, OnlyAnAgentWithTheModulesSetAmongItsParentsGetsAStyle)
{
    Style* style = SetUpStyle();
    ASSERT_NE(style, nullptr);
    EXPECT_EQ(style->GetAgent(), mAgent);
    EXPECT_EQ(&style->GetIdleManager(), &style->GetIdleManager());
    EXPECT_EQ(style->GetIdleManager().mpStyle, style);

    Handle<PropertySet> bare = scenetest::MakeClassSet("style_bare_class.prop");
    Agent* plain = scenetest::SceneHolder::AddAgent(mScene, "Plain", bare);
    SetupAllAgentModules(plain);
    EXPECT_EQ(Style::FindForAgent(plain), nullptr);
}

TEST_F(StyleModuleTest, TheNewerSystemPlaysTheNamedIdleInTheSlotOnceGuideIdleAndSwitchAreSet)
{
    Style* style = SetUpStyle();
    ASSERT_NE(style, nullptr);
    Set(PropertyKeys::StyleGuide, String("Calm"));
    EXPECT_EQ(style->GetGuideName(1), String("Calm"));
    // Style idles off: nothing plays.
    Set(PropertyKeys::StyleIdle, String(mIdles[0].c_str()));
    StyleIdleManager& manager = style->GetIdleManager();
    EXPECT_EQ(manager.GetIdleController(PropertyKeys::StyleGuide), nullptr);
    Set(PropertyKeys::StyleIdlesOn, true);
    PlaybackController* idle = manager.GetIdleController(PropertyKeys::StyleGuide);
    ASSERT_NE(idle, nullptr);
    EXPECT_EQ(idle->mName, Symbol(mIdles[0].c_str()));
    EXPECT_EQ(idle->mPriority, -600);
    // Another idle cross-fades in; switching style idles off empties the slot.
    Set(PropertyKeys::StyleIdle, String(mIdles[1].c_str()));
    EXPECT_EQ(manager.GetIdleController(PropertyKeys::StyleGuide)->mPriority, -599);
    Set(PropertyKeys::StyleIdlesOn, false);
    EXPECT_EQ(manager.GetIdleController(PropertyKeys::StyleGuide), nullptr);
}

struct ResolveCase
{
    const char* idle;
    const char* expected;
};

TEST_F(StyleModuleTest, AnIdleNameGoesThroughOneStringKeyOfTheAgentAndEmptyBecomesASpace)
{
    Style* style = SetUpStyle();
    ASSERT_NE(style, nullptr);
    Props().SetKeyValue(Symbol("Mood"), String("Calm(Happy)"));
    Props().SetKeyValue(Symbol("Again"), String("Mood"));
    Props().SetKeyValue(Symbol("Blank"), String());
    Props().SetKeyValue(Symbol("Number"), 3.0f);
    const ResolveCase cases[] = {
        {"Mood", "Calm(Happy)"}, {"Again", "Mood"}, {"Blank", " "},
        {"Number", "Number"},    {"", " "},         {"plain.anm", "plain.anm"},
    };
    for (const ResolveCase& c : cases)
        EXPECT_EQ(style->ResolveIdleName(String(c.idle)), String(c.expected)) << c.idle;
    // The gate: " " passes in the newer system while style idles are off, nothing in the older.
    EXPECT_TRUE(style->IsSlotIdleAllowed(true, String(" ")));
    EXPECT_FALSE(style->IsSlotIdleAllowed(false, String(" ")));
    EXPECT_FALSE(style->IsSlotIdleAllowed(true, String("x.anm")));
    Props().SetKeyValue(PropertyKeys::StyleIdlesOn, true);
    EXPECT_TRUE(style->IsSlotIdleAllowed(false, String("x.anm")));
    // No guide: nothing plays in either system.
    EXPECT_FALSE(style->PlaySlotIdle(1, String(), String(mIdles[0].c_str()), false));
    UseNewSystem(false);
    EXPECT_FALSE(style->PlaySlotIdle(1, String(), String(mIdles[0].c_str()), false));
}

TEST_F(StyleModuleTest, TheOlderSystemPlaysAPaletteClassAndItsGroupByEitherSpelling)
{
    UseNewSystem(false);
    StyleGuide* guide = Cache("Guides.style", new StyleGuide());
    ActingPaletteClass* calm = guide->AddPaletteClass(true);
    calm->mName = "Calm";
    calm->GetDefaultGroup()->mIdle = IdleAnimation(0);
    ActingPaletteGroup* happy = calm->AddGroup(String("Happy"));
    happy->mIdle = IdleAnimation(1);
    Style* style = SetUpStyle();
    ASSERT_NE(style, nullptr);
    Props().SetKeyValue(PropertyKeys::StyleIdlesOn, true);
    for (const char* name : {"Calm(Happy)", "Calm (Happy)"})
    {
        SCOPED_TRACE(name);
        ASSERT_TRUE(style->PlaySlotIdle(1, String("Guides"), String(name), false));
        ActingPaletteClass::PaletteClassStatus* status = ActingPaletteClass::FindStatus(1, mAgent);
        ASSERT_NE(status, nullptr);
        EXPECT_EQ(status->mPaletteGroupID, happy->miUniqueID);
        EXPECT_EQ(status->mDialogID, -1);
        ActingPaletteClass::DeleteAllStatus();
    }
    ASSERT_TRUE(style->PlaySlotIdle(1, String("Guides"), String("Calm"), false));
    EXPECT_EQ(ActingPaletteClass::FindStatus(1, mAgent)->mPaletteGroupID, calm->GetDefaultGroup()->miUniqueID);
    // A resource name plays the resource itself; a guide that does not load plays nothing.
    ASSERT_TRUE(style->PlaySlotIdle(2, String("Guides"), String(mIdles[2].c_str()), false));
    EXPECT_EQ(ActingPaletteClass::FindStatus(2, mAgent)->mMode, ActingPaletteClass::PaletteClassStatus::eMode_Resource);
    ConsoleCapture console;
    EXPECT_FALSE(style->PlaySlotIdle(3, String("Missing"), String("Calm"), false));
    EXPECT_EQ(console.Lines().size(), 1u);
    // The statuses cover slots 1 to 4 only.
    EXPECT_FALSE(style->PlaySlotIdle(5, String("Guides"), String("Calm"), false));
    EXPECT_FALSE(style->PlaySlotIdle(5, String("Guides"), String(mIdles[2].c_str()), false));
}

TEST_F(StyleModuleTest, TheBaseIdlePlaysUnderneathWhileStyleIdlesAreOn)
{
    Props().SetKeyValue(PropertyKeys::StyleBaseIdle, IdleAnimation(2));
    Style* style = SetUpStyle();
    ASSERT_NE(style, nullptr);
    EXPECT_EQ(style->GetBaseIdleController(), nullptr);
    Set(PropertyKeys::StyleIdlesOn, true);
    Ptr<PlaybackController> base(style->GetBaseIdleController());
    ASSERT_TRUE(base);
    EXPECT_EQ(base->mPriority, -999);
    EXPECT_FLOAT_EQ(base->mFadeDuration, 0.5f);
    EXPECT_TRUE(base->mFlags.Test(PlaybackController::eController_Looping));
    // While held, starting again does nothing.
    style->StartBaseIdle();
    EXPECT_EQ(style->GetBaseIdleController(), base.Get());
    Frames(60, 0.01f);
    Prefs().SetKeyValue(PropertyKeys::StyleBaseIdleTransitionTime, 0.25f);
    Set(PropertyKeys::StyleIdlesOn, false);
    EXPECT_EQ(style->GetBaseIdleController(), nullptr);
    EXPECT_TRUE(base->mFlags.Test(PlaybackController::eController_FadingOut));
    EXPECT_FLOAT_EQ(base->mFadeDuration, 0.25f);
}

TEST_F(StyleModuleTest, AChoresStyleValueDrivesTheSlotAndItsReleaseResetsTheKeys)
{
    SetStyleIdleSlotEnabled(false, -1);
    Style* style = SetUpStyle();
    ASSERT_NE(style, nullptr);
    Set(PropertyKeys::StyleGuide, String("Before"));
    EXPECT_TRUE(style->GetGuideName(1).empty()); // not persistent: no guide callback yet

    auto driver = std::make_unique<Animation>();
    for (const char* key : {"Style Idle", "Style Guide"})
    {
        auto* track = new KeyframedValue<String>();
        track->mName = Symbol(key);
        track->SetMixFlags(AnimationManager::kPropertyValueKind);
        track->mFlags.Set(eAnimValue_StyleValue);
        // The guide first; the idle a moment later, once the slot knows its guide.
        const bool idle = key[6] == 'I';
        track->AddSample(0.0f, String(idle ? " " : "Calm"), eTangentStepped);
        if (idle)
            track->AddSample(0.05f, String(mIdles[1].c_str()), eTangentStepped);
        driver->mValues.Push(Ptr<AnimationValueInterfaceBase>(track));
    }
    driver->mLength = 10.0f;
    Ptr<PlaybackController> chore(PlaybackController::New());
    chore->SetLength(10.0f);
    AnimationManager::GetOrCreate(mAgent)->ApplyAnimation(chore, driver.get(), AnimationManager::eApply_All,
                                                          Handle<TransitionMap>());
    chore->Play();
    EXPECT_EQ(style->GetIdleController(1), chore.Get());
    EXPECT_EQ(style->GetGuideController(1), chore.Get());
    const bool* on = Props().GetKeyValue<bool>(PropertyKeys::StyleIdlesOn);
    ASSERT_NE(on, nullptr);
    EXPECT_TRUE(*on);
    Frames(10, 0.01f);
    EXPECT_EQ(style->GetGuideName(1), String("Calm"));
    PlaybackController* idle = style->GetIdleManager().GetIdleController(PropertyKeys::StyleGuide);
    ASSERT_NE(idle, nullptr);
    EXPECT_EQ(idle->mName, Symbol(mIdles[1].c_str()));

    // A second chore's value for an owned key is refused.
    Ptr<PlaybackController> other(PlaybackController::New());
    {
        ConsoleCapture console;
        EXPECT_FALSE(style->AddAnimationValue(other.Get(), driver->mValues[0].Get()));
        EXPECT_EQ(console.Lines().size(), 1u);
    }

    chore->Stop();
    chore->Kill();
    EXPECT_EQ(style->GetIdleController(1), nullptr);
    EXPECT_EQ(style->GetGuideController(1), nullptr);
    EXPECT_FALSE(*Props().GetKeyValue<bool>(PropertyKeys::StyleIdlesOn));
    EXPECT_EQ(*IdleKey(), String(" "));
    EXPECT_TRUE(Props().GetKeyValue<String>(PropertyKeys::StyleGuide)->empty());
    PlaybackController::KillAll();
    PlaybackController::FlushDeleted();
}

TEST_F(StyleModuleTest, ScriptsSettingTheGuideTheSwitchAndTheIdlePlayTheNamedIdle)
{
    Style* style = SetUpStyle();
    ASSERT_NE(style, nullptr);
    BootScripting(false, false);
    const std::string chunk = "AgentSetProperty('Idler', 'Style Guide', 'Calm') "
                              "AgentSetProperty('Idler', 'Style Idles On', true) "
                              "AgentSetProperty('Idler', 'Style Idle', '" +
                              mIdles[2] + "')";
    ScriptManager::ExecuteForResults(chunk.c_str());
    Frames(1, 0.01f);
    ShutdownScripting();
    PlaybackController* idle = style->GetIdleManager().GetIdleController(PropertyKeys::StyleGuide);
    ASSERT_NE(idle, nullptr);
    EXPECT_EQ(idle->mName, Symbol(mIdles[2].c_str()));
    EXPECT_EQ(idle->mPriority, -600);
}

TEST_F(StyleModuleTest, ManualControlKeepsTheSwitchWhereTheScriptsPutIt)
{
    Style* style = SetUpStyle();
    ASSERT_NE(style, nullptr);
    SetStyleManualControl(true);
    SetStyleIdlesOnKey(&Props(), true);
    EXPECT_FALSE(*Props().GetKeyValue<bool>(PropertyKeys::StyleIdlesOn));
    SetStyleManualControl(false);
    SetStyleIdlesOnKey(&Props(), true);
    EXPECT_TRUE(*Props().GetKeyValue<bool>(PropertyKeys::StyleIdlesOn));
}

TEST_F(StyleModuleTest, DestroyingTheStyleUnhooksItsCallbacksAndDropsTheIdlePropsKeys)
{
    Style* style = SetUpStyle();
    ASSERT_NE(style, nullptr);
    Props().SetKeyValue(PropertyKeys::StyleIdleProps1, PropertySet());
    const int32_t hooked = Props().GetKeyCallbackRecordCount();
    EXPECT_GT(hooked, 0);
    mAgent->GetNode()->RemoveObjData<Style>(Symbol());
    EXPECT_EQ(Props().GetKeyCallbackRecordCount(), 0);
    EXPECT_FALSE(Props().ExistKey(PropertyKeys::StyleIdleProps1, false));
}
} // namespace
