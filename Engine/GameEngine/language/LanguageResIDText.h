#pragma once

// Ids of the newer language databases travel through scripts as decimal texts, since a 32-bit id
// does not fit a script number. The text is read as the C library's strtoull reads it (leading
// blanks, an optional sign, digits up to the first other character, no digit gives 0); a value
// above 0xFFFFFFFF reads as 0xFFFFFFFF, and a minus sign wraps the value modulo 2^32 ("-5" gives
// 4294967291).

#include <cstdint>

uint32_t ParseLanguageResIDText(const char* text);
