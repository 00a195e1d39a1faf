#pragma once

// One open file shared by every stream over it; the file is closed with the last reference.

#include "core/memory/PooledAllocation.h"
#include "core/object/Ptr.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

class FileHandle_Win
{
public:
    static constexpr size_t kPathCapacity = 260;

    // Takes ownership of the descriptor; path may be null (temporary files have none).
    static FileHandle_Win* Create(int file, const char* path);

    void ModifyRefCount(int32_t delta);
    int GetFile() const { return mFile; }
    const char* GetPath() const { return mPath; }

    POOLED_ALLOCATION("FileHandle_Win")

    std::atomic<int32_t> mRefCount{0};
    int mFile = -1;
    uint64_t mBasePosition = 0; // position of the file's first byte on its medium
    char mPath[kPathCapacity] = {};

private:
    FileHandle_Win() = default;
    ~FileHandle_Win();
};

inline void PtrModifyRefCount(FileHandle_Win* handle, int delta)
{
    handle->ModifyRefCount(delta);
}
