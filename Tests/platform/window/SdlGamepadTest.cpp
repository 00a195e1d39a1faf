// The SDL game-controller source over virtual SDL controllers: identity, the record's axes, the
// shared trigger axis, buttons in the record's order, the d-pad as a hat, and injected failures.

#include "window/Gamepad.h"
#include "window/VirtualGamepad.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace
{

class SdlGamepadTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        ASSERT_TRUE(GetSdlGamepadSource().Initialize());
        ASSERT_TRUE(mPad.Attach("Virtual Test Pad"));
    }
    void TearDown() override
    {
        InjectGamepadPollFailures(0);
        InjectGamepadReadFailures(0);
        mPad.Detach();
        GetSdlGamepadSource().Shutdown();
    }

    JoystickState Read()
    {
        JoystickState state;
        EXPECT_TRUE(GetSdlGamepadSource().Poll());
        EXPECT_TRUE(GetSdlGamepadSource().GetState(state));
        return state;
    }

    VirtualGamepad mPad;
};

TEST_F(SdlGamepadTest, IdentifiesTheVirtualPadAsAGamePad)
{
    GamepadSource& source = GetSdlGamepadSource();
    // A started source finds its virtual pads whether or not the machine has device nodes.
    EXPECT_TRUE(source.MayHaveDevices());
    ASSERT_GE(source.GetDeviceCount(), 1);
    GamepadIdentity identity;
    ASSERT_TRUE(source.Identify(mPad.GetDeviceIndex(), identity));
    EXPECT_STREQ(identity.productName, "Virtual Test Pad");
    EXPECT_EQ(identity.deviceType, kDeviceTypeGamepad);
    EXPECT_FALSE(source.Identify(source.GetDeviceCount(), identity));
}

TEST_F(SdlGamepadTest, StateFromAxesButtonsAndDPad)
{
    ASSERT_TRUE(GetSdlGamepadSource().Open(mPad.GetDeviceIndex()));
    JoystickState rest = Read();
    EXPECT_EQ(rest.lX, 32768);
    EXPECT_EQ(rest.lZ, 32767);
    EXPECT_EQ(rest.rgdwPOV[0], kHatCentred);
    EXPECT_EQ(rest.rgbButtons[0], 0);

    mPad.SetAxis(VirtualGamepad::eAxis_LeftX, 32767);
    mPad.SetAxis(VirtualGamepad::eAxis_LeftY, -32768);
    mPad.SetAxis(VirtualGamepad::eAxis_TriggerRight, 32767);
    mPad.SetButton(VirtualGamepad::eButton_A, true);
    mPad.SetButton(VirtualGamepad::eButton_Back, true);
    mPad.SetButton(VirtualGamepad::eButton_DPadUp, true);
    mPad.SetButton(VirtualGamepad::eButton_DPadRight, true);
    const JoystickState moved = Read();
    EXPECT_EQ(moved.lX, 65535);
    EXPECT_EQ(moved.lY, 0);
    EXPECT_EQ(moved.lZ, 0);
    EXPECT_EQ(moved.rgbButtons[0], 0x80);
    EXPECT_EQ(moved.rgbButtons[6], 0x80);
    EXPECT_EQ(moved.rgbButtons[7], 0);
    EXPECT_EQ(moved.rgdwPOV[0], 4500u);
}

TEST_F(SdlGamepadTest, InjectedFailures)
{
    ASSERT_TRUE(GetSdlGamepadSource().Open(mPad.GetDeviceIndex()));
    InjectGamepadPollFailures(1);
    EXPECT_FALSE(GetSdlGamepadSource().Poll());
    EXPECT_TRUE(GetSdlGamepadSource().Poll());
    InjectGamepadReadFailures(1);
    JoystickState state;
    EXPECT_FALSE(GetSdlGamepadSource().GetState(state));
    EXPECT_TRUE(GetSdlGamepadSource().GetState(state));
}

} // namespace
