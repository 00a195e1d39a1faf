#pragma once

// The reader of one archive file: it loads the archive's table on first use (reopening the file
// through the concrete location that holds it), answers lookups by name CRC, reads names from the
// name pages and opens entries as streams over the archive's data area. Names compare without
// regard to case because lookups use the name's Symbol.
//
// Thread safety: the lazy load, the unload and the shared page buffer of single-name reads are
// guarded by the reader's lock. Every query takes the current table by reference, so an unload
// (a disabled location) frees nothing a running query or listing still reads.

#include "address/ResourceAddress.h"
#include "address/ResourceLogicalLocation.h"
#include "core/object/Ptr.h"
#include "core/text/Symbol.h"
#include "os/CriticalSection.h"
#include "resources/archive/ArchiveTable.h"

#include <atomic>
#include <cstdint>
#include <memory>

class DataStream;
class String;
struct ResourceLocationInfo;

class VHArchive2
{
public:
    using ResourceEntry = VHArchiveEntry;

    // A reader for an opened archive file stream: always a reader. When the file's address belongs
    // to a registered concrete location the table loads on first use; otherwise (a stream that
    // cannot be reopened) it loads at once from the stream.
    static std::unique_ptr<VHArchive2> Create(const Ptr<DataStream>& stream);
    ~VHArchive2();

    VHArchive2(const VHArchive2&) = delete;
    VHArchive2& operator=(const VHArchive2&) = delete;

    // Makes sure the table is loaded, from the given stream or else by reopening the file; true
    // when a table is loaded. A failed load is tried again by the next use.
    bool LoadArchiveTable(const Ptr<DataStream>& stream = nullptr);
    // Drops the table while the file's location can still reopen the file; otherwise keeps it.
    void UnloadTable();
    bool IsTableLoaded();
    // Memory of the loaded table's entries and index, 0 when none is loaded.
    uint64_t GetTableBytes();

    // A copy of the entry, or false.
    bool FindArchiveEntry(const Symbol& name, ResourceEntry& entry);
    bool HasEntry(const Symbol& name);
    // A stream over the entry's bytes (an empty memory stream for an empty entry), or null.
    Ptr<DataStream> OpenEntry(const Symbol& name);
    // Writes the entry's size and offset (from the start of the data area); false when absent.
    bool GetEntryInfo(const Symbol& name, ResourceLocationInfo& info);
    // The stored name, empty when absent or unreadable.
    String GetEntryName(const Symbol& name);
    // With a pattern as ListArchiveNames; without, the Symbol of every entry (no name is read).
    bool GetNames(ResourceNameSet& out, const String* pattern);
    // The Symbol and stored name of every entry whose name matches the wildcard pattern (each
    // output only when given); false when no table could be loaded.
    bool ListArchiveNames(ResourceNameSet* symbols, ResourceFileNameSet* names, const String* pattern);

    bool StartCaching(int32_t mode);
    bool ResumeCaching();
    void StopCaching();
    bool IsCachingPending();

    const ResourceAddress& GetFileAddress() const { return mFileAddress; }
    const ResourceAddress& GetLocationAddress() const { return mLocationAddress; }
    // -1 before the first load, then 0, 1, 2 for "VHA2", "VHA3", "VHA4".
    int32_t GetFormatVersion() const { return mFormatVersion; }
    // Name pages read from the name stream, by name reads and listings.
    uint32_t GetPageReadCount() const { return mPageReads.load(std::memory_order_relaxed); }

private:
    explicit VHArchive2(const ResourceAddress& fileAddress);
    // The loaded table (loading it when needed), or null.
    Ptr<VHArchiveTable> AcquireTable(const Ptr<DataStream>& stream = nullptr);
    Ptr<DataStream> ReopenFile() const;

    ResourceAddress mFileAddress;
    ResourceAddress mLocationAddress;
    Ptr<VHArchiveTable> mpTable;
    std::unique_ptr<char[]> mpPageBuffer;
    std::atomic<int32_t> mFormatVersion{-1};
    int32_t mBufferedPage = -1;
    uint32_t mBufferedLength = 0;
    std::atomic<uint32_t> mPageReads{0};
    CriticalSection mLock;
};
