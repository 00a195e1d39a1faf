#pragma once

// The engine's UTF-8 functions. Every one is bounded by the text it is given: a decoder never reads
// at or past `end`, and stepping back never moves before `start`. Each character operation comes in
// two forms: one with a UTF-8 switch, one with a font whose unicode flag chooses (a missing font
// reads bytes); in byte mode every byte is one character.

#include "render/Font.h"
#include "resources/Handle.h"

#include <cstdint>

class String;

// Lead byte 0xxxxxxx one byte, 110xxxxx two, 1110xxxx three, 11110xxx four; any other byte is
// answered as it is, one byte. Continuation bytes are not checked; overlong forms and surrogates
// pass. A sequence that the end cuts off answers 0 and moves one byte. Nothing at the end answers 0
// and does not move.
uint32_t UTF8Decode(const char*& p, const char* end);
// The length a lead byte announces (1 for any byte that does not lead a longer sequence).
int32_t UTF8SequenceLength(unsigned char lead);
// Moves by n characters (each by its lead byte's length), never past `end`; nothing for n <= 0.
void UTF8Advance(const char*& p, const char* end, int32_t n);
// Characters from begin to end; a sequence cut off by the end counts as one.
int32_t CountUTF8CodePoints(const char* begin, const char* end);

bool UsesUTF8(const Handle<Font>& font);

uint32_t UTF8Next(const char*& p, const char* end, bool utf8);
uint32_t UTF8Next(const char*& p, const char* end, const Handle<Font>& font);
// Steps back one character (over continuation bytes, but never before `start`) and decodes it; 0
// and no move at the start.
uint32_t UTF8Previous(const char*& p, const char* start, const char* end, bool utf8);
uint32_t UTF8Previous(const char*& p, const char* start, const char* end, const Handle<Font>& font);
uint32_t UTF8Peek(const char* p, const char* end, bool utf8);
uint32_t UTF8Peek(const char* p, const char* end, const Handle<Font>& font);
uint32_t UTF8PeekNext(const char* p, const char* end, bool utf8);
uint32_t UTF8PeekNext(const char* p, const char* end, const Handle<Font>& font);
void UTF8AdvanceBy(const char*& p, const char* end, int32_t n, bool utf8);
void UTF8AdvanceBy(const char*& p, const char* end, int32_t n, const Handle<Font>& font);
int32_t UTF8Distance(const char* from, const char* to, bool utf8);
int32_t UTF8Distance(const char* from, const char* to, const Handle<Font>& font);
int32_t UTF8StringLength(const String& text, bool utf8);
int32_t UTF8StringLength(const String& text, const Handle<Font>& font);
