#include "d3d11/DxbcReader.h"

#include "os/ContainerChecksum.h"

#include <cstring>

namespace dxbc
{
namespace
{
uint32_t ReadWordLE(const uint8_t* p)
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
} // namespace

const char* DescribeContainerFault(ContainerFault fault)
{
    switch (fault)
    {
    case ContainerFault::None: return "no fault";
    case ContainerFault::Short: return "shorter than the header";
    case ContainerFault::Magic: return "no DXBC magic";
    case ContainerFault::Version: return "unknown container version";
    case ContainerFault::TotalSize: return "total size differs from the bytes";
    case ContainerFault::ChunkCount: return "chunk count beyond the bytes";
    case ContainerFault::ChunkOffset: return "chunk offset out of place";
    case ContainerFault::ChunkSize: return "chunk size beyond the bytes";
    case ContainerFault::Checksum: return "checksum mismatch";
    }
    return "unknown fault";
}

ChunkView ContainerView::Chunk(uint32_t i) const
{
    const uint32_t offset = ReadWordLE(bytes + kHeaderSize + 4 * i);
    ChunkView chunk;
    chunk.fourCC = ReadWordLE(bytes + offset);
    chunk.size = ReadWordLE(bytes + offset + 4);
    chunk.data = bytes + offset + 8;
    return chunk;
}

bool ContainerView::Find(uint32_t fourCC, ChunkView* chunk) const
{
    // A view that was refused has no chunks to look at, whatever its header claims.
    if (!bytes)
        return false;
    for (uint32_t i = 0; i < chunkCount; ++i)
    {
        ChunkView candidate = Chunk(i);
        if (candidate.fourCC == fourCC)
        {
            *chunk = candidate;
            return true;
        }
    }
    return false;
}

ContainerFault ReadContainer(const uint8_t* bytes, size_t size, ContainerView* view)
{
    *view = ContainerView();
    if (!bytes || size < kHeaderSize)
        return ContainerFault::Short;
    if (ReadWordLE(bytes) != kContainerMagic)
        return ContainerFault::Magic;
    for (int i = 0; i < 4; ++i)
        view->checksum[i] = ReadWordLE(bytes + 4 + 4 * i);
    view->version = ReadWordLE(bytes + 20);
    view->totalSize = ReadWordLE(bytes + 24);
    view->chunkCount = ReadWordLE(bytes + 28);
    if (view->version != 1)
        return ContainerFault::Version;
    if (view->totalSize != size)
        return ContainerFault::TotalSize;
    // From here the size fits 32 bits: it equals the header's total size.
    const uint32_t total = view->totalSize;
    if (view->chunkCount > (total - kHeaderSize) / 4)
        return ContainerFault::ChunkCount;
    const uint32_t firstData = kHeaderSize + 4 * view->chunkCount;
    for (uint32_t i = 0; i < view->chunkCount; ++i)
    {
        const uint32_t offset = ReadWordLE(bytes + kHeaderSize + 4 * i);
        view->faultChunk = i;
        view->faultOffset = offset;
        if (offset % 4 != 0 || offset < firstData || offset > total || total - offset < 8)
            return ContainerFault::ChunkOffset;
        const uint32_t chunkSize = ReadWordLE(bytes + offset + 4);
        view->faultSize = chunkSize;
        if (chunkSize > total - offset - 8)
            return ContainerFault::ChunkSize;
    }
    view->faultChunk = view->faultOffset = view->faultSize = 0;
    uint32_t expected[4];
    ComputeContainerChecksum(bytes, total, expected);
    if (std::memcmp(expected, view->checksum, sizeof(expected)) != 0)
        return ContainerFault::Checksum;
    view->bytes = bytes;
    view->size = total;
    return ContainerFault::None;
}

void ComputeContainerChecksum(const uint8_t* container, uint32_t size, uint32_t checksum[4])
{
    ContainerChecksum(container + kChecksumEnd, size - kChecksumEnd, checksum);
}

bool ReadProgram(const ContainerView& container, ProgramView* program)
{
    ChunkView chunk;
    if (!container.Find(kShaderModel5, &chunk) && !container.Find(kShaderModel4, &chunk))
        return false;
    if (chunk.size < 8)
        return false;
    const uint32_t version = ReadWordLE(chunk.data);
    program->type = static_cast<ProgramType>(version >> 16);
    program->major = (version >> 4) & 0xF;
    program->minor = version & 0xF;
    program->lengthInWords = ReadWordLE(chunk.data + 4);
    return program->lengthInWords >= 2 && program->lengthInWords <= chunk.size / 4;
}
} // namespace dxbc
