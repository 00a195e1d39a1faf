#pragma once

// Cutting UTF-8 text to a byte budget without splitting a character.

#include <cstddef>
#include <string_view>

// The length of the longest prefix of `text` of at most `maxBytes` bytes that ends on a character
// boundary (never inside a multi-byte sequence). Bytes that are not valid UTF-8 count as one
// character each.
inline size_t Utf8PrefixLength(std::string_view text, size_t maxBytes)
{
    if (text.size() <= maxBytes)
        return text.size();
    // Find the lead byte of the character the budget ends in (at most three continuation bytes
    // back); when that character does not fit, cut before it.
    size_t lead = maxBytes;
    while (lead > 0 && maxBytes - lead < 3 && (static_cast<unsigned char>(text[lead]) & 0xC0) == 0x80)
        --lead;
    const unsigned char first = static_cast<unsigned char>(text[lead]);
    const size_t sequence = first >= 0xF0 ? 4 : first >= 0xE0 ? 3 : first >= 0xC0 ? 2 : 1;
    return first >= 0xC0 && first <= 0xF7 && lead + sequence > maxBytes ? lead : maxBytes;
}
