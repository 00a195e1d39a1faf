#pragma once

// Base64 text of the standard alphabet (RFC 4648: A-Z, a-z, 0-9, '+', '/', with '=' padding).
// Blocks returned here come from the array form of the global new; release them with delete[].

#include <cstdint>

// Builds the shared decoding table. Base64Decode does so on first use under a once-guard; calling
// this at start-up merely moves that work there.
void Base64InitTable();

// Decodes `length` characters into a new block of *outLength bytes. Returns null, leaving
// *outLength unwritten, when the length is not a multiple of 4, when a character is outside the
// alphabet (white space and line breaks included), when '=' appears anywhere but as the last one or
// two characters, or when the block cannot be allocated. An empty text gives an empty block.
uint8_t* Base64Decode(const char* text, uint32_t length, uint32_t* outLength);
// The same into a caller's block of at least length / 4 * 3 bytes; false (nothing promised about
// the block) where Base64Decode gives null.
bool Base64DecodeTo(const char* text, uint32_t length, uint8_t* out, uint32_t* outLength);

// Encodes `length` bytes as 4 * ceil(length / 3) characters with '=' padding, not zero-terminated.
// Returns null when the block cannot be allocated.
char* Base64Encode(const void* bytes, uint32_t length);
// The same into a caller's block of 4 * ceil(length / 3) characters.
void Base64EncodeTo(const void* bytes, uint32_t length, char* out);
