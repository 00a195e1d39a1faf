#pragma once

// What both line types compute their lengths from: the length a silent line's acting command
// gives, and the estimate from the text's size under the timed-text preferences.

#include <cstddef>

#include "core/text/String.h"

// The first silent acting command among the texts between "{" and "}" (each trimmed, spoken by the
// prefix): true when there is one, with its "linelength" in `length` when that reads as a number
// above 0 (`length` is left alone otherwise).
bool FindSilentLineLength(const String& text, const String& prefix, float& length);

// The larger of "Timed Text Min Seconds" (1.0 without it) and "Timed Text Seconds Per Letter"
// (0.075 without it) times the byte count.
float EstimateLineLengthFromText(size_t bytes);
