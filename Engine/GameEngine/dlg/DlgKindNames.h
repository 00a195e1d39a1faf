#pragma once

// Kind names to numbers and back, as scripts name node and child kinds. Node names are the kind
// records' names plus "all" (22), "choices child" (23) and "conditional child" (24); an unknown
// node name is 21 (no kind), an unknown child name 108. Names compare case-insensitively.

#include <cstdint>

#include "core/text/String.h"
#include "core/text/Symbol.h"

int32_t DlgKindSymbolToNumber(const Symbol& name);
// The script's text, made a Symbol.
int32_t DlgKindSymbolToNumber(const String& name);
// The empty Symbol for a number that names no kind.
Symbol DlgKindNumberToSymbol(int32_t kind);
int32_t DlgChildKindSymbolToNumber(const Symbol& name);
Symbol DlgChildKindNumberToSymbol(int32_t kind);
