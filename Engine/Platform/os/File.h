#pragma once

// Files by descriptor: positioned reads and writes (no shared file pointer), size, truncation and
// anonymous temporary files. Paths are native; see os/Path.h for paths written on Windows.

#include <cstdint>

namespace os
{

enum FileAccess : uint32_t
{
    eFileAccess_Read = 1,
    eFileAccess_Write = 2,
};

enum class FileDisposition
{
    CreateAlways, // create, or replace (empty) an existing file
    OpenAlways,   // open, creating the file when missing
    OpenExisting, // open; fails when missing
};

constexpr int kInvalidFile = -1;

// A descriptor, or kInvalidFile. Opening for reading only never truncates: CreateAlways then acts
// as OpenAlways.
int OpenFile(const char* path, uint32_t access, FileDisposition disposition);
// A file opened for reading and writing that has no name and disappears with its last descriptor,
// in the user's temporary folder; kInvalidFile on failure.
int CreateTempFile();
void CloseFile(int file);

// Reads up to size bytes at offset; true with *transferred < size at the end of the file.
bool ReadFileAt(int file, void* buffer, uint32_t size, uint64_t offset, uint32_t* transferred);
// Writes size bytes at offset; false when not all of them could be written.
bool WriteFileAt(int file, const void* buffer, uint32_t size, uint64_t offset, uint32_t* transferred);
bool GetFileSize(int file, uint64_t* size);
// Sets the file's length (64-bit), growing it with zero bytes or cutting it.
bool TruncateFile(int file, uint64_t size);

} // namespace os
