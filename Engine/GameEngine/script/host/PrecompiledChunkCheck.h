#pragma once

// Checks the layout of a precompiled Lua 5.2 chunk before Lua reads it. Lua's reader trusts the
// counts and strings it finds (it allocates what a count says before looking for the data, and an
// empty string constant makes it dereference null), so a chunk read from a file is walked here
// first: the header must be this build's (numbers included), every count must fit in what remains,
// constants must be of the kinds Lua writes, every count must agree with what it governs (line
// numbers one per instruction or none, upvalue names no more than upvalues, upvalue indexes inside
// the enclosing function's stack or upvalues, parameters inside the stack size), and functions may
// nest only as deep as the compiler nests them; bytes after the chunk are ignored, as Lua ignores
// them. The instructions themselves are not verified: running a chunk file trusts its author.

#include "core/text/String.h"

#include <cstdint>

// True when the bytes start with Lua's chunk signature.
bool IsPrecompiledChunk(const unsigned char* chunk, uint32_t length);
// True when the chunk's layout is sound; otherwise false with the reason.
bool CheckPrecompiledChunk(const unsigned char* chunk, uint32_t length, String& reason);
