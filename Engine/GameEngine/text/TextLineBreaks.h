#pragma once

// Where the markup layout may wrap a line between two characters: always at spaces, tabs and line
// ends, never inside a run of word-script letters (Latin, Greek, Cyrillic, Arabic ...), and
// elsewhere (ideographs, kana) anywhere but before a closing mark or after an opening one. The
// legacy layout has rules of its own and shares only the closing and opening marks.

#include <cstdint>

bool IsWordScriptCharacter(uint32_t codePoint);
bool MayNotBeginLine(uint32_t codePoint);
bool MayNotEndLine(uint32_t codePoint);
bool CanBreakBetween(uint32_t previous, uint32_t next);
