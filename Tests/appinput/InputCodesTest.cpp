#include "app/input/InputCodes.h"
#include "app/input/PlatformInputMapper.h"

#include <gtest/gtest.h>

namespace
{

struct InputCodeNameCase
{
    int32_t code;
    const char* name;
};

class InputCodeNames : public ::testing::Test
{
protected:
    void SetUp() override { PlatformInputMapper::BuildPCMappings(); }
    void TearDown() override { PlatformInputMapper::Destroy(); }
};

TEST_F(InputCodeNames, EngineNamesCarryTheirPlatformControlsInTableOrder)
{
    const InputCodeNameCase cases[] = {
        {768, "Abstract Confirm (Left Click, Xbox A)"},
        {769, "Abstract Cancel (Right Click, Xbox B)"},
        {512, "Button 0 (Xbox A)"},
        {816, "Mouse Left Button (Left Click)"},
        {524, "D-Pad Up (Xbox Up)"},
        {527, "D-Pad Left (Xbox Left)"},
        {518, "Button 6 (Xbox Back)"},
        {519, "Button 7 (Xbox Start)"},
        {784, "Mouse Move"},
        {65, "A"},
        {0, "None"},
        {4224, " - UNKNOWN - "},
        {47, "Delp"},
        {166, " - UNKNOWN - "},
        {146, "Android Back"},
        {256, "Enter"},
        {1305, "3-Touches Down"},
        {-1, " - UNKNOWN - "},
    };
    for (const InputCodeNameCase& c : cases)
        EXPECT_STREQ(GetInputCodeName(c.code).c_str(), c.name) << c.code;
}

TEST_F(InputCodeNames, NoSuffixWithoutThePlatformMapper)
{
    PlatformInputMapper::Destroy();
    EXPECT_STREQ(GetInputCodeName(768).c_str(), "Abstract Confirm");
    EXPECT_STREQ(GetInputCodeName(512).c_str(), "Button 0");
}

TEST(PlatformInputCodeNames, NamesByFamilyAndGaps)
{
    const InputCodeNameCase cases[] = {
        {4224, "Left Click"},          {4225, "Right Click"},     {4352, "Xbox A"},
        {4367, "Xbox Down"},           {4618, "WiiU Left Stick"}, {4864, "PS3 Square"},
        {5120, "IPhone Double Tap"},   {5382, " - UNKNOWN - "},   {5383, "Vita R1"},
        {5385, " - UNKNOWN - "},       {5386, "Vita Start"},      {5641, "Apple Gamepad Down"},
        {5899, "PS4 Touchpad Button"}, {6159, "Xbox One Down"},   {4226, " - UNKNOWN - "},
        {768, " - UNKNOWN - "},
    };
    for (const InputCodeNameCase& c : cases)
        EXPECT_STREQ(GetPlatformInputCodeName(c.code).c_str(), c.name) << c.code;
}

// Every named code is counted once: the tables are the whole vocabulary.
TEST(PlatformInputCodeNames, TablesHoldEveryNamedCode)
{
    int engine = 0;
    for (int32_t code = -1; code < 8192; ++code)
        engine += FindEngineInputCodeName(code) != nullptr ? 1 : 0;
    int platform = 0;
    for (int32_t code = -1; code < 8192; ++code)
        platform += FindPlatformInputCodeName(code) != nullptr ? 1 : 0;
    EXPECT_EQ(engine, 154);
    EXPECT_EQ(platform, 107);
}

struct VirtualKeyCase
{
    uint32_t virtualKey;
    int32_t code;
};

TEST(VirtualKeys, ToInputCode)
{
    const VirtualKeyCase cases[] = {
        {223, 192}, {1, 4224}, {2, 4225}, {4, 770}, {146, 0}, {91, 91}, {166, 166},
        {183, 183}, {0, 0},    {3, 0},    {13, 13}, {41, 0},  {43, 0},  {108, 0},
        {184, 0},   {193, 0},  {218, 0},  {224, 0}, {255, 0}, {65, 65}, {0xFFFFFFFFu, 0},
    };
    for (const VirtualKeyCase& c : cases)
        EXPECT_EQ(MapVirtualKeyToInputCode(c.virtualKey), c.code) << c.virtualKey;
}

TEST(VirtualKeys, FromInputCode)
{
    const VirtualKeyCase cases[] = {
        {0, 91},  {192, 192}, {0, 92},  {0, 93},  {1, 4224}, {2, 4225}, {4, 770},
        {0, 223}, {13, 13},   {0, 146}, {0, 768}, {0, 3},    {0, -5},   {166, 166},
    };
    for (const VirtualKeyCase& c : cases)
        EXPECT_EQ(MapInputCodeToVirtualKey(c.code), c.virtualKey) << c.code;
}

// Every key that maps to itself maps back, except the Windows and application keys.
TEST(VirtualKeys, RoundTripOfKeyboardCodes)
{
    for (uint32_t key = 5; key < 256; ++key)
    {
        const int32_t code = MapVirtualKeyToInputCode(key);
        if (code == 0 || key == 223)
            continue;
        const uint32_t back = MapInputCodeToVirtualKey(code);
        if (key >= 91 && key <= 93)
            EXPECT_EQ(back, 0u) << key;
        else
            EXPECT_EQ(back, key) << key;
    }
}

} // namespace
