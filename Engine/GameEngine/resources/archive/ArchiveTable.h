#pragma once

// The loaded table of contents of one archive file: the entries sorted by name CRC, a stream over
// the name pages and a stream over the data area. A table is immutable once loaded and shared by
// reference count, so a reader can drop its table (when its location is disabled) while lookups,
// listings and opens that took it earlier finish with the entries they hold.
//
// Archive layout (little-endian, offsets in the container's uncompressed content): magic "VHA2",
// "VHA3" or "VHA4" read as a u32 with the first character in the top byte; versions 2 and 3 then
// hold a header word (at most 14, otherwise unused); then the name table size N and the entry
// count C; then C records of 28 bytes, the name table of N bytes and the data area up to the end.
// Version 2 keeps length-prefixed names anywhere in its name table and entries in any order; it is
// converted at load into the 64 KiB zero-terminated name pages that versions 3 and 4 store, so
// every later name access works alike.

#include "address/ResourceAddress.h"
#include "containers/DCArray.h"
#include "core/object/Ptr.h"

#include <atomic>
#include <cstdint>
#include <memory>

class DataStream;

// One entry in memory: only fixed-size fields, the names stay in the name pages. The reader
// publishes it as VHArchive2::ResourceEntry, the name its type description carries (described in
// resources/archive/ArchiveTypes.cpp, with the array of the table).
struct VHArchiveEntry
{
    uint64_t mNameCRC = 0;
    uint64_t mOffset = 0; // from the start of the data area
    uint32_t mSize = 0;
    uint16_t mNamePageIndex = 0;
    uint16_t mNamePageOffset = 0;
};
static_assert(sizeof(VHArchiveEntry) == 24, "an entry costs 24 bytes of memory");

constexpr const char* MetaTypeNameOf(MetaTypeTag<VHArchiveEntry>)
{
    return "VHArchive2::ResourceEntry";
}
template <>
MetaClassDescription* GetMetaClassDescription<VHArchiveEntry>();

namespace VHArchiveFormat
{

constexpr uint32_t Magic(char version)
{
    return 0x56484100u | uint8_t(version);
}
constexpr uint32_t kMagicV2 = Magic('2');
constexpr uint32_t kMagicV3 = Magic('3');
constexpr uint32_t kMagicV4 = Magic('4');
constexpr uint32_t kMaxHeaderWord = 14;
constexpr uint32_t kMaxNameTableSize = 0x10000000;
constexpr uint32_t kMaxEntryCount = 0xFFFFF;
constexpr uint32_t kEntryRecordSize = 28;
constexpr uint32_t kPageSize = 0x10000;

// 16 for versions 2 and 3 (index 0 and 1), 12 for version 4 (index 2).
constexpr uint32_t HeaderSize(int32_t versionIndex)
{
    return versionIndex == 2 ? 12u : 16u;
}

} // namespace VHArchiveFormat

class VHArchiveTable
{
public:
    // The table of the archive file, or null (with the reason on the console) when the file is not
    // a container, has an unknown magic, breaks a bound, or holds an entry whose name or bytes lie
    // outside their areas. A header cut short reads its missing fields as 0 (an empty table).
    // Sub-streams and entry streams take addresses below locationAddress.
    static Ptr<VHArchiveTable> Load(const Ptr<DataStream>& file, const ResourceAddress& locationAddress);

    // The entry of that CRC (any one of equal CRCs) or null.
    const VHArchiveEntry* Find(uint64_t nameCRC) const;

    const VHArchiveEntry* begin() const { return mEntries.mpStorage; }
    const VHArchiveEntry* end() const { return mEntries.mpStorage + mEntries.mSize; }
    uint32_t GetCount() const { return uint32_t(mEntries.mSize); }
    // The entry array itself, sorted by name CRC (read only: the table is shared).
    const DCArray<VHArchiveEntry>& GetEntries() const { return mEntries; }
    uint32_t GetPageCount() const { return mPageCount; }
    // The bytes of page `page` that exist (the last page may be shorter than 64 KiB).
    uint32_t GetPageLength(uint32_t page) const;
    // 0 for "VHA2", 1 for "VHA3", 2 for "VHA4".
    int32_t GetVersionIndex() const { return mVersionIndex; }
    // Memory of the entries and their index (version 2 also keeps its built name pages).
    uint64_t GetTableBytes() const
    {
        const uint64_t buckets = mEntries.mSize == 0 ? 0 : (uint64_t(1) << (64 - mBucketShift)) + 1;
        return uint64_t(mEntries.mCapacity) * sizeof(VHArchiveEntry) + buckets * sizeof(uint32_t);
    }

    const Ptr<DataStream>& GetDataStream() const { return mpData; }
    const Ptr<DataStream>& GetNameStream() const { return mpNames; }

    friend void PtrModifyRefCount(VHArchiveTable* table, int delta);

private:
    VHArchiveTable() = default;

    std::atomic<int32_t> mRefCount{0};
    // Builds the bucket index over the sorted entries; false without memory.
    bool BuildIndex();

    // Sized once at load to exactly the entry count.
    DCArray<VHArchiveEntry> mEntries;
    // The first entry of every bucket of CRCs sharing their top bits (one more element closes the
    // last bucket): a lookup searches only its bucket, about one entry, instead of the whole
    // table, which at 100,000 entries saves a dozen cache misses for some 2-4 bytes an entry.
    std::unique_ptr<uint32_t[]> mpBucketStarts;
    uint32_t mBucketShift = 64;
    uint32_t mPageCount = 0;
    uint64_t mNameBytes = 0;
    int32_t mVersionIndex = -1;
    // Version 2 only: the name pages built at load (the name stream reads them).
    std::unique_ptr<uint8_t[]> mpBuiltPages;
    Ptr<DataStream> mpNames;
    Ptr<DataStream> mpData;

    friend struct VHArchiveTableLoader;
};
