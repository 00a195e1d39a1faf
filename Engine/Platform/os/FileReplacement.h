#pragma once

// Writing a file whole or not at all, for every file the engine writes for the user (preferences,
// saves, bundles): the bytes go to a temporary file beside the target, which is flushed to disk and
// renamed over the target, and the folder is synced, so that a kill or a power loss at any moment
// leaves either the old file or the new one, never a part of either. A step that fails removes the
// temporary file and leaves errno as the failing call set it.
//
// Several writers may replace the same file at once (two saves of one engine, two engines on one
// user folder): each holds an exclusive lock on its own temporary file from its creation until it
// has its final name, and removes no other writer's temporary file.

#include <cstddef>
#include <string>

namespace os
{

struct FileReplacement
{
    int file = -1;         // the temporary file, open for reading and writing
    std::string target;    // the path it replaces
    std::string temporary; // its own path, in the target's folder: ".<name>.XXXXXX"
};

// Creates the temporary file beside path, with the target's permissions (for a new file newFileMode
// less the umask); false, with nothing created, when it cannot be made.
bool BeginFileReplacement(const char* path, FileReplacement& replacement, unsigned newFileMode = 0644);
// Flushes the temporary file to disk; it stays open (and locked) until it is installed.
bool FlushFileReplacement(FileReplacement& replacement);
// After the flush: renames the temporary file over the target, closes it, then syncs the folder
// (a folder that cannot be synced only weakens durability: the replacement stands).
bool InstallFileReplacement(FileReplacement& replacement);
// Both steps; but when the target already holds exactly the written bytes (a file of at most 1 MB
// saved again unchanged), the temporary file is removed instead and the target left untouched.
bool CommitFileReplacement(FileReplacement& replacement);
// Closes and removes the temporary file; the target keeps its old bytes.
void AbandonFileReplacement(FileReplacement& replacement);
// Removes the temporary files that writers killed before their rename left beside path: only those
// that no writer can own, being older than this process's start and locked by nobody. A folder is
// listed once per process (only files there at that moment can be older than the process); the
// names found are tried again while they stay locked.
void RemoveAbandonedFileReplacements(const char* path);
// Forgets the folders listed so far, as a new process starts without them: the next removal in
// each folder lists it again.
void ForgetListedReplacementFolders();

// The whole-buffer form: path holds exactly these bytes afterwards, or what it held before.
bool ReplaceFileContents(const char* path, const void* bytes, size_t size, unsigned newFileMode = 0644);

} // namespace os
