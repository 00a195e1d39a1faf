#pragma once

// DXBC containers, the form Direct3D shader bytecode travels in: a 32-byte header ("DXBC", the
// checksum of os/ContainerChecksum.h, version 1, total size, chunk count), the chunk offsets, then
// the chunks, each a four-character code, a byte size and its data. Written for tests and sample
// data, and read back by the tests of what writes them.

#include <cstdint>
#include <string>
#include <vector>

namespace dxbcasm
{

constexpr uint32_t FourCC(char a, char b, char c, char d)
{
    return uint32_t(uint8_t(a)) | (uint32_t(uint8_t(b)) << 8) | (uint32_t(uint8_t(c)) << 16) |
           (uint32_t(uint8_t(d)) << 24);
}

constexpr uint32_t kContainerMagic = FourCC('D', 'X', 'B', 'C');
constexpr uint32_t kInputSignature = FourCC('I', 'S', 'G', 'N');
constexpr uint32_t kOutputSignature = FourCC('O', 'S', 'G', 'N');
constexpr uint32_t kShaderModel4 = FourCC('S', 'H', 'D', 'R');
constexpr uint32_t kShaderModel5 = FourCC('S', 'H', 'E', 'X');
constexpr uint32_t kHeaderSize = 32;  // magic, checksum (16), version, total size, chunk count
constexpr uint32_t kChecksumEnd = 20; // the checksum covers the container from here to the end

struct Chunk
{
    uint32_t fourCC = 0;
    std::vector<uint8_t> data;
};

// The whole container, checksum filled in. Chunk data is padded to whole 32-bit words.
std::vector<uint8_t> WriteContainer(const std::vector<Chunk>& chunks);

// The checksum a container of these bytes should carry (bytes 20 to the end; size at least 20).
void ComputeChecksum(const uint8_t* container, uint32_t size, uint32_t checksum[4]);

// A container read back: its chunks in order (data copied), or the first fault found.
struct ParsedContainer
{
    uint32_t checksum[4] = {};
    uint32_t version = 0;
    uint32_t totalSize = 0;
    std::vector<uint32_t> offsets;
    std::vector<Chunk> chunks;
};

// Checks magic, version, total size against the bytes, every offset and chunk size within them, and
// the checksum. False with the reason in error (when given) on the first fault.
bool ReadContainer(const uint8_t* bytes, size_t size, ParsedContainer* out, std::string* error = nullptr);

// The data of the first chunk of that code, or null.
const Chunk* FindChunk(const ParsedContainer& container, uint32_t fourCC);

} // namespace dxbcasm
