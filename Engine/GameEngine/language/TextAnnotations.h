#pragma once

// Dialog texts carry remarks for the actors between "[" and "]" and acting commands between "{"
// and "}". These helpers find and extract such spans and strip a text for display.

#include "containers/DCArray.h"
#include "core/text/String.h"
#include "language/Range.h"

// A span is a Range of character indices: the first and the last, inclusive, delimiters included.

// The spans of the text in order (delimiters compared ignoring ASCII case; spans do not nest; an
// unclosed span is dropped).
void FindDelimitedRanges(const String& text, DCArray<Range>& out, const char* open, const char* close);
// The texts inside the spans, without their delimiters (the list is emptied first); the spans
// themselves into `pRanges` when it is given. A missing or empty delimiter finds nothing.
void ExtractDelimitedText(const String& text, DCArray<String>& out, const char* open, const char* close,
                          DCArray<Range>* pRanges = nullptr);
// The text as shown to the player: every "[...]" span, then every "{...}" span, removed with the
// spaces around it (one space, two after a full stop, stay between words), then trimmed.
String& StripTextAnnotations(String& text);
