#include "os/FileReplacement.h"

#include "os/FolderPath.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace os
{

namespace
{

// The random part mkostemp fills in.
constexpr size_t kReplacementSuffixBytes = 6;

// File times come from a coarse clock that may stand a little behind the wall clock: a temporary
// file counts as older than this process only when it is older by more than that.
constexpr time_t kFileTimeSlackSeconds = 1;

// When this process started, on the wall clock that file times use: a temporary file made before
// it cannot belong to a writer of this process, and one made after it may belong to a writer
// (of any process) that has not locked it yet.
const timespec gProcessStart = [] {
    timespec now = {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return now;
}();

bool OlderThanProcess(const struct stat& info)
{
    return info.st_mtim.tv_sec + kFileTimeSlackSeconds < gProcessStart.tv_sec;
}

// Removes the temporary file at path when no writer can own it: it is older than this process and
// nobody holds its lock. The lock taken here keeps it until the name is gone.
bool RemoveIfAbandoned(const std::string& path)
{
    const int file = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (file < 0)
        return errno == ENOENT;
    struct stat opened;
    struct stat named;
    bool gone = false;
    if (::fstat(file, &opened) == 0 && S_ISREG(opened.st_mode) && OlderThanProcess(opened) &&
        ::flock(file, LOCK_EX | LOCK_NB) == 0 && ::lstat(path.c_str(), &named) == 0 && named.st_ino == opened.st_ino &&
        named.st_dev == opened.st_dev)
        gone = ::unlink(path.c_str()) == 0 || errno == ENOENT;
    ::close(file);
    return gone;
}

// The folders already listed by this process, each with the names found there that may be the
// temporary file of an earlier writer and were not removed yet. A temporary file that no writer of
// an earlier process left is younger than this process and never removed, so one listing of a
// folder finds every file that can ever be removed there: replacing a file does not read the
// folder again, however many files it holds. Candidates still locked stay listed for later tries.
std::mutex gLeftoverLock;
std::unordered_map<std::string, std::vector<std::string>> gLeftovers;

std::vector<std::string> ListLeftoverCandidates(const std::string& folder)
{
    std::vector<std::string> names;
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr)
        return names;
    while (const dirent* entry = ::readdir(dir))
    {
        // ".<name>.XXXXXX" with a name of at least one byte.
        const size_t length = std::strlen(entry->d_name);
        if (entry->d_name[0] == '.' && length >= kReplacementSuffixBytes + 3 &&
            entry->d_name[length - kReplacementSuffixBytes - 1] == '.')
            names.emplace_back(entry->d_name, length);
    }
    ::closedir(dir);
    return names;
}

// A rename is durable only once the folder that holds the name is synced.
bool SyncFolder(const std::string& folder)
{
    const int descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0)
        return false;
    const bool synced = ::fsync(descriptor) == 0;
    ::close(descriptor);
    return synced;
}

mode_t NewFileMode(unsigned requested)
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return static_cast<mode_t>(requested) & ~mask;
}

// Files no larger than this are compared with the new bytes before a commit; larger ones (bundles,
// big saves) are replaced without reading them back.
constexpr off_t kComparedFileBytes = 1 << 20;

// True when the file at the target's path already holds exactly the temporary file's bytes. Every
// file the engine writes goes through a flushed replacement, so bytes found equal under the name
// are already on disk: rewriting them would cost two flushes and store nothing new.
bool TargetHoldsTheSameBytes(const FileReplacement& replacement)
{
    struct stat written;
    struct stat existing;
    if (replacement.file < 0 || ::fstat(replacement.file, &written) != 0 ||
        ::stat(replacement.target.c_str(), &existing) != 0 || !S_ISREG(existing.st_mode) ||
        written.st_size != existing.st_size || written.st_size > kComparedFileBytes)
        return false;
    const int target = ::open(replacement.target.c_str(), O_RDONLY | O_CLOEXEC);
    if (target < 0)
        return false;
    char ours[4096];
    char theirs[sizeof(ours)];
    bool same = true;
    for (off_t at = 0; same && at < written.st_size;)
    {
        const size_t want = static_cast<size_t>(std::min<off_t>(sizeof(ours), written.st_size - at));
        same = ::pread(replacement.file, ours, want, at) == static_cast<ssize_t>(want) &&
               ::pread(target, theirs, want, at) == static_cast<ssize_t>(want) && std::memcmp(ours, theirs, want) == 0;
        at += static_cast<off_t>(want);
    }
    ::close(target);
    return same;
}

// Removes the temporary file, keeping the errno of the step that failed.
bool FailReplacement(FileReplacement& replacement)
{
    const int error = errno;
    // Unlinked before the close lets go of its lock.
    ::unlink(replacement.temporary.c_str());
    if (replacement.file >= 0)
        ::close(replacement.file);
    replacement.file = -1;
    errno = error;
    return false;
}

} // namespace

bool BeginFileReplacement(const char* path, FileReplacement& replacement, unsigned newFileMode)
{
    replacement = FileReplacement();
    const std::string target = path != nullptr ? path : "";
    const std::string name = NameOfPath(target);
    if (name.empty())
    {
        errno = EINVAL;
        return false;
    }
    std::string temporary = FolderOfPath(target) + "/." + name + "." + std::string(kReplacementSuffixBytes, 'X');
    const int file = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (file < 0)
        return false;
    // Held until the file has its final name, so that no sweep of leftovers takes it from us. A
    // file system without locks still leaves the file to the age rule.
    (void)::flock(file, LOCK_EX | LOCK_NB);
    struct stat existing;
    const mode_t mode = ::stat(path, &existing) == 0 ? (existing.st_mode & 07777) : NewFileMode(newFileMode);
    (void)::fchmod(file, mode);
    replacement.file = file;
    replacement.target = target;
    replacement.temporary = temporary;
    return true;
}

bool FlushFileReplacement(FileReplacement& replacement)
{
    if (replacement.file < 0)
    {
        errno = EBADF;
        return false;
    }
    if (::fsync(replacement.file) != 0)
        return FailReplacement(replacement);
    return true;
}

bool InstallFileReplacement(FileReplacement& replacement)
{
    if (replacement.temporary.empty())
    {
        errno = EINVAL;
        return false;
    }
    if (::rename(replacement.temporary.c_str(), replacement.target.c_str()) != 0)
        return FailReplacement(replacement);
    replacement.temporary.clear();
    // The bytes are flushed and named: the close only lets go of the lock.
    if (replacement.file >= 0)
        ::close(replacement.file);
    replacement.file = -1;
    SyncFolder(FolderOfPath(replacement.target));
    return true;
}

bool CommitFileReplacement(FileReplacement& replacement)
{
    // Nothing new to store: the file keeps its bytes, its name and its times.
    if (TargetHoldsTheSameBytes(replacement))
    {
        AbandonFileReplacement(replacement);
        return true;
    }
    return FlushFileReplacement(replacement) && InstallFileReplacement(replacement);
}

void AbandonFileReplacement(FileReplacement& replacement)
{
    if (replacement.file < 0 && replacement.temporary.empty())
        return;
    FailReplacement(replacement);
    replacement.temporary.clear();
}

void RemoveAbandonedFileReplacements(const char* path)
{
    const std::string target = path != nullptr ? path : "";
    const std::string folder = FolderOfPath(target);
    const std::string prefix = "." + NameOfPath(target) + ".";
    std::lock_guard<std::mutex> guard(gLeftoverLock);
    auto found = gLeftovers.find(folder);
    if (found == gLeftovers.end())
        found = gLeftovers.emplace(folder, ListLeftoverCandidates(folder)).first;
    std::vector<std::string>& candidates = found->second;
    for (size_t i = 0; i < candidates.size();)
    {
        const std::string& name = candidates[i];
        if (name.size() == prefix.size() + kReplacementSuffixBytes && name.compare(0, prefix.size(), prefix) == 0 &&
            RemoveIfAbandoned(folder + "/" + name))
        {
            candidates[i] = std::move(candidates.back());
            candidates.pop_back();
            continue;
        }
        ++i;
    }
}

void ForgetListedReplacementFolders()
{
    std::lock_guard<std::mutex> guard(gLeftoverLock);
    gLeftovers.clear();
}

bool ReplaceFileContents(const char* path, const void* bytes, size_t size, unsigned newFileMode)
{
    FileReplacement replacement;
    if (!BeginFileReplacement(path, replacement, newFileMode))
        return false;
    size_t done = 0;
    while (done < size)
    {
        const ssize_t n = ::write(replacement.file, static_cast<const char*>(bytes) + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
        {
            if (n == 0)
                errno = EIO;
            return FailReplacement(replacement);
        }
        done += static_cast<size_t>(n);
    }
    return CommitFileReplacement(replacement);
}

} // namespace os
