#include "streams/MetaVersionFiles.h"

#include <sys/stat.h>

#include "containers/DCArray.h"
#include "core/text/String.h"
#include "core/thread/ScopedLock.h"
#include "os/CriticalSection.h"
#include "streams/DataStream.h"
#include "streams/DataStreamFile_Win.h"

namespace
{
struct FolderList
{
    CriticalSection mLock;
    DCArray<String> mFolders;
    String mToolMeta;
};

FolderList& Folders()
{
    static FolderList sList;
    return sList;
}

String JoinPath(const String& folder, const String& name)
{
    String path(folder);
    if (!path.empty() && path[path.length() - 1] != '/' && path[path.length() - 1] != '\\')
        path += "/";
    path += name;
    return path;
}

// The first folder holding the name (file names are matched case-insensitively), or null.
Ptr<DataStream> FindAndOpen(const String& name)
{
    FolderList& list = Folders();
    list.mLock.Enter();
    ScopedLock guard(&list.mLock);
    for (int32_t i = 0; i < list.mFolders.mSize; ++i)
    {
        Ptr<DataStream> stream = OpenFileHandle(JoinPath(list.mFolders[i], name), DataStreamFile_Win::kAccessRead,
                                                DataStreamFile_Win::kOpenExisting);
        if (stream)
            return stream;
    }
    return nullptr;
}
} // namespace

void AddVersionFileFolder(const String& folder)
{
    FolderList& list = Folders();
    list.mLock.Enter();
    ScopedLock guard(&list.mLock);
    list.mFolders.Push(folder);
}

void ClearVersionFileFolders()
{
    FolderList& list = Folders();
    list.mLock.Enter();
    ScopedLock guard(&list.mLock);
    list.mFolders.Truncate(0);
}

void SetToolMetaFolder(const String& folder)
{
    FolderList& list = Folders();
    list.mLock.Enter();
    ScopedLock guard(&list.mLock);
    list.mToolMeta = folder;
}

bool VersionFileExists(const String& name)
{
    return static_cast<bool>(FindAndOpen(name));
}

Ptr<DataStream> OpenVersionFile(const String& name)
{
    return FindAndOpen(name);
}

Ptr<DataStream> CreateVersionFile(const String& name, String* pPath)
{
    FolderList& list = Folders();
    String folder;
    {
        list.mLock.Enter();
        ScopedLock guard(&list.mLock);
        folder = list.mToolMeta;
    }
    if (folder.empty())
        return nullptr;
    const String path = JoinPath(folder, name);
    if (pPath)
        *pPath = path;
    return OpenFileHandle(path, DataStreamFile_Win::kAccessRead | DataStreamFile_Win::kAccessWrite,
                          DataStreamFile_Win::kCreateAlways);
}

void SetVersionFileReadOnly(const String& path)
{
    struct stat info;
    if (::stat(path.c_str(), &info) == 0)
        ::chmod(path.c_str(), info.st_mode & ~static_cast<mode_t>(S_IWUSR | S_IWGRP | S_IWOTH));
}
