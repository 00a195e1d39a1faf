#include "resources/ResourceDirectory_Win.h"

#include "address/ResourceAddress.h"
#include "address/ResourceLocationInfo.h"
#include "address/RootNameCache.h"
#include "containers/Set.h"
#include "os/Path.h"
#include "streams/DataStream.h"
#include "streams/DataStreamFile_Win.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
constexpr mode_t kWriteBits = S_IWUSR | S_IWGRP | S_IWOTH;
// Characters that make the parse of a path more than a folder and a name: a member separator, a
// scheme or drive, a separator to turn into '/'.
constexpr const char* kAddressSyntax = "!:\\";
// The same, and what makes a name no resource name.
constexpr const char* kNameSyntax = "!:\\/<>*?";

struct FolderLockScope
{
    explicit FolderLockScope(CriticalSection& lock) : mLock(lock) { mLock.Enter(); }
    ~FolderLockScope() { mLock.Leave(); }
    FolderLockScope(const FolderLockScope&) = delete;
    FolderLockScope& operator=(const FolderLockScope&) = delete;
    CriticalSection& mLock;
};

enum class EntryKind
{
    Other,
    File,
    Folder,
};

// What an entry of the folder is. A link to a file counts as the file; a link to a folder is
// neither (folder links are never descended).
EntryKind KindOf(const std::string& folder, const dirent& entry)
{
    unsigned char type = entry.d_type;
    if (type == DT_REG)
        return EntryKind::File;
    if (type == DT_DIR)
        return EntryKind::Folder;
    if (type != DT_LNK && type != DT_UNKNOWN)
        return EntryKind::Other;
    const std::string path = folder + entry.d_name;
    struct stat info;
    if (lstat(path.c_str(), &info) != 0)
        return EntryKind::Other;
    if (S_ISDIR(info.st_mode))
        return EntryKind::Folder;
    if (S_ISLNK(info.st_mode) && stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode))
        return EntryKind::File;
    return S_ISREG(info.st_mode) ? EntryKind::File : EntryKind::Other;
}

// The names of the folder's entries of one kind, in byte order.
bool ListFolder(const std::string& folder, EntryKind kind, std::vector<std::string>& names)
{
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr)
        return false;
    while (const dirent* entry = readdir(dir))
    {
        if (KindOf(folder, *entry) == kind)
            names.emplace_back(entry->d_name);
    }
    closedir(dir);
    std::sort(names.begin(), names.end());
    return true;
}

bool MatchesPattern(const String* pattern, const char* name)
{
    return pattern == nullptr || String::MatchesWildcard(pattern->c_str(), name);
}
} // namespace

Ptr<ResourceDirectory> ResourceDirectory_Win::CreateFolder(const String& path, bool createFolders)
{
    std::string text = os::NativePathFromWindows(path.c_str());
    if (text.empty() || text.back() != '/')
        text += '/';
    if (text.size() >= kMaxFolderPathBytes)
        return nullptr;
    text = os::ResolvePathCaseInsensitive(text);
    if (text.empty() || text.back() != '/')
        text += '/';
    if (text.size() >= kMaxFolderPathBytes)
        return nullptr;
    // A folder that is there already (the usual case: the user and temporary folders of every start)
    // needs no creation: one look instead of a refused creation for each folder on its path.
    struct stat info;
    if (createFolders && (stat(text.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)))
    {
        // Every prefix up to a separator, from the second character on; failures are ignored.
        for (size_t i = 1; i < text.size(); ++i)
            if (text[i] == '/' && text[i - 1] != '/')
                mkdir(text.substr(0, i + 1).c_str(), 0777);
    }
    return new ResourceDirectory_Win(String(text.c_str()));
}

ResourceDirectory_Win::ResourceDirectory_Win(const String& path) : ResourceDirectory(path), mFullPath(path)
{
    // Every file of the folder parses to the same parent: found once, from a name of no syntax.
    if (path.length() > 0 && path[0] == '/' && path.find_first_of(kAddressSyntax) == String::npos)
    {
        const ResourceAddress probe(path + "a", ResourceAddress::eScheme_File);
        if (probe.mScheme == ResourceAddress::eScheme_File && probe.mName == Symbol("a"))
            mpFileParent = probe.mpParent;
    }
    ScanNames();
}

ResourceDirectory_Win::~ResourceDirectory_Win() = default;

bool ResourceDirectory_Win::ScanNames()
{
    FolderLockScope lock(mLock);
    mNames.clear();
    mNameCrcs.clear();
    std::vector<std::string> names;
    if (!ListFolder(mPath.c_str(), EntryKind::File, names))
    {
        NoteResourceNamesChanged();
        return false;
    }
    // Sized once for the whole listing: a user folder of hundreds of event-log stores would
    // otherwise rehash the set some ten times while it fills.
    mNameCrcs.reserve(names.size());
    for (const std::string& name : names)
    {
        if (mPath.length() + name.size() >= kMaxFullPathBytes)
            continue; // a path that could not be named in full
        const Symbol symbol(name.c_str());
        mNames.insert_or_assign(symbol, String(name.c_str()));
        mNameCrcs.insert(symbol.GetCRC());
    }
    NoteResourceNamesChanged();
    return true;
}

void ResourceDirectory_Win::ResetLookup()
{
    mLastName = Symbol();
    mFullPath = mPath;
    mbLastFound = false;
}

void ResourceDirectory_Win::Refresh()
{
    FolderLockScope lock(mLock);
    ResetLookup();
    ScanNames();
}

bool ResourceDirectory_Win::FullPathOf(const String& fileName, String& fullPath) const
{
    if (mPath.length() + fileName.length() >= kMaxFullPathBytes)
        return false;
    fullPath = mPath;
    fullPath += fileName;
    return true;
}

bool ResourceDirectory_Win::FileAddressOf(const Symbol& name, ResourceAddress& address) const
{
    const char* fileName = mFullPath.c_str() + mPath.length();
    if (mpFileParent == nullptr || *fileName == '\0' || std::strpbrk(fileName, kNameSyntax) != nullptr)
        return false;
    // The index keys every stored name by its Symbol, so the name looked up is the stored name's.
    address = ResourceAddress(ResourceAddress::eScheme_File, name, mpFileParent);
    return true;
}

bool ResourceDirectory_Win::Lookup(const Symbol& name)
{
    if (name == mLastName)
        return mbLastFound;
    mbLastFound = false;
    mLastName = name;
    auto found = mNames.find(name);
    if (found == mNames.end())
        return false;
    mbLastFound = FullPathOf(found->second, mFullPath);
    return mbLastFound;
}

bool ResourceDirectory_Win::Exists(const Symbol& name, bool)
{
    FolderLockScope lock(mLock);
    // The index only ever takes names whose full path fits, so existence needs no path built.
    if (name == mLastName)
        return mbLastFound;
    return mNameCrcs.count(name.GetCRC()) != 0;
}

bool ResourceDirectory_Win::GetResourceNames(ResourceFileNameSet& out, const String* pattern)
{
    FolderLockScope lock(mLock);
    for (const auto& entry : mNames)
        if (MatchesPattern(pattern, entry.second.c_str()))
            out.insert(entry.second);
    return true;
}

bool ResourceDirectory_Win::GetResourceSymbols(ResourceNameSet& out, const String* pattern)
{
    FolderLockScope lock(mLock);
    // The index keys every stored name by its Symbol, in Symbol order: each goes in at the set's end
    // when the set was empty, and no text is copied or hashed again.
    for (const auto& [symbol, name] : mNames)
        if (MatchesPattern(pattern, name.c_str()))
            out.insert(out.end(), symbol);
    return true;
}

bool ResourceDirectory_Win::ListSubdirectories(ResourceFileNameSet& out, const String* pattern)
{
    FolderLockScope lock(mLock);
    std::vector<std::string> names;
    if (!ListFolder(mPath.c_str(), EntryKind::Folder, names))
        return false;
    for (const std::string& name : names)
    {
        if (name[0] == '.' || !MatchesPattern(pattern, name.c_str()))
            continue; // ".", ".." and hidden folders
        String path = mPath;
        path += name.c_str();
        path += "/";
        out.insert(path);
    }
    return true;
}

int ResourceDirectory_Win::GetAccess(const Symbol& name)
{
    FolderLockScope lock(mLock);
    if (!Lookup(name))
        return 0;
    struct stat info;
    if (stat(mFullPath.c_str(), &info) != 0 || (info.st_mode & kWriteBits) == 0)
        return 1;
    return 3;
}

bool ResourceDirectory_Win::SetAccess(const Symbol& name, int access)
{
    FolderLockScope lock(mLock);
    if (!Lookup(name))
        return false;
    struct stat info;
    if (stat(mFullPath.c_str(), &info) != 0)
        return false;
    const mode_t current = info.st_mode & 07777;
    const mode_t wanted = (access & 2) != 0 ? (current | S_IWUSR) : (current & ~kWriteBits);
    return wanted == current || chmod(mFullPath.c_str(), wanted) == 0;
}

bool ResourceDirectory_Win::GetInfo(const Symbol& name, ResourceLocationInfo& info)
{
    FolderLockScope lock(mLock);
    if (!Lookup(name))
        return false;
    struct statx details;
    if (statx(AT_FDCWD, mFullPath.c_str(), 0, STATX_SIZE | STATX_MTIME | STATX_BTIME, &details) != 0)
        return false;
    info.mSize = details.stx_size;
    // Folders that keep no creation time report the last write in its place.
    const bool hasBirth = (details.stx_mask & STATX_BTIME) != 0;
    const int64_t created = hasBirth ? details.stx_btime.tv_sec : details.stx_mtime.tv_sec;
    // A file written once (a session store, a saved page) was made and last written in the same
    // second: its local time is worked out once for both stamps.
    if (info.mCreationTime.FromTime(created) && created == details.stx_mtime.tv_sec)
        info.mModificationTime = info.mCreationTime;
    else
        info.mModificationTime.FromTime(details.stx_mtime.tv_sec);
    return true;
}

void ResourceDirectory_Win::GetFileSizes(const ResourceFileNameSet& names, uint64_t* sizes)
{
    FolderLockScope lock(mLock);
    // Without a handle on the folder (no descriptor left) each file goes by its full path.
    const int folder = open(mPath.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    for (const String& name : names)
    {
        // What GetInfo finds: the stored name of the index, a plain name inside the folder.
        const auto found = mNames.find(Symbol(name));
        String path;
        struct statx details;
        const bool sized =
            found != mNames.end() && (folder >= 0 ? statx(folder, found->second.c_str(), 0, STATX_SIZE, &details) == 0
                                                  : FullPathOf(found->second, path) &&
                                                        statx(AT_FDCWD, path.c_str(), 0, STATX_SIZE, &details) == 0);
        *sizes++ = sized ? details.stx_size : 0;
    }
    if (folder >= 0)
        close(folder);
}

bool ResourceDirectory_Win::GetReadableSizes(const ResourceNameSet& names, uint64_t* sizes)
{
    FolderLockScope lock(mLock);
    // Each file is opened for reading, as a stream of it would be, but inside the folder and without
    // making the stream: a file that opens is a regular file whose size is its stream's.
    const int folder = open(mPath.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    bool all = true;
    for (const Symbol& name : names)
    {
        const auto found = mNames.find(name);
        if (folder >= 0 && found != mNames.end())
        {
            const int file = openat(folder, found->second.c_str(), O_RDONLY | O_CLOEXEC);
            struct stat details;
            const bool regular = file >= 0 && fstat(file, &details) == 0 && S_ISREG(details.st_mode);
            if (file >= 0)
                close(file);
            if (regular)
            {
                *sizes++ = uint64_t(details.st_size);
                continue;
            }
        }
        // Whatever did not open as a regular file under its stored name takes the stream's own way
        // (other letter cases, what a folder or a refused file answers).
        Ptr<DataStream> stream = Open(name, ResourceOpenMode::Read, ResourceDisposition::OpenExisting);
        if (!stream)
        {
            all = false;
            break;
        }
        *sizes++ = stream->GetSize();
    }
    if (folder >= 0)
        close(folder);
    return all;
}

String ResourceDirectory_Win::GetPath(const Symbol& name)
{
    FolderLockScope lock(mLock);
    if (!Lookup(name))
        return String();
    return String(mFullPath.c_str() + mPath.length());
}

bool ResourceDirectory_Win::Delete(const Symbol& name)
{
    FolderLockScope lock(mLock);
    if (!Lookup(name))
        return false;
    struct stat info;
    if (stat(mFullPath.c_str(), &info) == 0 && (info.st_mode & kWriteBits) == 0)
        chmod(mFullPath.c_str(), (info.st_mode & 07777) | S_IWUSR);
    if (unlink(mFullPath.c_str()) != 0)
        return false;
    ResetLookup();
    mNames.erase(name);
    mNameCrcs.erase(name.GetCRC());
    NoteResourceNamesChanged();
    return true;
}

bool ResourceDirectory_Win::Rename(const Symbol& name, const String& newFileName)
{
    FolderLockScope lock(mLock);
    String target;
    if (!IsPlainFileName(newFileName) || !FullPathOf(newFileName, target) || !Lookup(name))
        return false;
    if (rename(mFullPath.c_str(), target.c_str()) != 0)
        return false;
    mbLastFound = true;
    mLastName = Symbol(newFileName);
    mFullPath = target;
    mNames.erase(name);
    mNameCrcs.erase(name.GetCRC());
    mNames.insert_or_assign(mLastName, newFileName);
    mNameCrcs.insert(mLastName.GetCRC());
    NoteResourceNamesChanged();
    return true;
}

Ptr<DataStream> ResourceDirectory_Win::CreateResource(const String& fileName, ResourceOpenMode mode)
{
    FolderLockScope lock(mLock);
    if (!WantsWrite(mode) || !IsPlainFileName(fileName))
        return nullptr;
    // A file that exists under another case is the one truncated, and keeps its stored name.
    const Symbol name(fileName);
    auto known = mNames.find(name);
    const String storedName = known != mNames.end() ? known->second : fileName;
    String path;
    if (!FullPathOf(storedName, path))
        return nullptr;
    // The index holds every file of the folder under its stored case, so the name is matched
    // already: the file is opened under exactly that name, without listing the folder (a listing
    // per new file would make filling a folder cost the square of its files).
    Ptr<DataStream> stream = OpenFileHandle(path, AccessBitsOf(mode), DataStreamFile_Win::kCreateAlwaysExactName);
    if (!stream)
    {
        ResetLookup();
        return nullptr;
    }
    mLastName = name;
    mFullPath = path;
    mbLastFound = true;
    if (known == mNames.end())
    {
        mNames.insert_or_assign(name, storedName);
        mNameCrcs.insert(name.GetCRC());
        NoteResourceNamesChanged();
    }
    return stream;
}

Ptr<DataStream> ResourceDirectory_Win::Open(const Symbol& name, ResourceOpenMode mode, ResourceDisposition disposition)
{
    if (mode == ResourceOpenMode::None)
        return nullptr;
    FolderLockScope lock(mLock);
    mLastName = Symbol();
    mbLastFound = false;
    if (!Lookup(name))
        return nullptr;
    ResourceAddress address;
    const bool built = FileAddressOf(name, address);
    // Written anew (saves, preferences), a file is replaced whole or not at all: a kill during the
    // write keeps the old one.
    return OpenFileHandle(mFullPath, AccessBitsOf(mode),
                          disposition == ResourceDisposition::CreateAlways ? DataStreamFile_Win::kReplaceWhole
                                                                           : DataStreamFile_Win::kOpenExisting,
                          built ? &address : nullptr);
}
