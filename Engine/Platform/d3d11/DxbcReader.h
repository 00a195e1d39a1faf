#pragma once

// Reading DXBC containers, the form Direct3D shader bytecode travels in: a 32-byte header ("DXBC",
// the checksum of os/ContainerChecksum.h, version 1, total size, chunk count), the chunk offsets,
// then the chunks, each a four-character code, a byte size and its data. Every device reads the
// blobs handed to its Create*Shader and CreateInputLayout with this, and the test shader writer
// reads its own output back with it. Nothing is copied: views point into the caller's bytes.

#include <cstddef>
#include <cstdint>

namespace dxbc
{
constexpr uint32_t FourCC(char a, char b, char c, char d)
{
    return uint32_t(uint8_t(a)) | (uint32_t(uint8_t(b)) << 8) | (uint32_t(uint8_t(c)) << 16) |
           (uint32_t(uint8_t(d)) << 24);
}

constexpr uint32_t kContainerMagic = FourCC('D', 'X', 'B', 'C');
constexpr uint32_t kInputSignature = FourCC('I', 'S', 'G', 'N');
constexpr uint32_t kInputSignature1 = FourCC('I', 'S', 'G', '1'); // with stream and minimum precision
constexpr uint32_t kOutputSignature = FourCC('O', 'S', 'G', 'N');
constexpr uint32_t kShaderModel4 = FourCC('S', 'H', 'D', 'R');
constexpr uint32_t kShaderModel5 = FourCC('S', 'H', 'E', 'X');
constexpr uint32_t kHeaderSize = 32;  // magic, checksum (16), version, total size, chunk count
constexpr uint32_t kChecksumEnd = 20; // the checksum covers the container from here to the end

// Program types of a shader chunk's version token.
enum class ProgramType : uint32_t
{
    Pixel = 0,
    Vertex = 1,
    Geometry = 2,
    Hull = 3,
    Domain = 4,
    Compute = 5,
};

enum class ContainerFault : uint8_t
{
    None,
    Short,       // shorter than the header
    Magic,       // no "DXBC"
    Version,     // a version other than 1
    TotalSize,   // the header's total size is not the size of the bytes
    ChunkCount,  // more chunk offsets than the bytes hold
    ChunkOffset, // a chunk starts inside the header or offsets, unaligned, or with no room for its head
    ChunkSize,   // a chunk's data runs past the end
    Checksum,    // the checksum does not match the bytes
};

// Why a container was refused, in a few words.
const char* DescribeContainerFault(ContainerFault fault);

struct ChunkView
{
    uint32_t fourCC = 0;
    const uint8_t* data = nullptr;
    uint32_t size = 0;
};

struct ContainerView
{
    const uint8_t* bytes = nullptr;
    uint32_t size = 0;
    uint32_t checksum[4] = {};
    uint32_t version = 0;
    uint32_t totalSize = 0;
    uint32_t chunkCount = 0;
    // For a chunk fault, the chunk at fault and its offset (and size, for ChunkSize).
    uint32_t faultChunk = 0;
    uint32_t faultOffset = 0;
    uint32_t faultSize = 0;

    // Chunk i (below chunkCount) of a container that was read without fault.
    ChunkView Chunk(uint32_t i) const;
    // The first chunk of that code; false when there is none or the container was refused.
    bool Find(uint32_t fourCC, ChunkView* chunk) const;
};

// Checks the header against the bytes, every offset and chunk size within them, and the checksum,
// in that order; the first fault found is the answer (None: the view is usable).
ContainerFault ReadContainer(const uint8_t* bytes, size_t size, ContainerView* view);

// The checksum a container of these bytes should carry (bytes 20 to the end; size at least 20).
void ComputeContainerChecksum(const uint8_t* container, uint32_t size, uint32_t checksum[4]);

// The shader program chunk (SHDR or SHEX): its version token (program type in the high 16 bits,
// major version in bits 4-7, minor in 0-3) and its length in 32-bit words, which must fit the chunk.
struct ProgramView
{
    ProgramType type = ProgramType::Pixel;
    uint32_t major = 0;
    uint32_t minor = 0;
    uint32_t lengthInWords = 0;
};
// The container's program chunk; false when it has none or the chunk cannot hold what it claims.
bool ReadProgram(const ContainerView& container, ProgramView* program);
} // namespace dxbc
