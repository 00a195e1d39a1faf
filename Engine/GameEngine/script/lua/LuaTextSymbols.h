#pragma once

// The Symbol of a text that Lua holds. Scripts name keys with the same few short texts over and
// over, and Lua keeps one copy of each short text at a fixed address while it lives, so the hashes
// of recent texts are remembered by address. A remembered hash is used only when the text at the
// address is still the same (Lua may have collected it and put another there), so the answer is
// always Symbol's own. Each thread remembers its own texts.

#include "core/text/Symbol.h"

#include <cstddef>

// Symbol(text): the hash of the text up to its first zero byte; length is the text's full length.
Symbol SymbolOfLuaText(const char* text, size_t length);
