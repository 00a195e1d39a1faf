#pragma once
// Replaces a file on disk so that a crash or a failed write at any moment leaves either the old
// file or the new one, never a mixture or a truncated file: the bytes go to a temporary file in
// the same folder, which is flushed to disk, renamed over the target, and then the folder itself
// is flushed so the rename survives a power cut. The old file is never opened for writing. The
// temporary file is named ".<file name>.XXXXXX"; one left by a process killed before its rename is
// removed by the next write of the same file.
//
// Tests inject faults here: a write that fails after a number of bytes with a chosen error, and a
// function called at fixed points of the sequence (a child process kills itself there).
#include <cstddef>
#include <cstdint>
#include <string>

struct BundleWriteFaults
{
    enum Point : int32_t
    {
        ePoint_MidCopy = 0,      // after the first piece reached the temporary file
        ePoint_BeforeRename = 1, // the temporary file is complete and flushed
        ePoint_AfterRename = 2,  // the new file has its name, the folder is not flushed yet
    };
    // Bytes the temporary file accepts before every further write fails (negative: no limit).
    int64_t mFailAfterBytes = -1;
    // The error such a failed write reports (ENOSPC for a full disk).
    int32_t mErrno = 0;
    // Called at each point with the point; null: nothing.
    void (*mpAtPoint)(int32_t point) = nullptr;
};

// The faults applied to every following write (a copy is kept); Reset clears them.
void SetBundleWriteFaults(const BundleWriteFaults& faults);
void ResetBundleWriteFaults();

// Writes size bytes as folder/fileName (folder may end in '/'). False on any failure, with the
// error number in *pErrno when given; the target is then untouched and no temporary file is left.
bool WriteFileDurably(const std::string& folder, const std::string& fileName, const uint8_t* pData, size_t size,
                      int32_t* pErrno = nullptr);
