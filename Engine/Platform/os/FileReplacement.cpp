#include "os/FileReplacement.h"

#include "os/FolderPath.h"

#include <cerrno>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace os
{

namespace
{

// The random part mkostemp fills in.
constexpr size_t kReplacementSuffixBytes = 6;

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

// Removes the temporary file, keeping the errno of the step that failed.
bool FailReplacement(FileReplacement& replacement)
{
    const int error = errno;
    if (replacement.file >= 0)
        ::close(replacement.file);
    replacement.file = -1;
    ::unlink(replacement.temporary.c_str());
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
    const int file = replacement.file;
    replacement.file = -1;
    if (::close(file) != 0)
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
    SyncFolder(FolderOfPath(replacement.target));
    return true;
}

bool CommitFileReplacement(FileReplacement& replacement)
{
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
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr)
        return;
    while (const dirent* entry = ::readdir(dir))
    {
        const std::string name = entry->d_name;
        if (name.size() == prefix.size() + kReplacementSuffixBytes && name.compare(0, prefix.size(), prefix) == 0)
            ::unlink((folder + "/" + name).c_str());
    }
    ::closedir(dir);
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
