#pragma once

// Builds archive files for tests, fuzz seeds and benchmarks (the engine only reads archives): the
// table, names and data laid out as the reader expects, wrapped in a container by the engine's
// container writer, plain or deflate-compressed. Tests that need a damaged file patch the raw
// content (BuildArchiveContent) at the offsets ArchiveHeaderOffsets gives, then wrap it.

#include <cstdint>
#include <string>
#include <vector>

struct ArchiveMember
{
    std::string name;
    std::string bytes;
};

struct ArchiveLayout
{
    int version = 4; // 2, 3 or 4
    uint32_t headerWord = 0;
    // Version 2 only: entries stay in the order given instead of name-CRC order (the reader sorts).
    bool keepMemberOrder = false;
};

// Offsets of the header fields in the raw content (headerWord is -1 for version 4).
struct ArchiveHeaderOffsets
{
    int32_t headerWord;
    uint32_t nameTableSize;
    uint32_t entryCount;
    uint32_t entries;
};
ArchiveHeaderOffsets GetArchiveHeaderOffsets(int version);

// The archive's bytes before they go into a container.
std::vector<uint8_t> BuildArchiveContent(const std::vector<ArchiveMember>& members, const ArchiveLayout& layout);
// Content wrapped in a container: plain ("NCVH") or deflate ("zCVH") in windows of windowSize.
// Compression runs as jobs and needs the job scheduler. Empty when the writer fails.
std::vector<uint8_t> WrapInContainer(const std::vector<uint8_t>& content, bool compress, uint32_t windowSize = 0x10000);
std::vector<uint8_t> BuildArchive(const std::vector<ArchiveMember>& members, const ArchiveLayout& layout,
                                  bool compress = false);

// Little-endian field writes into raw content.
void PutArchiveU32(std::vector<uint8_t>& bytes, size_t offset, uint32_t value);
void PutArchiveU64(std::vector<uint8_t>& bytes, size_t offset, uint64_t value);
