#pragma once

// The platform's folder kind: an in-memory index of the folder's file names (Symbol of the name to
// the name as stored, with its case), built once and changed only by its own create, delete and
// rename or by Refresh. Existence and listings come from the index; the file system is touched only
// to open, create, delete, rename, inspect or change access. Names that differ only in case share
// one entry: the folder is read in byte order of the names, so the one listed last (in that order)
// is kept. Sub-folders are listed live, keep their case, and folder links are never followed.
//
// Read only means no write permission bit is set. Full paths of 260 bytes or more (with the zero
// byte) are refused, never cut. Every operation runs under the folder's own recursive lock.

#include <cstdint>
#include <unordered_set>

#include "containers/Map.h"
#include "os/CriticalSection.h"
#include "resources/ResourceDirectory.h"

class ResourceDirectory_Win : public ResourceDirectory
{
public:
    // The folder path in native form ending with '/'; builds the index.
    explicit ResourceDirectory_Win(const String& path);
    ~ResourceDirectory_Win() override;

    // Normalises a path ('\' to '/', a trailing '/', existing components matched without regard
    // to case), refuses 258 bytes or more, creates missing folders when asked, and makes the
    // directory. Not registered.
    static Ptr<ResourceDirectory> CreateFolder(const String& path, bool createFolders);

    void Refresh() override;
    // The index changes only through this class, which reports each change.
    bool ReportsNameChanges() const override { return true; }
    bool GetResourceNames(ResourceFileNameSet& out, const String* pattern) override;
    bool GetResourceSymbols(ResourceNameSet& out, const String* pattern) override;
    bool ListSubdirectories(ResourceFileNameSet& out, const String* pattern) override;
    bool Exists(const Symbol& name, bool unused = false) override;
    int GetAccess(const Symbol& name) override;
    bool SetAccess(const Symbol& name, int access) override;
    bool GetInfo(const Symbol& name, ResourceLocationInfo& info) override;
    // Each file asked of the system by its name inside the folder, opened once for the whole set,
    // rather than by its full path: the folder's path is not walked again for every file.
    void GetFileSizes(const ResourceFileNameSet& names, uint64_t* sizes) override;
    // Each file opened for reading inside the folder, opened once, and sized by the open file
    // without making a stream of it; a file that does not open as a regular file under its stored
    // name takes the stream's own way, as the base does, so that the answers are those of opening
    // a stream of every file.
    bool GetReadableSizes(const ResourceNameSet& names, uint64_t* sizes) override;
    String GetPath(const Symbol& name) override;
    bool Delete(const Symbol& name) override;
    bool Rename(const Symbol& name, const String& newFileName) override;
    Ptr<DataStream> CreateResource(const String& fileName, ResourceOpenMode mode) override;
    Ptr<DataStream> Open(const Symbol& name, ResourceOpenMode mode, ResourceDisposition disposition) override;

private:
    // Rebuilds the index from the folder; false when the folder cannot be read (index empty).
    bool ScanNames();
    void ResetLookup();
    // The lookup every per-name operation starts with; sets mFullPath when found.
    bool Lookup(const Symbol& name);
    // mPath followed by the name; false (nothing set) when it would not fit kMaxFullPathBytes.
    bool FullPathOf(const String& fileName, String& fullPath) const;
    // The address the full path of the stored name (the file part of mFullPath, found by Lookup
    // under that Symbol) parses to, built from the folder's own; false when only the whole path's
    // parse can tell (the name or the folder holds address syntax).
    bool FileAddressOf(const Symbol& name, ResourceAddress& address) const;

    CriticalSection mLock;
    Symbol mLastName;
    String mFullPath;
    bool mbLastFound = false;
    Map<Symbol, String, std::less<Symbol>> mNames;
    // The same names by CRC, for existence: one probe instead of a walk down the tree.
    std::unordered_set<uint64_t> mNameCrcs;
    // What the path of a file in this folder parses to as its parent (interned; null when the
    // folder's path holds address syntax).
    const ResourceAddress* mpFileParent = nullptr;
};
