#include "os/File.h"

#include "os/Path.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace os
{

int OpenFile(const char* path, uint32_t access, FileDisposition disposition)
{
    if (path == nullptr || (access & (eFileAccess_Read | eFileAccess_Write)) == 0)
        return kInvalidFile;
    int flags = O_CLOEXEC;
    const bool read = (access & eFileAccess_Read) != 0;
    const bool write = (access & eFileAccess_Write) != 0;
    flags |= read && write ? O_RDWR : (write ? O_WRONLY : O_RDONLY);
    switch (disposition)
    {
    case FileDisposition::CreateAlways:
        flags |= O_CREAT;
        if (write)
            flags |= O_TRUNC;
        break;
    case FileDisposition::OpenAlways: flags |= O_CREAT; break;
    case FileDisposition::OpenExisting: break;
    }
    int fd;
    do
    {
        fd = ::open(path, flags, 0644);
    } while (fd < 0 && errno == EINTR);
    return fd < 0 ? kInvalidFile : fd;
}

int CreateTempFile()
{
    const std::string folder = GetTempFolder();
    int fd = kInvalidFile;
#ifdef O_TMPFILE
    fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd >= 0)
        return fd;
#endif
    std::string name = folder + "/vhtempXXXXXX";
    fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0)
        return kInvalidFile;
    ::unlink(name.c_str());
    return fd;
}

void CloseFile(int file)
{
    if (file >= 0)
        ::close(file);
}

bool ReadFileAt(int file, void* buffer, uint32_t size, uint64_t offset, uint32_t* transferred)
{
    uint32_t done = 0;
    bool result = true;
    while (done < size)
    {
        const ssize_t n =
            ::pread(file, static_cast<char*>(buffer) + done, size - done, static_cast<off_t>(offset + done));
        if (n < 0)
        {
            if (errno == EINTR)
                continue;
            result = false;
            break;
        }
        if (n == 0)
            break; // end of file
        done += static_cast<uint32_t>(n);
    }
    if (transferred != nullptr)
        *transferred = done;
    return result;
}

bool WriteFileAt(int file, const void* buffer, uint32_t size, uint64_t offset, uint32_t* transferred)
{
    uint32_t done = 0;
    bool result = true;
    while (done < size)
    {
        const ssize_t n =
            ::pwrite(file, static_cast<const char*>(buffer) + done, size - done, static_cast<off_t>(offset + done));
        if (n < 0)
        {
            if (errno == EINTR)
                continue;
            result = false;
            break;
        }
        if (n == 0)
        {
            result = false;
            break;
        }
        done += static_cast<uint32_t>(n);
    }
    if (transferred != nullptr)
        *transferred = done;
    return result;
}

bool GetFileSize(int file, uint64_t* size)
{
    struct stat info;
    if (::fstat(file, &info) != 0)
        return false;
    *size = static_cast<uint64_t>(info.st_size);
    return true;
}

bool TruncateFile(int file, uint64_t size)
{
    if (size > static_cast<uint64_t>(INT64_MAX))
        return false;
    int result;
    do
    {
        result = ::ftruncate(file, static_cast<off_t>(size));
    } while (result != 0 && errno == EINTR);
    return result == 0;
}

} // namespace os
