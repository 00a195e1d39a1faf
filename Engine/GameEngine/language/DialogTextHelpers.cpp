#include "language/DialogTextHelpers.h"

#include <cerrno>
#include <cstdlib>

#include "address/ResourceConcreteLocation.h"
#include "chore/StyleIdlePrefs.h"
#include "core/diag/Diagnostics.h"
#include "language/DialogDatabaseKeys.h"
#include "properties/PropertyFileIO.h"
#include "properties/PropertySet.h"

namespace
{
void ReportBadAnnotation(const String& text)
{
    EngineLog(LogLevel::Ordinary, "Dialog System", "%s\n", text.c_str());
}

// The trimmed value as a decimal int32 read from its start; false for no digits where the value is
// not exactly "0", or for a number outside 32 bits.
bool ReadAnnotationInteger(String value, int32_t& out)
{
    value.Trim();
    errno = 0;
    char* end = nullptr;
    const long read = std::strtol(value.c_str(), &end, 10);
    if (errno == ERANGE || read < INT32_MIN || read > INT32_MAX)
        return false;
    if (read == 0 && value != "0")
        return false;
    out = static_cast<int32_t>(read);
    return true;
}
} // namespace

String RemoveTextRanges(const String& text, const DCArray<Range>& ranges)
{
    String copy = text;
    size_t erased = 0;
    // Spans found with a closing delimiter longer than one character may overlap the next one; a
    // range that starts inside one already removed is left out.
    size_t nextFree = 0;
    for (int32_t i = 0; i < ranges.GetSize(); ++i)
    {
        const Range& range = ranges[i];
        if (range.min < 0 || range.max < range.min || static_cast<size_t>(range.min) < nextFree)
            continue;
        const size_t count = static_cast<size_t>(range.max - range.min) + 1;
        copy.erase(static_cast<size_t>(range.min) - erased, count);
        erased += count;
        nextFree = static_cast<size_t>(range.max) + 1;
    }
    return copy;
}

String RemoveDelimitedText(const String& text, const char* open, const char* close)
{
    DCArray<Range> ranges;
    FindDelimitedRanges(text, ranges, open, close);
    return RemoveTextRanges(text, ranges);
}

String& StripBracketAnnotations(String& text)
{
    text.RemoveDelimited("[", "]", true);
    return text.Trim();
}

String& StripBraceAnnotations(String& text)
{
    text.RemoveDelimited("{", "}", true);
    return text.Trim();
}

String JoinSpeakerPrefix(const String& prefix, const String& text)
{
    return prefix + ":" + text;
}

bool SplitSpeakerPrefix(const String& in, String& prefix, String& text)
{
    prefix.clear();
    text.clear();
    const size_t colon = in.find(':');
    if (colon == String::npos)
        return false;
    if (colon > 0)
        prefix = in.substr(0, colon).Trim();
    if (colon + 1 < in.length())
        text = in.substr(colon + 1).Trim();
    return colon > 0 && colon + 1 < in.length();
}

int32_t FindAnnotationValue(const String& text, const String& key, const char* open, const char* close)
{
    if (key.empty() || open == nullptr || close == nullptr || *open == '\0' || *close == '\0')
        return -1;
    DCArray<String> annotations;
    ExtractDelimitedText(text, annotations, open, close);
    bool found = false;
    int32_t result = -1;
    for (int32_t i = 0; i < annotations.GetSize(); ++i)
    {
        String name;
        String value;
        SplitSpeakerPrefix(annotations[i], name, value);
        if (!name.EqualsNoCase(key))
            continue;
        if (found || !ReadAnnotationInteger(value, result))
        {
            ReportBadAnnotation(text);
            return -1;
        }
        found = true;
    }
    return found ? result : -1;
}

bool DialogPrefBool(const char* pKey, bool fallback)
{
    return StyleIdlePrefBool(Symbol(pKey), fallback);
}

bool UseOnlyLocalDialogDatabase()
{
    return DialogPrefBool(DialogKeys::kSqlUseOnlyLocalDatabase, false);
}

bool WriteToolSqlProps(const Ptr<ResourceConcreteLocation>& location)
{
    if (!location)
        return false;
    PropertySet set;
    set.SetKeyValue(Symbol(DialogKeys::kSqlUseOnlyLocalDatabase), true);
    return WritePropertySetToLocation(location, String(DialogKeys::kToolSqlProps), set);
}
