#pragma once

// The rest of the dialog text operations beside the annotation spans of TextAnnotations.h: removing
// spans or ranges from a copy, stripping only remarks or only acting commands, the speaker prefix
// before a colon, integer annotations ("{id:12}"), and the dialog tools' database switch. Lines,
// the dialog graphs and the legacy dialogs share them; none keeps state and none fails.

#include <cstdint>

#include "core/object/Ptr.h"
#include "language/TextAnnotations.h"

class ResourceConcreteLocation;

// A copy of the text without the given spans, in ascending order; a span that starts inside one
// removed before it is left out.
String RemoveTextRanges(const String& text, const DCArray<Range>& ranges);
// A copy of the text without its spans, delimiters included (no space handling). A missing or
// empty delimiter leaves the copy unchanged.
String RemoveDelimitedText(const String& text, const char* open, const char* close);

// One of StripTextAnnotations' two removals, "[...]" or "{...}", with its space handling, then the
// trim.
String& StripBracketAnnotations(String& text);
String& StripBraceAnnotations(String& text);

// prefix + ":" + text.
String JoinSpeakerPrefix(const String& prefix, const String& text);
// Splits at the first ":": the trimmed part before it (when the colon is not first) and the
// trimmed part after it (when the colon is not last). Both outputs are emptied first; true only
// when both parts were there.
bool SplitSpeakerPrefix(const String& in, String& prefix, String& text);

// The value of the annotation "key:value" of the text between the delimiters (key compared
// ignoring ASCII case), read as a decimal integer from its start ("12abc" gives 12). -1 when the
// key is empty, a delimiter is missing or empty, no annotation has the key, the key appears twice,
// or the value is no number or outside 32 bits; the last three are reported under "Dialog System"
// with the whole text.
int32_t FindAnnotationValue(const String& text, const String& key, const char* open, const char* close);

// The names the dialog graphs give these operations.
inline void ExtractDelimitedStrings(const String& text, DCArray<String>& out, const char* open, const char* close)
{
    ExtractDelimitedText(text, out, open, close);
}
inline String StripDelimitedText(const String& text, const char* open, const char* close)
{
    return RemoveDelimitedText(text, open, close);
}

// A bool of the global preferences (searched through their parents); the fallback when they are
// not loaded or the key is missing or of another type. The dialog tools' switches are read here.
bool DialogPrefBool(const char* pKey, bool fallback);
// "SQL Use Only Local Database" of the engine preferences, through their parents; false without
// preferences or when the key is absent or no bool.
bool UseOnlyLocalDialogDatabase();
// Whether a dialog tool is connected: the engine never connects one.
inline bool IsDialogToolMode()
{
    return false;
}
// Writes "tool_sql.prop" holding "SQL Use Only Local Database" = true into the location (merged
// into a file already there). False when nothing could be written.
bool WriteToolSqlProps(const Ptr<ResourceConcreteLocation>& location);
