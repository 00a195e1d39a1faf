#include "os/FileReplacement.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace os {

namespace {

std::string FolderOfPath(const std::string& path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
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

} // namespace

bool BeginFileReplacement(const char* path, FileReplacement& replacement, unsigned newFileMode)
{
    replacement = FileReplacement();
    if (path == nullptr || *path == '\0')
        return false;
    const std::string target = path;
    const size_t slash = target.rfind('/');
    const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    if (name.empty())
        return false;
    std::string temporary = FolderOfPath(target) + "/." + name + ".XXXXXX";
    const int file = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (file < 0)
        return false;
    struct stat existing;
    const mode_t mode = ::stat(path, &existing) == 0 ? (existing.st_mode & 07777) : NewFileMode(newFileMode);
    (void)::fchmod(file, mode);
    replacement.file = file;
    replacement.target = target;
    replacement.temporary = temporary;
    return true;
}

bool CommitFileReplacement(FileReplacement& replacement)
{
    if (replacement.file < 0)
        return false;
    const bool flushed = ::fsync(replacement.file) == 0;
    const bool closed = ::close(replacement.file) == 0;
    replacement.file = -1;
    if (!flushed || !closed || ::rename(replacement.temporary.c_str(), replacement.target.c_str()) != 0)
    {
        ::unlink(replacement.temporary.c_str());
        return false;
    }
    return SyncFolder(FolderOfPath(replacement.target));
}

void AbandonFileReplacement(FileReplacement& replacement)
{
    if (replacement.file < 0)
        return;
    ::close(replacement.file);
    replacement.file = -1;
    ::unlink(replacement.temporary.c_str());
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
            AbandonFileReplacement(replacement);
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return CommitFileReplacement(replacement);
}

} // namespace os
