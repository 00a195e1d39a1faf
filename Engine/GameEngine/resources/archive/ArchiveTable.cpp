#include "resources/archive/ArchiveTable.h"

#include "core/diag/Diagnostics.h"
#include "streams/ContainerStream.h"
#include "streams/DataStream.h"
#include "streams/MemoryStreams.h"

#include <algorithm>
#include <cinttypes>
#include <cstring>
#include <new>

namespace
{

constexpr const char* kLog = "Archive";

using namespace VHArchiveFormat;

uint32_t LoadU32(const uint8_t* p)
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

uint16_t LoadU16(const uint8_t* p)
{
    return uint16_t(p[0] | (p[1] << 8));
}

uint64_t LoadU64(const uint8_t* p)
{
    return uint64_t(LoadU32(p)) | (uint64_t(LoadU32(p + 4)) << 32);
}

// Reads size bytes at offset; the bytes that arrived (a failed read counts what it transferred).
uint32_t ReadAt(const Ptr<DataStream>& stream, uint64_t offset, void* buffer, uint32_t size)
{
    DataStreamOp op;
    op.mpBuffer = buffer;
    op.mSize = size;
    op.mOffset = offset;
    stream->Read(op);
    return op.mProcessed;
}

int32_t VersionIndexOf(uint32_t magic)
{
    switch (magic)
    {
    case kMagicV2: return 0;
    case kMagicV3: return 1;
    case kMagicV4: return 2;
    default: return -1;
    }
}

struct Header
{
    int32_t versionIndex = -1;
    uint32_t headerWord = 0;
    uint32_t nameTableSize = 0;
    uint32_t entryCount = 0;
};

// A header cut short leaves its missing fields 0.
bool ReadHeader(const Ptr<DataStream>& container, Header& header)
{
    uint8_t bytes[16] = {};
    ReadAt(container, 0, bytes, sizeof(bytes));
    const uint32_t magic = LoadU32(bytes);
    header.versionIndex = VersionIndexOf(magic);
    if (header.versionIndex < 0)
        return RefuseData(kLog, "unknown magic 0x%08x", magic);
    const uint8_t* fields = bytes + 4;
    if (header.versionIndex != 2)
    {
        header.headerWord = LoadU32(fields);
        fields += 4;
    }
    header.nameTableSize = LoadU32(fields);
    header.entryCount = LoadU32(fields + 4);
    if (header.headerWord > kMaxHeaderWord)
        return RefuseData(kLog, "header word %u is above %u", header.headerWord, kMaxHeaderWord);
    if (header.nameTableSize > kMaxNameTableSize)
        return RefuseData(kLog, "name table of %u bytes is above the limit", header.nameTableSize);
    if (header.entryCount > kMaxEntryCount)
        return RefuseData(kLog, "%u entries are above the limit", header.entryCount);
    return true;
}

// One v2 name as found in the name table: its text's position and length.
struct SourceName
{
    uint32_t textOffset;
    uint32_t length;
};

} // namespace

// The steps of one load, with the table they fill.
struct VHArchiveTableLoader
{
    VHArchiveTable& table;
    const ResourceAddress& locationAddress;
    Ptr<DataStream> container;
    uint64_t contentSize = 0;

    bool ReadEntries(uint64_t start, uint32_t count, const std::unique_ptr<uint32_t[]>& nameOffsets);
    bool BuildPagesFromLengthPrefixedNames(uint64_t start, uint32_t size, const uint32_t* nameOffsets);
    bool CheckEntries(uint64_t dataSize) const;
};

bool VHArchiveTableLoader::ReadEntries(uint64_t start, uint32_t count, const std::unique_ptr<uint32_t[]>& nameOffsets)
{
    if (count == 0)
        return true;
    const uint32_t bytes = count * kEntryRecordSize;
    std::unique_ptr<uint8_t[]> records(new (std::nothrow) uint8_t[bytes]);
    if (!records || !table.mEntries.AddCapacity(int32_t(count)))
        return RefuseData(kLog, "no memory for %u entries", count);
    if (ReadAt(container, start, records.get(), bytes) != bytes)
        return RefuseData(kLog, "the entry table cannot be read");
    const bool lengthPrefixedNames = table.mVersionIndex == 0;
    // Filled in place (the block holds exactly count entries), then counted once.
    VHArchiveEntry* entries = table.mEntries.mpStorage;
    for (uint32_t i = 0; i < count; ++i)
    {
        const uint8_t* record = records.get() + size_t(i) * kEntryRecordSize;
        VHArchiveEntry& entry = entries[i];
        entry.mNameCRC = LoadU64(record);
        entry.mOffset = LoadU64(record + 8);
        if (lengthPrefixedNames)
        {
            nameOffsets[i] = LoadU32(record + 16);
            entry.mSize = LoadU32(record + 20);
            // Placed when the name pages are built.
            entry.mNamePageIndex = 0;
            entry.mNamePageOffset = 0;
        }
        else
        {
            entry.mSize = LoadU32(record + 16);
            entry.mNamePageIndex = LoadU16(record + 24);
            entry.mNamePageOffset = LoadU16(record + 26);
        }
    }
    table.mEntries.mSize = int32_t(count);
    return true;
}

// Copies every name (text and a terminating zero) into 64 KiB pages in entry order; a name that
// does not fit in the rest of a page starts the next one. The layout is planned first, so that
// the pages are allocated once at their final size.
bool VHArchiveTableLoader::BuildPagesFromLengthPrefixedNames(uint64_t start, uint32_t size, const uint32_t* nameOffsets)
{
    std::unique_ptr<uint8_t[]> source(new (std::nothrow) uint8_t[size > 0 ? size : 1]);
    if (!source)
        return RefuseData(kLog, "no memory for a name table of %u bytes", size);
    if (size > 0 && ReadAt(container, start, source.get(), size) != size)
        return RefuseData(kLog, "the name table cannot be read");

    const uint32_t count = table.GetCount();
    std::unique_ptr<SourceName[]> names(new (std::nothrow) SourceName[count > 0 ? count : 1]);
    if (!names)
        return RefuseData(kLog, "no memory for %u names", count);
    // Every two consecutive pages hold more than one page of text, and names stored apart copy at
    // most N bytes (each loses its 4-byte length and gains a zero), plus one byte per entry for
    // names that entries share. Beyond that, overlapping names would turn a small file into a
    // huge allocation.
    const uint64_t copied = uint64_t(size) + count;
    const uint64_t pageLimit = std::min<uint64_t>(2 * ((copied + kPageSize - 1) / kPageSize) + 1, 0x10000);
    uint64_t page = 0;
    uint32_t position = 0;
    for (uint32_t i = 0; i < count; ++i)
    {
        const uint32_t offset = nameOffsets[i];
        if (offset > size || size - offset < 4)
            return RefuseData(kLog, "entry %u: name offset %u is outside the name table", i, offset);
        const uint32_t length = LoadU32(source.get() + offset);
        if (length > size - offset - 4)
            return RefuseData(kLog, "entry %u: name of %u bytes runs past the name table", i, length);
        if (length >= kPageSize)
            return RefuseData(kLog, "entry %u: name of %u bytes does not fit in a page", i, length);
        if (position + length + 1 > kPageSize)
        {
            ++page;
            position = 0;
        }
        if (page >= pageLimit)
            return RefuseData(kLog, "names need more pages than the name table can fill");
        names[i] = {offset + 4, length};
        table.mEntries[int32_t(i)].mNamePageIndex = uint16_t(page);
        table.mEntries[int32_t(i)].mNamePageOffset = uint16_t(position);
        position += length + 1;
    }
    const uint64_t pageCount = count > 0 && position > 0 ? page + 1 : page;
    const uint64_t pageBytes = pageCount * kPageSize;
    table.mpBuiltPages.reset(new (std::nothrow) uint8_t[pageBytes > 0 ? pageBytes : 1]());
    if (!table.mpBuiltPages)
        return RefuseData(kLog, "no memory for %" PRIu64 " name pages", pageCount);
    for (uint32_t i = 0; i < count; ++i)
    {
        const VHArchiveEntry& entry = table.mEntries[int32_t(i)];
        std::memcpy(table.mpBuiltPages.get() + size_t(entry.mNamePageIndex) * kPageSize + entry.mNamePageOffset,
                    source.get() + names[i].textOffset, names[i].length);
    }
    table.mNameBytes = pageBytes;
    table.mpNames = CreateBufferStream(locationAddress, table.mpBuiltPages.get(), pageBytes);
    return table.mpNames != nullptr;
}

bool VHArchiveTableLoader::CheckEntries(uint64_t dataSize) const
{
    for (uint32_t i = 0; i < table.GetCount(); ++i)
    {
        const VHArchiveEntry& entry = table.mEntries[int32_t(i)];
        if (entry.mOffset > dataSize || entry.mSize > dataSize - entry.mOffset)
            return RefuseData(kLog, "entry %u: %u bytes at %" PRIu64 " lie outside the data area of %" PRIu64 " bytes",
                              i, entry.mSize, entry.mOffset, dataSize);
        if (entry.mNamePageIndex >= table.mPageCount ||
            entry.mNamePageOffset >= table.GetPageLength(entry.mNamePageIndex))
            return RefuseData(kLog, "entry %u: name at page %u offset %u lies outside the name table", i,
                              entry.mNamePageIndex, entry.mNamePageOffset);
        if (i > 0 && table.mEntries[int32_t(i - 1)].mNameCRC > entry.mNameCRC)
            return RefuseData(kLog, "entry %u is out of name order", i);
    }
    return true;
}

Ptr<VHArchiveTable> VHArchiveTable::Load(const Ptr<DataStream>& file, const ResourceAddress& locationAddress)
{
    if (!file)
        return nullptr;
    Ptr<DataStream> container = OpenContainerStream(file, 0);
    if (!container)
        return RefuseDataWith<VHArchiveTable*>(nullptr, kLog, "the archive file is not a container");
    Header header;
    if (!ReadHeader(container, header))
        return nullptr;

    Ptr<VHArchiveTable> table(new (std::nothrow) VHArchiveTable());
    if (!table)
        return nullptr;
    VHArchiveTableLoader loader{*table, locationAddress, container, container->GetSize()};
    table->mVersionIndex = header.versionIndex;

    const uint64_t entryStart = HeaderSize(header.versionIndex);
    const uint64_t nameStart = entryStart + uint64_t(header.entryCount) * kEntryRecordSize;
    const uint64_t dataStart = nameStart + header.nameTableSize;
    // A cut header reads as zeros and gives an empty table, so only promised bytes are checked.
    if ((header.entryCount > 0 || header.nameTableSize > 0) && dataStart > loader.contentSize)
        return RefuseDataWith<VHArchiveTable*>(nullptr, kLog,
                                               "entries and names need %" PRIu64 " bytes, the file has %" PRIu64,
                                               dataStart, loader.contentSize);

    std::unique_ptr<uint32_t[]> nameOffsets;
    if (header.versionIndex == 0)
    {
        nameOffsets.reset(new (std::nothrow) uint32_t[header.entryCount > 0 ? header.entryCount : 1]);
        if (!nameOffsets)
            return nullptr;
    }
    if (!loader.ReadEntries(entryStart, header.entryCount, nameOffsets))
        return nullptr;

    if (header.versionIndex == 0)
    {
        if (!loader.BuildPagesFromLengthPrefixedNames(nameStart, header.nameTableSize, nameOffsets.get()))
            return nullptr;
    }
    else
    {
        table->mNameBytes = header.nameTableSize;
        // A sub-stream of size 0 would run to the end: an empty name table is an empty stream.
        table->mpNames = header.nameTableSize > 0 ? container->CreateSubStream(nameStart, header.nameTableSize)
                                                  : CreateBufferStream(locationAddress, nullptr, 0);
    }
    table->mPageCount = uint32_t((table->mNameBytes + kPageSize - 1) >> 16);

    const uint64_t dataSize = loader.contentSize > dataStart ? loader.contentSize - dataStart : 0;
    table->mpData = container->CreateSubStream(dataStart, 0);
    if (!table->mpNames || !table->mpData)
        return RefuseDataWith<VHArchiveTable*>(nullptr, kLog, "the name or data area cannot be opened");

    if (header.versionIndex == 0)
        std::sort(table->mEntries.mpStorage, table->mEntries.mpStorage + table->mEntries.mSize,
                  [](const VHArchiveEntry& a, const VHArchiveEntry& b) { return a.mNameCRC < b.mNameCRC; });
    if (!loader.CheckEntries(dataSize) || !table->BuildIndex())
        return nullptr;
    return table;
}

uint32_t VHArchiveTable::GetPageLength(uint32_t page) const
{
    if (page >= mPageCount)
        return 0;
    const uint64_t start = uint64_t(page) * kPageSize;
    return uint32_t(std::min<uint64_t>(kPageSize, mNameBytes - start));
}

bool VHArchiveTable::BuildIndex()
{
    const uint32_t count = GetCount();
    if (count == 0)
        return true;
    uint32_t bits = 0;
    while (bits < 20 && (2u << bits) <= count)
        ++bits;
    const uint32_t buckets = 1u << bits;
    mpBucketStarts.reset(new (std::nothrow) uint32_t[size_t(buckets) + 1]);
    if (!mpBucketStarts)
        return RefuseData(kLog, "no memory for the index of %u entries", count);
    mBucketShift = 64 - bits;
    uint32_t index = 0;
    for (uint32_t bucket = 0; bucket < buckets; ++bucket)
    {
        while (index < count && (bits == 0 ? 0 : mEntries[int32_t(index)].mNameCRC >> mBucketShift) < bucket)
            ++index;
        mpBucketStarts[bucket] = index;
    }
    mpBucketStarts[buckets] = count;
    return true;
}

const VHArchiveEntry* VHArchiveTable::Find(uint64_t nameCRC) const
{
    if (mEntries.mSize == 0)
        return nullptr;
    const uint64_t bucket = mBucketShift >= 64 ? 0 : nameCRC >> mBucketShift;
    const VHArchiveEntry* first = begin() + mpBucketStarts[bucket];
    const VHArchiveEntry* last = begin() + mpBucketStarts[bucket + 1];
    const VHArchiveEntry* found =
        std::lower_bound(first, last, nameCRC, [](const VHArchiveEntry& e, uint64_t crc) { return e.mNameCRC < crc; });
    return found != last && found->mNameCRC == nameCRC ? found : nullptr;
}

void PtrModifyRefCount(VHArchiveTable* table, int delta)
{
    if (table->mRefCount.fetch_add(delta, std::memory_order_acq_rel) + delta == 0)
        delete table;
}
