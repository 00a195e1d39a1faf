#include "core/text/Base64.h"

#include <cstddef>
#include <new>

namespace
{

const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Table value of a byte that is not part of the alphabet; its high bit survives OR-ing the values of
// a whole text together, so one test at the end finds any stray character.
constexpr uint8_t kInvalid = 0xFF;

struct DecodeTable
{
    uint8_t value[256];

    DecodeTable()
    {
        for (uint8_t& v : value)
            v = kInvalid;
        for (uint8_t i = 0; i < 64; ++i)
            value[static_cast<uint8_t>(kAlphabet[i])] = i;
    }
};

const DecodeTable& GetDecodeTable()
{
    // Built once, thread-safely, and read-only afterwards.
    static const DecodeTable table;
    return table;
}

} // namespace

void Base64InitTable()
{
    GetDecodeTable();
}

bool Base64DecodeTo(const char* text, uint32_t length, uint8_t* out, uint32_t* outLength)
{
    const uint8_t* table = GetDecodeTable().value;
    if (length % 4 != 0)
        return false;

    const unsigned char* in = reinterpret_cast<const unsigned char*>(text);
    uint32_t padding = 0;
    if (length != 0 && in[length - 1] == '=')
    {
        padding = 1;
        if (in[length - 2] == '=')
            padding = 2;
    }
    const uint32_t decodedLength = length / 4 * 3 - padding;
    // Every character before the padding must belong to the alphabet; '=' elsewhere is invalid too.
    uint8_t seen = 0;
    const uint32_t fullGroups = (length - padding) / 4;
    uint8_t* o = out;
    for (uint32_t g = 0; g < fullGroups; ++g, in += 4, o += 3)
    {
        const uint8_t c0 = table[in[0]], c1 = table[in[1]], c2 = table[in[2]], c3 = table[in[3]];
        seen |= c0 | c1 | c2 | c3;
        const uint32_t v = (uint32_t(c0) << 18) | (uint32_t(c1) << 12) | (uint32_t(c2) << 6) | uint32_t(c3);
        o[0] = uint8_t(v >> 16);
        o[1] = uint8_t(v >> 8);
        o[2] = uint8_t(v);
    }
    if (padding != 0)
    {
        // The last group: two or three alphabet characters followed by the padding.
        const uint8_t c0 = table[in[0]], c1 = table[in[1]];
        const uint8_t c2 = padding == 1 ? table[in[2]] : 0;
        seen |= c0 | c1 | c2;
        const uint32_t v = (uint32_t(c0) << 18) | (uint32_t(c1) << 12) | (uint32_t(c2) << 6);
        o[0] = uint8_t(v >> 16);
        if (padding == 1)
            o[1] = uint8_t(v >> 8);
    }

    if (seen & 0x80)
        return false;
    if (outLength != nullptr)
        *outLength = decodedLength;
    return true;
}

uint8_t* Base64Decode(const char* text, uint32_t length, uint32_t* outLength)
{
    if (length % 4 != 0)
        return nullptr;
    // Never more than three bytes per four characters; a block of at least one byte.
    uint8_t* out = new (std::nothrow) uint8_t[length / 4 * 3 + 1];
    if (out == nullptr)
        return nullptr;
    if (!Base64DecodeTo(text, length, out, outLength))
    {
        delete[] out;
        return nullptr;
    }
    return out;
}

char* Base64Encode(const void* bytes, uint32_t length)
{
    const size_t encodedLength = (size_t(length) + 2) / 3 * 4;
    char* out = new (std::nothrow) char[encodedLength];
    if (out != nullptr)
        Base64EncodeTo(bytes, length, out);
    return out;
}

void Base64EncodeTo(const void* bytes, uint32_t length, char* out)
{
    const uint8_t* in = static_cast<const uint8_t*>(bytes);
    char* o = out;
    uint32_t i = 0;
    for (; length - i >= 3; i += 3, o += 4)
    {
        const uint32_t v = (uint32_t(in[i]) << 16) | (uint32_t(in[i + 1]) << 8) | uint32_t(in[i + 2]);
        o[0] = kAlphabet[v >> 18];
        o[1] = kAlphabet[(v >> 12) & 0x3F];
        o[2] = kAlphabet[(v >> 6) & 0x3F];
        o[3] = kAlphabet[v & 0x3F];
    }
    const uint32_t rest = length - i;
    if (rest != 0)
    {
        const uint32_t v = (uint32_t(in[i]) << 16) | (rest == 2 ? uint32_t(in[i + 1]) << 8 : 0);
        o[0] = kAlphabet[v >> 18];
        o[1] = kAlphabet[(v >> 12) & 0x3F];
        o[2] = rest == 2 ? kAlphabet[(v >> 6) & 0x3F] : '=';
        o[3] = '=';
    }
}
