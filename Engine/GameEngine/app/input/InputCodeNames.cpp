#include "app/input/InputCodes.h"

#include "app/input/PlatformInputMapper.h"
#include "containers/DCArray.h"

#include <algorithm>
#include <iterator>

namespace
{

struct InputCodeName
{
    int32_t code;
    const char* name;
};

// Both tables are in code order, so a name is a binary search away.
constexpr InputCodeName kEngineInputCodeNames[] = {
    {0, "None"},
    {8, "Backspace"},
    {9, "Tab"},
    {12, "Clear"},
    {13, "Return"},
    {16, "Shift"},
    {17, "Control"},
    {18, "Alt"},
    {19, "Pause"},
    {20, "Caps Lock"},
    {27, "Escape"},
    {32, "Space Bar"},
    {33, "Page Up"},
    {34, "Page Down"},
    {35, "End"},
    {36, "Home"},
    {37, "Left"},
    {38, "Up"},
    {39, "Right"},
    {40, "Down"},
    {42, "Print Screen"},
    {44, "Snapshot"},
    {45, "Insert"},
    {46, "Delete"},
    {47, "Delp"},
    {48, "0"},
    {49, "1"},
    {50, "2"},
    {51, "3"},
    {52, "4"},
    {53, "5"},
    {54, "6"},
    {55, "7"},
    {56, "8"},
    {57, "9"},
    {65, "A"},
    {66, "B"},
    {67, "C"},
    {68, "D"},
    {69, "E"},
    {70, "F"},
    {71, "G"},
    {72, "H"},
    {73, "I"},
    {74, "J"},
    {75, "K"},
    {76, "L"},
    {77, "M"},
    {78, "N"},
    {79, "O"},
    {80, "P"},
    {81, "Q"},
    {82, "R"},
    {83, "S"},
    {84, "T"},
    {85, "U"},
    {86, "V"},
    {87, "W"},
    {88, "X"},
    {89, "Y"},
    {90, "Z"},
    {91, "Left Windows"},
    {92, "Right Windows"},
    {93, "Application"},
    {96, "NumberPad 0"},
    {97, "NumberPad 1"},
    {98, "NumberPad 2"},
    {99, "NumberPad 3"},
    {100, "NumberPad 4"},
    {101, "NumberPad 5"},
    {102, "NumberPad 6"},
    {103, "NumberPad 7"},
    {104, "NumberPad 8"},
    {105, "NumberPad 9"},
    {106, "NumberPad *"},
    {107, "NumberPad +"},
    {109, "NumberPad -"},
    {110, "NumberPad ."},
    {111, "NumberPad /"},
    {112, "F1"},
    {113, "F2"},
    {114, "F3"},
    {115, "F4"},
    {116, "F5"},
    {117, "F6"},
    {118, "F7"},
    {119, "F8"},
    {120, "F9"},
    {121, "F10"},
    {122, "F11"},
    {123, "F12"},
    {144, "Num Lock"},
    {145, "Scroll Lock"},
    {146, "Android Back"},
    {160, "Left Shift"},
    {161, "Right Shift"},
    {162, "Left Control"},
    {163, "Right Control"},
    {164, "Left Menu"},
    {165, "Right Menu"},
    {186, "Colon"},
    {187, "Equals"},
    {188, "Comma"},
    {189, "Minus"},
    {190, "Period"},
    {191, "Slash"},
    {192, "Tilde"},
    {219, "Left Bracket"},
    {220, "Backslash"},
    {221, "Right Bracket"},
    {222, "Quote"},
    {256, "Enter"},
    {512, "Button 0"},
    {513, "Button 1"},
    {514, "Button 2"},
    {515, "Button 3"},
    {516, "Button 4"},
    {517, "Button 5"},
    {518, "Button 6"},
    {519, "Button 7"},
    {520, "Button 8"},
    {521, "Button 9"},
    {522, "Button 10"},
    {523, "Button 11"},
    {524, "D-Pad Up"},
    {525, "D-Pad Down"},
    {526, "D-Pad Right"},
    {527, "D-Pad Left"},
    {768, "Abstract Confirm"},
    {769, "Abstract Cancel"},
    {770, "Mouse Middle Button"},
    {771, "Mouse X Button"},
    {772, "Mouse Double Left Button"},
    {784, "Mouse Move"},
    {800, "Mouse Rollover"},
    {801, "Mouse Wheel Up"},
    {802, "Mouse Wheel Down"},
    {816, "Mouse Left Button"},
    {817, "Mouse Right Button"},
    {1024, "Left stick move"},
    {1025, "Right stick move"},
    {1026, "Trigger move"},
    {1280, "Gesture 2-Touch Single Tap"},
    {1281, "Gesture 2-Touch Double Tap"},
    {1296, "Gesture 1-Touch Swipe Left"},
    {1297, "Gesture 1-Touch Swipe Up"},
    {1298, "Gesture 1-Touch Swipe Right"},
    {1299, "Gesture 1-Touch Swipe Down"},
    {1300, "Gesture 2-Touches Swipe Left"},
    {1301, "Gesture 2-Touches Swipe Up"},
    {1302, "Gesture 2-Touches Swipe Right"},
    {1303, "Gesture 2-Touches Swipe Down"},
    {1304, "2-Touches Down"},
    {1305, "3-Touches Down"},
};

constexpr InputCodeName kPlatformInputCodeNames[] = {
    {4224, "Left Click"},
    {4225, "Right Click"},
    {4352, "Xbox A"},
    {4353, "Xbox B"},
    {4354, "Xbox X"},
    {4355, "Xbox Y"},
    {4356, "Xbox L"},
    {4357, "Xbox R"},
    {4358, "Xbox Left Trigger"},
    {4359, "Xbox Right Trigger"},
    {4360, "Xbox Start"},
    {4361, "Xbox Back"},
    {4362, "Xbox Left Stick"},
    {4363, "Xbox Right Stick"},
    {4364, "Xbox Left"},
    {4365, "Xbox Right"},
    {4366, "Xbox Up"},
    {4367, "Xbox Down"},
    {4608, "WiiU A"},
    {4609, "WiiU B"},
    {4610, "WiiU X"},
    {4611, "WiiU Y"},
    {4612, "WiiU L"},
    {4613, "WiiU R"},
    {4614, "WiiU ZL"},
    {4615, "WiiU ZR"},
    {4616, "WiiU +"},
    {4617, "WiiU -"},
    {4618, "WiiU Left Stick"},
    {4619, "WiiU Right Stick"},
    {4620, "WiiU Left"},
    {4621, "WiiU Right"},
    {4622, "WiiU Up"},
    {4623, "WiiU Down"},
    {4864, "PS3 Square"},
    {4865, "PS3 Triangle"},
    {4866, "PS3 Circle"},
    {4867, "PS3 Cross"},
    {4868, "PS3 L1"},
    {4869, "PS3 L2"},
    {4870, "PS3 L3"},
    {4871, "PS3 R1"},
    {4872, "PS3 R2"},
    {4873, "PS3 R3"},
    {4874, "PS3 Start"},
    {4875, "PS3 Select"},
    {4876, "PS3 Left"},
    {4877, "PS3 Right"},
    {4878, "PS3 Up"},
    {4879, "PS3 Down"},
    {5120, "IPhone Double Tap"},
    {5376, "Vita Square"},
    {5377, "Vita Triangle"},
    {5378, "Vita Circle"},
    {5379, "Vita Cross"},
    {5380, "Vita L1"},
    {5381, "Vita L2"},
    {5383, "Vita R1"},
    {5384, "Vita R2"},
    {5386, "Vita Start"},
    {5387, "Vita Select"},
    {5388, "Vita Left"},
    {5389, "Vita Right"},
    {5390, "Vita Up"},
    {5391, "Vita Down"},
    {5632, "Apple Gamepad A"},
    {5633, "Apple Gamepad B"},
    {5634, "Apple Gamepad X"},
    {5635, "Apple Gamepad Y"},
    {5636, "Apple Gamepad L"},
    {5637, "Apple Gamepad R"},
    {5638, "Apple Gamepad Left"},
    {5639, "Apple Gamepad Right"},
    {5640, "Apple Gamepad Up"},
    {5641, "Apple Gamepad Down"},
    {5888, "PS4 Square"},
    {5889, "PS4 Triangle"},
    {5890, "PS4 Circle"},
    {5891, "PS4 Cross"},
    {5892, "PS4 L1"},
    {5893, "PS4 L2"},
    {5894, "PS4 L3"},
    {5895, "PS4 R1"},
    {5896, "PS4 R2"},
    {5897, "PS4 R3"},
    {5898, "PS4 Options"},
    {5899, "PS4 Touchpad Button"},
    {5900, "PS4 Left"},
    {5901, "PS4 Right"},
    {5902, "PS4 Up"},
    {5903, "PS4 Down"},
    {6144, "Xbox One A"},
    {6145, "Xbox One B"},
    {6146, "Xbox One X"},
    {6147, "Xbox One Y"},
    {6148, "Xbox One Left Shoulder"},
    {6149, "Xbox One Right Shoulder"},
    {6150, "Xbox One Left Trigger"},
    {6151, "Xbox One Right Trigger"},
    {6152, "Xbox One View"},
    {6153, "Xbox One Menu"},
    {6154, "Xbox One Left Stick"},
    {6155, "Xbox One Right Stick"},
    {6156, "Xbox One Left"},
    {6157, "Xbox One Right"},
    {6158, "Xbox One Up"},
    {6159, "Xbox One Down"},
};

template <size_t N>
const char* FindInputCodeNameIn(const InputCodeName (&table)[N], int32_t code)
{
    const InputCodeName* end = table + N;
    const InputCodeName* found =
        std::lower_bound(table, end, code, [](const InputCodeName& entry, int32_t key) { return entry.code < key; });
    return found != end && found->code == code ? found->name : nullptr;
}

} // namespace

const char* FindEngineInputCodeName(int32_t code)
{
    return FindInputCodeNameIn(kEngineInputCodeNames, code);
}

const char* FindPlatformInputCodeName(int32_t code)
{
    return FindInputCodeNameIn(kPlatformInputCodeNames, code);
}

String GetPlatformInputCodeName(int32_t code)
{
    const char* name = FindPlatformInputCodeName(code);
    return String(name != nullptr ? name : kUnknownInputCodeName);
}

String GetInputCodeName(int32_t code)
{
    const char* name = FindEngineInputCodeName(code);
    String text(name != nullptr ? name : kUnknownInputCodeName);
    const PlatformInputMapper* mapper = PlatformInputMapper::Get();
    if (mapper == nullptr)
        return text;
    DCArray<int32_t> platformCodes;
    mapper->GetPlatformCodesForInputCode(code, platformCodes);
    if (platformCodes.GetSize() == 0)
        return text;
    text += " (";
    for (int32_t i = 0; i < platformCodes.GetSize(); ++i)
    {
        if (i > 0)
            text += ", ";
        text += GetPlatformInputCodeName(platformCodes[i]);
    }
    text += ")";
    return text;
}
