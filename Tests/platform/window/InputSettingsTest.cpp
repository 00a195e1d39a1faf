#include "window/HeadlessWindowSystem.h"
#include "window/InputSettings.h"

#include <gtest/gtest.h>

namespace
{

TEST(InputSettings, StoredUntilResetToTheirStartValues)
{
    EXPECT_TRUE(IsJoystickEnabled());
    SetJoystickEnabled(false);
    SetCursorLimits(0.0f, 270.0f, 1920.0f, 810.0f);
    EXPECT_FALSE(IsJoystickEnabled());
    const CursorLimits limits = GetCursorLimits();
    EXPECT_EQ(limits.minY, 270.0f);
    EXPECT_EQ(limits.maxX, 1920.0f);
    EXPECT_EQ(limits.maxY, 810.0f);
    ResetInputSettings();
    EXPECT_TRUE(IsJoystickEnabled());
    EXPECT_EQ(GetCursorLimits().maxX, CursorLimits().maxX);
    EXPECT_EQ(GetCursorLimits().maxY, CursorLimits().maxY);
}

TEST(InputSettings, DeveloperChordNeedsShiftCtrlAndDTogether)
{
    HeadlessWindowSystem& keys = GetHeadlessWindowSystem();
    const uint32_t chord[] = {0x10, 0x11, 'D'};
    EXPECT_FALSE(IsDeveloperKeyChordDown());
    // Any two of the three are not enough.
    for (uint32_t leftOut : chord)
    {
        for (uint32_t key : chord)
            keys.SetKeyDown(key, key != leftOut);
        EXPECT_FALSE(IsDeveloperKeyChordDown()) << leftOut;
    }
    for (uint32_t key : chord)
        keys.SetKeyDown(key, true);
    EXPECT_TRUE(IsDeveloperKeyChordDown());
    for (uint32_t key : chord)
        keys.SetKeyDown(key, false);
    EXPECT_FALSE(IsDeveloperKeyChordDown());
}

} // namespace
