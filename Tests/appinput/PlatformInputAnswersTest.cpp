// What the PC platform answers about input comes from the devices: the pad that is connected, its
// button layout, and the key state of the window system.

#include "InputMapperTestSupport.h"

#include "app/Platform_PC.h"
#include "app/input/Gamepads.h"
#include "app/input/InputCodes.h"
#include "window/Gamepad.h"
#include "window/HeadlessWindowSystem.h"

#include <cstring>

namespace
{

// One attached device of a chosen name and type (SDL's virtual pads are always of the game-pad
// type, which never takes the Logitech layout); it is never opened, so never polled.
class ListedPadSource : public GamepadSource
{
public:
    ListedPadSource(const char* productName, uint32_t deviceType) : mName(productName), mType(deviceType) {}
    bool Initialize() override { return true; }
    void Shutdown() override {}
    int32_t GetDeviceCount() override { return 1; }
    bool Identify(int32_t, GamepadIdentity& out) override
    {
        out = GamepadIdentity();
        std::strncpy(out.productName, mName, sizeof(out.productName) - 1);
        out.deviceType = mType;
        return true;
    }
    bool Open(int32_t) override { return false; }
    bool Poll() override { return false; }
    bool Acquire() override { return false; }
    bool GetState(JoystickState&) override { return false; }

private:
    const char* mName;
    uint32_t mType;
};

class PlatformInputAnswers : public inputtest::InputMapperFixture
{
protected:
    void TearDown() override
    {
        Gamepads::Shutdown();
        for (uint32_t key : {68u, 1u})
            GetHeadlessWindowSystem().SetKeyDown(key, false);
        InputMapperFixture::TearDown();
    }

    Platform_PC mPlatform;
};

TEST_F(PlatformInputAnswers, PadPresenceAndTheExtraButtonsFollowTheConnectedPad)
{
    const struct
    {
        const char* pad; // null: none connected
        uint32_t deviceType;
        bool hasJoystick;
        bool button8;
    } cases[] = {
        {nullptr, 0, false, false},
        {"Virtual Test Pad", 0x15, true, false},
        {"Logitech Dual Action", 0x14, true, true},
    };
    for (const auto& c : cases)
    {
        const char* what = c.pad != nullptr ? c.pad : "no pad";
        ListedPadSource source(c.pad, c.deviceType);
        if (c.pad != nullptr)
        {
            ASSERT_TRUE(Gamepads::Initialize(source)) << what;
        }
        EXPECT_EQ(mPlatform.HasJoystick(), c.hasJoystick) << what;
        EXPECT_EQ(mPlatform.SupportsInputEvent(InputCode::kButton8), c.button8) << what;
        EXPECT_EQ(mPlatform.SupportsInputEvent(InputCode::kButton9), c.button8) << what;
        EXPECT_TRUE(mPlatform.SupportsInputEvent(519)) << what;
        Gamepads::Shutdown();
    }
}

TEST_F(PlatformInputAnswers, VirtualKeyStateOfTheKeyBehindTheCode)
{
    HeadlessWindowSystem& window = GetHeadlessWindowSystem();
    EXPECT_FALSE(mPlatform.IsVirtualKeyPressed('D'));
    window.SetKeyDown('D', true);
    EXPECT_TRUE(mPlatform.IsVirtualKeyPressed('D'));
    // The left click stands for the left mouse button's key; a mouse move has no key.
    window.SetKeyDown(1, true);
    EXPECT_TRUE(mPlatform.IsVirtualKeyPressed(MapVirtualKeyToInputCode(1)));
    EXPECT_FALSE(mPlatform.IsVirtualKeyPressed(InputCode::kMouseMove));
    window.SetKeyDown('D', false);
    EXPECT_FALSE(mPlatform.IsVirtualKeyPressed('D'));
}

} // namespace
