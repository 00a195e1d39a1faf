#include "DxbcContainer.h"

#include <algorithm>

namespace dxbcasm
{
namespace
{

void AppendWord(std::vector<uint8_t>& bytes, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        bytes.push_back(uint8_t(v >> (8 * i)));
}

void PutWord(uint8_t* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = uint8_t(v >> (8 * i));
}

bool Fail(std::string* error, const std::string& reason)
{
    if (error)
        *error = reason;
    return false;
}

} // namespace

std::vector<uint8_t> WriteContainer(const std::vector<Chunk>& chunks)
{
    std::vector<uint8_t> bytes;
    AppendWord(bytes, kContainerMagic);
    bytes.resize(bytes.size() + 16); // checksum, filled in last
    AppendWord(bytes, 1);            // version
    AppendWord(bytes, 0);            // total size, filled in below
    AppendWord(bytes, uint32_t(chunks.size()));
    const size_t offsetsAt = bytes.size();
    bytes.resize(bytes.size() + 4 * chunks.size());
    for (size_t i = 0; i < chunks.size(); ++i)
    {
        PutWord(bytes.data() + offsetsAt + 4 * i, uint32_t(bytes.size()));
        const uint32_t padded = uint32_t((chunks[i].data.size() + 3) & ~size_t(3));
        AppendWord(bytes, chunks[i].fourCC);
        AppendWord(bytes, padded);
        bytes.insert(bytes.end(), chunks[i].data.begin(), chunks[i].data.end());
        bytes.resize(bytes.size() + (padded - chunks[i].data.size()));
    }
    PutWord(bytes.data() + 24, uint32_t(bytes.size()));
    uint32_t checksum[4];
    ComputeChecksum(bytes.data(), uint32_t(bytes.size()), checksum);
    for (int i = 0; i < 4; ++i)
        PutWord(bytes.data() + 4 + 4 * i, checksum[i]);
    return bytes;
}

void ComputeChecksum(const uint8_t* container, uint32_t size, uint32_t checksum[4])
{
    dxbc::ComputeContainerChecksum(container, size, checksum);
}

bool ReadContainer(const uint8_t* bytes, size_t size, ParsedContainer* out, std::string* error)
{
    *out = ParsedContainer();
    dxbc::ContainerView view;
    const dxbc::ContainerFault fault = dxbc::ReadContainer(bytes, size, &view);
    std::copy(view.checksum, view.checksum + 4, out->checksum);
    out->version = view.version;
    out->totalSize = view.totalSize;
    switch (fault)
    {
    case dxbc::ContainerFault::None: break;
    case dxbc::ContainerFault::Version: return Fail(error, "version " + std::to_string(view.version));
    case dxbc::ContainerFault::TotalSize:
        return Fail(error, "total size " + std::to_string(view.totalSize) + " for " + std::to_string(size) + " bytes");
    case dxbc::ContainerFault::ChunkCount:
        return Fail(error, "chunk count " + std::to_string(view.chunkCount) + " beyond the bytes");
    case dxbc::ContainerFault::ChunkOffset:
        return Fail(error, "chunk " + std::to_string(view.faultChunk) + " offset " + std::to_string(view.faultOffset) +
                               " out of place");
    case dxbc::ContainerFault::ChunkSize:
        return Fail(error, "chunk " + std::to_string(view.faultChunk) + " size " + std::to_string(view.faultSize) +
                               " beyond the bytes");
    default: return Fail(error, dxbc::DescribeContainerFault(fault));
    }
    for (uint32_t i = 0; i < view.chunkCount; ++i)
    {
        const dxbc::ChunkView chunk = view.Chunk(i);
        out->offsets.push_back(uint32_t(chunk.data - bytes) - 8);
        out->chunks.push_back(Chunk{chunk.fourCC, std::vector<uint8_t>(chunk.data, chunk.data + chunk.size)});
    }
    return true;
}

const Chunk* FindChunk(const ParsedContainer& container, uint32_t fourCC)
{
    for (const Chunk& chunk : container.chunks)
        if (chunk.fourCC == fourCC)
            return &chunk;
    return nullptr;
}

} // namespace dxbcasm
