#pragma once

// The concrete location that serves the resources of one archive file (scheme "vharch"). It owns
// its reader, loads the archive's table when enabled and drops it when disabled, and controls the
// disk caching of the archive's data. Archives are read-only: writing, creating, deleting and
// renaming are refused.
//
// Every archive location is also kept in one list of its own, oldest first, which the lookups by
// archive file name walk.

#include "address/ResourceConcreteLocation.h"
#include "core/text/String.h"
#include "os/CriticalSection.h"

#include <cstdint>
#include <functional>
#include <memory>

class VHArchive2;

class ResourceLocation_VHArchive : public ResourceConcreteLocation
{
public:
    // Cache modes: none, copy into memory, copy to the disk cache now, copy to it paused.
    static constexpr int32_t kCacheNone = -1;
    static constexpr int32_t kCacheMemory = 0;
    static constexpr int32_t kCacheDisk = 1;
    static constexpr int32_t kCacheDiskPaused = 2;

    // Registers the location and appends it to the archive list; the reader is attached after.
    ResourceLocation_VHArchive(Symbol name, const String& archiveName);
    ~ResourceLocation_VHArchive() override;

    // Replaces the reader (the old one is destroyed); the new reader, or null.
    VHArchive2* SetArchive(std::unique_ptr<VHArchive2> reader);
    VHArchive2* GetArchive() const { return mpArchive.get(); }
    const String& GetArchiveName() const { return mArchiveName; }
    int32_t GetCacheMode();
    bool IsCachingRequested();

    void Enable() override;
    void Disable() override;
    bool IsEnabled() override;
    bool GetResourceNames(ResourceNameSet& out, const String* pattern) override;
    bool GetResourceFileNames(ResourceFileNameSet& out, const String* pattern) override;
    ResourceAddress GetAddress() override;
    bool HasResource(const Symbol& name) override;
    // The names are the open archive's, which changes only through SetArchive (reported).
    bool ReportsNameChanges() override { return true; }
    int GetAccess(const Symbol& name) override;
    bool SetAccess(const Symbol& name, int access) override;
    bool PrepareWrite(const Symbol& name) override;
    bool GetInfo(const Symbol& name, ResourceLocationInfo& info) override;
    String GetFileName(const Symbol& name) override;
    Ptr<DataStream> Open(const Symbol& name, ResourceOpenMode mode, ResourceDisposition disposition) override;
    bool Delete(const Symbol& name) override;
    bool Rename(const Symbol& name, const String& newFileName) override;
    // Not caching: remember the mode and start it (unless -1). Caching: 2 -> 1 resumes the paused
    // copy, -1 stops it; other changes are ignored.
    void SetCacheMode(int mode) override;
    bool IsCachePending() override;
    Ptr<DataStream> Create(const String& fileName, ResourceOpenMode mode) override;

    // Visits every archive location, oldest first, until the visitor answers false (under the
    // list's lock: the visitor must not create or delete archive locations).
    static void ForEach(const std::function<bool(ResourceLocation_VHArchive&)>& visit);
    static uint32_t GetCount();

private:
    friend struct ArchiveLocationList;
    ResourceLocation_VHArchive* mpPrevArchive = nullptr;
    ResourceLocation_VHArchive* mpNextArchive = nullptr;
    std::unique_ptr<VHArchive2> mpArchive;
    String mArchiveName;
    bool mbEnabled = false;
    bool mbCachingRequested = false;
    int32_t mCacheMode = kCacheNone;
    // Guards the enabled flag and the caching state.
    CriticalSection mStateLock;
};
