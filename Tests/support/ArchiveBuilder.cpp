#include "support/ArchiveBuilder.h"

#include "core/text/Symbol.h"
#include "streams/ContainerStream.h"
#include "streams/DataStream.h"
#include "streams/MemoryStreams.h"

#include <algorithm>
#include <numeric>

namespace
{

constexpr uint32_t kPageSize = 0x10000;
constexpr uint32_t kRecordSize = 28;

void Append32(std::vector<uint8_t>& bytes, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes.push_back(uint8_t(value >> (8 * i)));
}

} // namespace

void PutArchiveU32(std::vector<uint8_t>& bytes, size_t offset, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[offset + i] = uint8_t(value >> (8 * i));
}

void PutArchiveU64(std::vector<uint8_t>& bytes, size_t offset, uint64_t value)
{
    PutArchiveU32(bytes, offset, uint32_t(value));
    PutArchiveU32(bytes, offset + 4, uint32_t(value >> 32));
}

ArchiveHeaderOffsets GetArchiveHeaderOffsets(int version)
{
    if (version == 4)
        return {-1, 4, 8, 12};
    return {4, 8, 12, 16};
}

std::vector<uint8_t> BuildArchiveContent(const std::vector<ArchiveMember>& members, const ArchiveLayout& layout)
{
    std::vector<uint64_t> crcs(members.size());
    for (size_t i = 0; i < members.size(); ++i)
        crcs[i] = Symbol(members[i].name.c_str()).GetCRC();
    std::vector<size_t> order(members.size());
    std::iota(order.begin(), order.end(), size_t(0));
    if (layout.version != 2 || !layout.keepMemberOrder)
        std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return crcs[a] < crcs[b]; });

    // Names, in the order the members are given: length-prefixed one after another (version 2) or
    // zero-terminated in 64 KiB pages.
    std::vector<uint8_t> names;
    std::vector<uint32_t> nameOffsets(members.size());
    std::vector<uint16_t> pageIndex(members.size()), pageOffset(members.size());
    for (size_t i = 0; i < members.size(); ++i)
    {
        const std::string& name = members[i].name;
        if (layout.version == 2)
        {
            nameOffsets[i] = uint32_t(names.size());
            Append32(names, uint32_t(name.size()));
            names.insert(names.end(), name.begin(), name.end());
            continue;
        }
        const uint32_t used = uint32_t(names.size() % kPageSize);
        if (used + name.size() + 1 > kPageSize)
            names.resize(names.size() + (kPageSize - used), 0);
        pageIndex[i] = uint16_t(names.size() / kPageSize);
        pageOffset[i] = uint16_t(names.size() % kPageSize);
        names.insert(names.end(), name.begin(), name.end());
        names.push_back(0);
    }

    const ArchiveHeaderOffsets header = GetArchiveHeaderOffsets(layout.version);
    std::vector<uint8_t> out;
    Append32(out, 0x56484100u | uint8_t('0' + layout.version));
    if (header.headerWord >= 0)
        Append32(out, layout.headerWord);
    Append32(out, uint32_t(names.size()));
    Append32(out, uint32_t(members.size()));

    uint64_t dataOffset = 0;
    std::vector<uint64_t> offsets(members.size());
    for (size_t i : order)
    {
        offsets[i] = dataOffset;
        dataOffset += members[i].bytes.size();
    }
    for (size_t i : order)
    {
        const size_t at = out.size();
        out.resize(at + kRecordSize, 0);
        PutArchiveU64(out, at, crcs[i]);
        PutArchiveU64(out, at + 8, offsets[i]);
        if (layout.version == 2)
        {
            PutArchiveU32(out, at + 16, nameOffsets[i]);
            PutArchiveU32(out, at + 20, uint32_t(members[i].bytes.size()));
        }
        else
        {
            PutArchiveU32(out, at + 16, uint32_t(members[i].bytes.size()));
            out[at + 24] = uint8_t(pageIndex[i]);
            out[at + 25] = uint8_t(pageIndex[i] >> 8);
            out[at + 26] = uint8_t(pageOffset[i]);
            out[at + 27] = uint8_t(pageOffset[i] >> 8);
        }
    }
    out.insert(out.end(), names.begin(), names.end());
    for (size_t i : order)
        out.insert(out.end(), members[i].bytes.begin(), members[i].bytes.end());
    return out;
}

std::vector<uint8_t> WrapInContainer(const std::vector<uint8_t>& content, bool compress, uint32_t windowSize)
{
    ContainerWriteParams params;
    params.mpSource =
        CreateNamedBufferStream(Symbol("archive content"), const_cast<uint8_t*>(content.data()), content.size());
    params.mpDest = CreateNamedMemoryStream(Symbol("archive container"), nullptr);
    params.mWindowSize = windowSize;
    params.mbCompress = compress;
    const uint64_t size = WriteContainerStream(params, nullptr);
    std::vector<uint8_t> bytes(size);
    if (size == 0)
        return bytes;
    DataStreamOp op;
    op.mpBuffer = bytes.data();
    op.mSize = uint32_t(size);
    if (!params.mpDest->Read(op) || op.mProcessed != size)
        bytes.clear();
    return bytes;
}

std::vector<uint8_t> BuildArchive(const std::vector<ArchiveMember>& members, const ArchiveLayout& layout, bool compress)
{
    return WrapInContainer(BuildArchiveContent(members, layout), compress);
}
