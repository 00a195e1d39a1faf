#include "os/ContainerChecksum.h"

#include "os/MD5.h"

#include <cstring>

namespace
{

void StoreWordLE(uint8_t* p, uint32_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}

} // namespace

void ContainerChecksum(const uint8_t* data, uint32_t size, uint32_t checksum[4])
{
    // MD5's initial state.
    checksum[0] = 0x67452301u;
    checksum[1] = 0xefcdab89u;
    checksum[2] = 0x98badcfeu;
    checksum[3] = 0x10325476u;

    const uint32_t fullBlocks = size / MD5_BLOCK_SIZE;
    for (uint32_t n = 0; n < fullBlocks; ++n)
        MD5Transform(checksum, data + n * MD5_BLOCK_SIZE);

    // The bit count is taken modulo 2^32, as the header's sizes are 32-bit.
    const uint32_t bits = size * 8u;
    const uint32_t tailWord = (bits >> 2) | 1u;
    const uint32_t left = size % MD5_BLOCK_SIZE;
    const uint8_t* rest = data + fullBlocks * MD5_BLOCK_SIZE;
    uint8_t block[MD5_BLOCK_SIZE];
    if (left >= 56)
    {
        // The rest and the 0x80 marker fill one block; the counts go in a block of their own.
        std::memset(block, 0, sizeof(block));
        std::memcpy(block, rest, left);
        block[left] = 0x80;
        MD5Transform(checksum, block);
        std::memset(block, 0, sizeof(block));
        StoreWordLE(block, bits);
        StoreWordLE(block + 60, tailWord);
        MD5Transform(checksum, block);
        return;
    }
    // The bit count first, then the rest and the marker, the second count in the last word.
    std::memset(block, 0, sizeof(block));
    StoreWordLE(block, bits);
    std::memcpy(block + 4, rest, left);
    block[4 + left] = 0x80;
    StoreWordLE(block + 60, tailWord);
    MD5Transform(checksum, block);
}
