#include "DxbcContainer.h"

#include "os/ContainerChecksum.h"

#include <cstring>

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

uint32_t GetWord(const uint8_t* p)
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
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
    ContainerChecksum(container + kChecksumEnd, size - kChecksumEnd, checksum);
}

bool ReadContainer(const uint8_t* bytes, size_t size, ParsedContainer* out, std::string* error)
{
    *out = ParsedContainer();
    if (size < kHeaderSize)
        return Fail(error, "shorter than the header");
    if (GetWord(bytes) != kContainerMagic)
        return Fail(error, "no DXBC magic");
    for (int i = 0; i < 4; ++i)
        out->checksum[i] = GetWord(bytes + 4 + 4 * i);
    out->version = GetWord(bytes + 20);
    out->totalSize = GetWord(bytes + 24);
    const uint32_t count = GetWord(bytes + 28);
    if (out->version != 1)
        return Fail(error, "version " + std::to_string(out->version));
    if (out->totalSize != size)
        return Fail(error, "total size " + std::to_string(out->totalSize) + " for " + std::to_string(size) + " bytes");
    if (count > (size - kHeaderSize) / 4)
        return Fail(error, "chunk count " + std::to_string(count) + " beyond the bytes");
    for (uint32_t i = 0; i < count; ++i)
    {
        const uint32_t offset = GetWord(bytes + kHeaderSize + 4 * i);
        out->offsets.push_back(offset);
        if (offset % 4 != 0 || offset < kHeaderSize + 4 * count || offset > size || size - offset < 8)
            return Fail(error, "chunk " + std::to_string(i) + " offset " + std::to_string(offset) + " out of place");
        const uint32_t chunkSize = GetWord(bytes + offset + 4);
        if (chunkSize > size - offset - 8)
            return Fail(error,
                        "chunk " + std::to_string(i) + " size " + std::to_string(chunkSize) + " beyond the bytes");
        Chunk chunk;
        chunk.fourCC = GetWord(bytes + offset);
        chunk.data.assign(bytes + offset + 8, bytes + offset + 8 + chunkSize);
        out->chunks.push_back(std::move(chunk));
    }
    uint32_t expected[4];
    ComputeChecksum(bytes, uint32_t(size), expected);
    if (std::memcmp(expected, out->checksum, sizeof(expected)) != 0)
        return Fail(error, "checksum mismatch");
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
