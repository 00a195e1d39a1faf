#include "streams/FileHandle_Win.h"

#include "os/File.h"

#include <cstring>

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

FileHandle_Win::~FileHandle_Win()
{
    os::CloseFile(mFile);
}

void FileHandle_Win::ModifyRefCount(int32_t delta)
{
    if (mRefCount.fetch_add(delta, std::memory_order_acq_rel) + delta == 0)
        delete this;
}

