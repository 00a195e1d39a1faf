#pragma once

// One open file shared by every stream over it; the file is closed with the last reference. A file
// opened to be written anew is a replacement (os/FileReplacement.h): its bytes go to a temporary
// file beside it, which replaces the file when the last reference goes, unless a write failed.

#include "core/memory/PooledAllocation.h"
#include "core/object/Ptr.h"
#include "os/FileReplacement.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

class FileHandle_Win
{
public:
    static constexpr size_t kPathCapacity = 260;

    // Takes ownership of the descriptor; path may be null (temporary files have none).
    static FileHandle_Win* Create(int file, const char* path);
    // Takes over a begun replacement; it is committed (or abandoned after a failed write) with the
    // last reference.
    static FileHandle_Win* CreateReplacing(os::FileReplacement& replacement, const char* path);
    void NoteWriteFailed() { mbWriteFailed.store(true, std::memory_order_relaxed); }

    void ModifyRefCount(int32_t delta);
    int GetFile() const { return mFile; }
    const char* GetPath() const { return mPath; }

    POOLED_ALLOCATION("FileHandle_Win")

    std::atomic<int32_t> mRefCount{0};
    int mFile = -1;
    uint64_t mBasePosition = 0; // position of the file's first byte on its medium
    char mPath[kPathCapacity] = {};
    os::FileReplacement mReplacement; // file -1: not a replacement
    std::atomic<bool> mbWriteFailed{false};

private:
    FileHandle_Win() = default;
    ~FileHandle_Win();
};

inline void PtrModifyRefCount(FileHandle_Win* handle, int delta)
{
    handle->ModifyRefCount(delta);
}
