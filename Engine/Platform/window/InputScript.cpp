#include "window/InputScript.h"

#include <algorithm>
#include <charconv>

namespace
{

struct NamedWindowMessage
{
    std::string_view name;
    uint32_t message;
};

constexpr NamedWindowMessage kNamedWindowMessages[] = {
    {"WM_CREATE", WindowMessageId::kCreate},
    {"WM_DESTROY", WindowMessageId::kDestroy},
    {"WM_MOVE", WindowMessageId::kMove},
    {"WM_SIZE", WindowMessageId::kSize},
    {"WM_ACTIVATE", WindowMessageId::kActivate},
    {"WM_CLOSE", WindowMessageId::kClose},
    {"WM_ACTIVATEAPP", WindowMessageId::kActivateApp},
    {"WM_SETCURSOR", WindowMessageId::kSetCursor},
    {"WM_INPUT", WindowMessageId::kInput},
    {"WM_KEYDOWN", WindowMessageId::kKeyDown},
    {"WM_KEYUP", WindowMessageId::kKeyUp},
    {"WM_SYSKEYDOWN", WindowMessageId::kSysKeyDown},
    {"WM_MOUSEMOVE", WindowMessageId::kMouseMove},
    {"WM_LBUTTONDOWN", WindowMessageId::kLButtonDown},
    {"WM_LBUTTONUP", WindowMessageId::kLButtonUp},
    {"WM_LBUTTONDBLCLK", WindowMessageId::kLButtonDblClk},
    {"WM_RBUTTONDOWN", WindowMessageId::kRButtonDown},
    {"WM_RBUTTONUP", WindowMessageId::kRButtonUp},
    {"WM_MBUTTONDOWN", WindowMessageId::kMButtonDown},
    {"WM_MBUTTONUP", WindowMessageId::kMButtonUp},
    {"WM_MOUSEWHEEL", WindowMessageId::kMouseWheel},
    {"WM_POWERBROADCAST", WindowMessageId::kPowerBroadcast},
    {"WM_EXITSIZEMOVE", WindowMessageId::kExitSizeMove},
    {"WM_MOUSELEAVE", WindowMessageId::kMouseLeave},
};

// The next blank-separated word of the line, or empty at its end.
std::string_view NextInputScriptWord(std::string_view& line)
{
    const size_t start = line.find_first_not_of(" \t\r");
    if (start == std::string_view::npos)
    {
        line = {};
        return {};
    }
    line.remove_prefix(start);
    const size_t end = std::min(line.find_first_of(" \t\r"), line.size());
    const std::string_view word = line.substr(0, end);
    line.remove_prefix(end);
    return word;
}

template <class T>
bool ParseInputScriptNumber(std::string_view word, T& value)
{
    if (word.empty())
        return false;
    bool negative = false;
    if constexpr (std::is_signed_v<T>)
        if (word.front() == '-')
        {
            negative = true;
            word.remove_prefix(1);
        }
    int base = 10;
    if (word.size() > 2 && word[0] == '0' && (word[1] == 'x' || word[1] == 'X'))
    {
        base = 16;
        word.remove_prefix(2);
    }
    std::make_unsigned_t<T> magnitude = 0;
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), magnitude, base);
    if (error != std::errc() || end != word.data() + word.size())
        return false;
    value = negative ? static_cast<T>(0 - magnitude) : static_cast<T>(magnitude);
    return true;
}

bool ParseInputScriptLParam(std::string_view word, int64_t& lParam)
{
    const size_t comma = word.find(',');
    if (comma == std::string_view::npos)
        return ParseInputScriptNumber(word, lParam);
    int32_t x = 0;
    int32_t y = 0;
    if (!ParseInputScriptNumber(word.substr(0, comma), x) || !ParseInputScriptNumber(word.substr(comma + 1), y))
        return false;
    if (x < INT16_MIN || x > INT16_MAX || y < INT16_MIN || y > INT16_MAX)
        return false;
    lParam = PackClientPosition(x, y);
    return true;
}

bool ParseInputScriptLine(std::string_view line, InputScriptRecord& record)
{
    const std::string_view frame = NextInputScriptWord(line);
    const std::string_view message = NextInputScriptWord(line);
    const std::string_view wParam = NextInputScriptWord(line);
    const std::string_view lParam = NextInputScriptWord(line);
    if (!NextInputScriptWord(line).empty() || lParam.empty())
        return false;
    if (!ParseInputScriptNumber(frame, record.frame) || record.frame < 0)
        return false;
    record.message.message = FindWindowMessageByName(message);
    if (record.message.message == 0 && !ParseInputScriptNumber(message, record.message.message))
        return false;
    return ParseInputScriptNumber(wParam, record.message.wParam) &&
           ParseInputScriptLParam(lParam, record.message.lParam);
}

} // namespace

uint32_t FindWindowMessageByName(std::string_view name)
{
    for (const NamedWindowMessage& named : kNamedWindowMessages)
        if (named.name == name)
            return named.message;
    return 0;
}

InputScriptParse ParseInputScript(std::string_view text)
{
    InputScriptParse parse;
    int32_t lineNumber = 0;
    while (!text.empty())
    {
        const size_t end = std::min(text.find('\n'), text.size());
        std::string_view line = text.substr(0, end);
        text.remove_prefix(std::min(end + 1, text.size()));
        ++lineNumber;
        const size_t first = line.find_first_not_of(" \t\r");
        if (first == std::string_view::npos || line[first] == '#')
            continue;
        InputScriptRecord record;
        if (ParseInputScriptLine(line, record))
            parse.records.push_back(record);
        else
            parse.refusedLines.push_back(lineNumber);
    }
    std::stable_sort(parse.records.begin(), parse.records.end(),
                     [](const InputScriptRecord& a, const InputScriptRecord& b) { return a.frame < b.frame; });
    return parse;
}
