// The style idle module's switches: which system plays, manual control, persistent slots, and the
// "Style Idles On" writer that manual control silences.

#include <gtest/gtest.h>

#include "chore/StyleSwitches.h"
#include "language/LanguageTestSupport.h"
#include "properties/PropertySet.h"

namespace
{
Handle<PropertySet> StyleSwitchPrefs()
{
    static Handle<PropertySet> sPrefs = MakeCachedPropertySet("style_switch_test_prefs.prop");
    return sPrefs;
}

Handle<PropertySet> NoStyleSwitchPrefs()
{
    return Handle<PropertySet>();
}

class StyleSwitchesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetStyleManualControl(false);
        SetStyleIdleSlotEnabled(false, -1);
        SetUseNewStyleIdles(false);
        StyleSwitchPrefs().GetObject()->ClearKeys(false);
        SetGlobalPrefsGetter(&StyleSwitchPrefs);
    }
    void TearDown() override
    {
        SetStyleManualControl(false);
        SetStyleIdleSlotEnabled(false, -1);
        SetUseNewStyleIdles(false);
        SetGlobalPrefsGetter(nullptr);
    }
    static std::vector<bool> Persistent()
    {
        std::vector<bool> slots;
        for (int32_t slot = 1; slot <= kStyleIdleSlots; ++slot)
            slots.push_back(IsStyleSlotPersistent(slot));
        return slots;
    }
};

TEST_F(StyleSwitchesTest, SlotIndicesSetOneSlotAllFiveOrNothing)
{
    struct Case
    {
        int32_t index;
        std::vector<bool> expected;
    };
    const Case cases[] = {
        {0, {true, false, false, false, false}},  {4, {false, false, false, false, true}},
        {5, {false, false, false, false, false}}, {-1, {true, true, true, true, true}},
        {9, {false, false, false, false, false}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.index);
        SetStyleIdleSlotEnabled(false, -1);
        SetStyleIdleSlotEnabled(true, c.index);
        EXPECT_EQ(Persistent(), c.expected);
    }
    EXPECT_FALSE(IsStyleSlotPersistent(0));
    EXPECT_FALSE(IsStyleSlotPersistent(6));
}

TEST_F(StyleSwitchesTest, ManualControlMakesEverySlotPersistentAndSilencesTheStyleIdlesOnWriter)
{
    PropertySet agent;
    SetStyleIdlesOnKey(&agent, true);
    ASSERT_NE(agent.GetKeyValue<bool>(Symbol("Style Idles On")), nullptr);
    EXPECT_TRUE(*agent.GetKeyValue<bool>(Symbol("Style Idles On")));

    SetStyleManualControl(true);
    EXPECT_EQ(Persistent(), std::vector<bool>(5, true));
    SetStyleIdlesOnKey(&agent, false);
    EXPECT_TRUE(*agent.GetKeyValue<bool>(Symbol("Style Idles On")));

    // Switching it off leaves the slots as they are.
    SetStyleManualControl(false);
    EXPECT_EQ(Persistent(), std::vector<bool>(5, true));
    SetStyleIdlesOnKey(&agent, false);
    EXPECT_FALSE(*agent.GetKeyValue<bool>(Symbol("Style Idles On")));
}

TEST_F(StyleSwitchesTest, TheSystemIsCopiedAtStartAndKeptApartFromTheLivePreference)
{
    PropertySet& prefs = *StyleSwitchPrefs().GetObject();
    // No key, a key of another type, no preferences: the switch stays as it was.
    ReadUseNewStyleIdles();
    EXPECT_FALSE(UseNewStyleIdles());
    prefs.SetKeyValue(Symbol("Use New Style Idles"), int32_t(1));
    ReadUseNewStyleIdles();
    EXPECT_FALSE(UseNewStyleIdles());
    prefs.SetKeyValue(Symbol("Use New Style Idles"), true);
    ReadUseNewStyleIdles();
    EXPECT_TRUE(UseNewStyleIdles());
    // A later change of the preference is not copied until the next read.
    prefs.SetKeyValue(Symbol("Use New Style Idles"), false);
    EXPECT_TRUE(UseNewStyleIdles());
    SetGlobalPrefsGetter(&NoStyleSwitchPrefs);
    ReadUseNewStyleIdles();
    EXPECT_TRUE(UseNewStyleIdles());
}
} // namespace
