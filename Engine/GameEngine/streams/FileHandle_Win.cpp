#include "streams/FileHandle_Win.h"

#include "core/diag/Diagnostics.h"
#include "os/File.h"

#include <cstring>
#include <unistd.h>

FileHandle_Win* FileHandle_Win::Create(int file, const char* path)
{
    FileHandle_Win* handle = new FileHandle_Win();
    if (handle == nullptr)
    {
        os::CloseFile(file);
        return nullptr;
    }
    handle->mFile = file;
    if (path != nullptr)
    {
        std::strncpy(handle->mPath, path, kPathCapacity - 1);
        handle->mPath[kPathCapacity - 1] = '\0';
    }
    return handle;
}

FileHandle_Win* FileHandle_Win::CreateReplacing(os::FileReplacement& replacement, const char* path)
{
    FileHandle_Win* handle = Create(replacement.file, path);
    if (handle == nullptr)
    {
        replacement.file = -1; // closed by Create
        ::unlink(replacement.temporary.c_str());
        return nullptr;
    }
    handle->mReplacement = replacement;
    replacement.file = -1;
    return handle;
}

FileHandle_Win::~FileHandle_Win()
{
    if (mReplacement.file < 0)
    {
        os::CloseFile(mFile);
        return;
    }
    if (mbWriteFailed.load())
    {
        os::AbandonFileReplacement(mReplacement);
        EngineLog(LogLevel::Ordinary, "Streams", "%s: a write failed, the file keeps its previous contents\n", mPath);
    }
    else if (!os::CommitFileReplacement(mReplacement))
        EngineLog(LogLevel::Ordinary, "Streams", "%s: the written file could not replace the previous one\n", mPath);
}

void FileHandle_Win::ModifyRefCount(int32_t delta)
{
    if (mRefCount.fetch_add(delta, std::memory_order_acq_rel) + delta == 0)
        delete this;
}
