#pragma once

// The hand-written sides' durable replacement of a file, done as safely as the engine replaces the
// files it writes: a temporary file beside the target, of a name no other writer can be given
// (mkostemp) and with the target's permissions (0644 for a new file), written, synced, renamed over
// the target, and the folder synced so that the rename lasts. (The engine also locks its temporary
// file against its own sweep of leftovers.)

#include <cstddef>
#include <string>

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

// False when any step failed (the temporary file is then removed).
inline bool WriteFileDurably(const std::string& folder, const std::string& target, const void* bytes, size_t size)
{
    const size_t slash = target.find_last_of('/');
    std::string temporary =
        folder + "/." + (slash == std::string::npos ? target : target.substr(slash + 1)) + ".XXXXXX";
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat existing;
    const mode_t mode = ::stat(target.c_str(), &existing) == 0 ? (existing.st_mode & 07777) : 0644;
    bool written = ::fchmod(fd, mode) == 0 && ::write(fd, bytes, size) == static_cast<ssize_t>(size) &&
                   ::fsync(fd) == 0 && ::rename(temporary.c_str(), target.c_str()) == 0;
    if (!written)
        ::unlink(temporary.c_str());
    written = ::close(fd) == 0 && written;
    const int directory = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    written = written && directory >= 0 && ::fsync(directory) == 0;
    if (directory >= 0)
        ::close(directory);
    return written;
}
