#pragma once

// One folder on disk seen as a flat set of files. A process-wide registry makes sure one folder is
// represented by one object however many locations or callers ask for it; registered directories
// live until ReleaseAll empties the registry at engine shutdown.
//
// The platform kind (ResourceDirectory_Win) keeps an index of the folder's file names and answers
// existence and listings from it; this base holds what every kind shares: the registry, copying,
// deleting everything, the recursive sub-folder walk and the deferred streams.

#include "address/ResourceAddress.h"
#include "address/ResourceLogicalLocation.h"
#include "address/ResourceOpenMode.h"
#include "core/object/ListNode.h"
#include "core/object/Ptr.h"
#include "core/text/String.h"
#include "core/text/Symbol.h"
#include "meta/MetaFwd.h"

#include <atomic>
#include <cstdint>

class DataStream;
struct ResourceLocationInfo;

class ResourceDirectory : public ListNode<ResourceDirectory>
{
public:
    // Refused folder paths: this many bytes or more (with the trailing separator).
    static constexpr size_t kMaxFolderPathBytes = 258;
    // Room for a file's full path with its terminating zero byte.
    static constexpr size_t kMaxFullPathBytes = 260;

    explicit ResourceDirectory(const String& path);
    virtual ~ResourceDirectory();

    ResourceDirectory(const ResourceDirectory&) = delete;
    ResourceDirectory& operator=(const ResourceDirectory&) = delete;

    // Rereads the folder (the base holds nothing to reread).
    virtual void Refresh() {}
    // Whether every change to the names Exists answers for is reported through
    // NoteResourceNamesChanged (address/RootNameCache.h).
    virtual bool ReportsNameChanges() const { return false; }
    // Deletes every listed file; true only if every deletion succeeded.
    virtual bool DeleteAll();
    // The stored file names that match the wildcard pattern (null: all).
    virtual bool GetResourceNames(ResourceFileNameSet& out, const String* pattern) = 0;
    // The Symbols of the names GetResourceNames lists. The base makes each listed name's Symbol; a
    // folder that keys its names by Symbol hands those over without listing the texts.
    virtual bool GetResourceSymbols(ResourceNameSet& out, const String* pattern);
    // The folder's own sub-folders, as full paths ending in '/'.
    virtual bool ListSubdirectories(ResourceFileNameSet& out, const String* pattern) = 0;
    // Every sub-folder beneath, recursively (each is registered on the way).
    virtual bool GetSubdirectories(ResourceFileNameSet& out, const String* pattern);
    virtual bool Exists(const Symbol& name, bool unused = false) = 0;
    // 0 absent, 1 read only, 3 read and write.
    virtual int GetAccess(const Symbol& name) = 0;
    virtual bool SetAccess(const Symbol& name, int access) = 0;
    virtual bool GetInfo(const Symbol& name, ResourceLocationInfo& info) = 0;
    // The size GetInfo reports for each file name, in the set's order (0 for a name it reports
    // nothing of): ResourceConcreteLocation::GetFileSizes of the folder's location.
    virtual void GetFileSizes(const ResourceFileNameSet& names, uint64_t* sizes);
    // The size each named file's stream reports when opened for reading, in the set's order; false
    // at the first file that cannot be opened for reading: ResourceConcreteLocation::
    // GetReadableSizes of the folder's location. The base opens each file.
    virtual bool GetReadableSizes(const ResourceNameSet& names, uint64_t* sizes);
    // The file name as stored, empty when absent.
    virtual String GetPath(const Symbol& name) = 0;
    virtual bool Delete(const Symbol& name) = 0;
    virtual bool Rename(const Symbol& name, const String& newFileName);
    // A new file (an existing one is truncated) for a mode with the write bit; null otherwise.
    virtual Ptr<DataStream> CreateResource(const String& fileName, ResourceOpenMode mode) = 0;
    // Copies a file into another name of this folder. Onto its own name: true, nothing done.
    virtual bool Copy(const Symbol& sourceName, const String& destFileName, bool overwrite);
    // CreateAlways truncates; OpenExisting requires the file to exist. Mode None answers null.
    virtual Ptr<DataStream> Open(const Symbol& name, ResourceOpenMode mode, ResourceDisposition disposition) = 0;

    // Streams that hold no open file between operations (see DataStreamDeferred); when not
    // deferred, the plain Open (OpenExisting) and CreateResource.
    Ptr<DataStream> OpenDeferred(bool deferred, const Symbol& name, ResourceOpenMode mode);
    Ptr<DataStream> CreateDeferred(bool deferred, const String& fileName, ResourceOpenMode mode);

    // The registered directory of that folder, or a new registered one; null when refused.
    static Ptr<ResourceDirectory> Create(const String& path, bool createFolders);
    // Registers a directory unless one of an equal address is registered.
    static void Register(const Ptr<ResourceDirectory>& directory);
    static Ptr<ResourceDirectory> FindByAddress(const ResourceAddress& address);
    static void RefreshAll();
    static void ReleaseAll();
    // The platform kind over a folder path (not registered); null when the path is refused.
    static Ptr<ResourceDirectory> CreatePlatformDirectory(const String& path, bool createFolders);

    // Whether a name can name a file directly inside a folder: not empty, no separator, no NUL,
    // not "." or "..", no drive prefix. Creating, renaming and copying refuse any other name.
    static bool IsPlainFileName(const String& fileName);
    // A plain file name whose full path in this folder fits kMaxFullPathBytes (never cut).
    bool AcceptsFileName(const String& fileName) const;

    int32_t ModifyRefCount(int32_t delta);

    // Where the folder's files came from. Only local folders (shipped with the game or made by the
    // engine) are trusted to hold scripts that the engine runs on its own, such as set descriptions.
    enum class Origin : uint8_t
    {
        Local,
        Downloaded,
        CloudSynced,
    };
    void SetOrigin(Origin origin) { mOrigin = origin; }
    Origin GetOrigin() const { return mOrigin; }

    String mPath;
    ResourceAddress mAddress;

private:
    std::atomic<int32_t> mRefCount{0};
    std::atomic<Origin> mOrigin{Origin::Local};
};

void PtrModifyRefCount(ResourceDirectory* directory, int delta);
// Named only, for the containers of counted pointers to folders; it has no description of its own.
constexpr const char* MetaTypeNameOf(MetaTypeTag<ResourceDirectory>)
{
    return "ResourceDirectory";
}
