#include "language/LineLength.h"

#include "chore/ActingCommand.h"
#include "containers/DCArray.h"
#include "language/TextAnnotations.h"
#include "properties/GlobalPrefs.h"
#include "properties/PropertySet.h"

namespace
{
constexpr float kDefaultTimedTextMinSeconds = 1.0f;
constexpr float kDefaultTimedTextSecondsPerLetter = 0.075f;

// A float preference, or the fallback when the preferences or the key are not there.
float TimedTextPreference(const char* key, float fallback)
{
    Handle<PropertySet> prefsHandle = GetGlobalPrefs();
    PropertySet* prefs = prefsHandle.GetObject();
    if (prefs == nullptr)
        return fallback;
    const float* value = prefs->GetKeyValue<float>(Symbol(key));
    return value != nullptr ? *value : fallback;
}
} // namespace

bool FindSilentLineLength(const String& text, const String& prefix, float& length)
{
    DCArray<String> pieces;
    ExtractDelimitedText(text, pieces, "{", "}");
    for (int32_t i = 0; i < pieces.GetSize(); ++i)
    {
        pieces[i].Trim();
        ActingCommand command;
        if (!ParseActingCommands(command, pieces[i], prefix) || command.mKind != ActingCommand::eKind_Silent)
            continue;
        float value = 0.0f;
        if (command.GetFloatParam(String("linelength"), value) && value > 0.0f)
            length = value;
        return true;
    }
    return false;
}

float EstimateLineLengthFromText(size_t bytes)
{
    const float minimum = TimedTextPreference("Timed Text Min Seconds", kDefaultTimedTextMinSeconds);
    const float perLetter = TimedTextPreference("Timed Text Seconds Per Letter", kDefaultTimedTextSecondsPerLetter);
    const float estimate = static_cast<float>(bytes) * perLetter;
    return estimate > minimum ? estimate : minimum;
}
