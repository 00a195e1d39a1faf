#include "resources/bundle/BundleFileWriter.h"

#include <cerrno>
#include <cstdlib>
#include <mutex>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
constexpr size_t kPieceBytes = 256 * 1024;

std::mutex gFaultsLock;
BundleWriteFaults gFaults;

BundleWriteFaults CurrentFaults()
{
    std::lock_guard<std::mutex> lock(gFaultsLock);
    return gFaults;
}

void AtPoint(const BundleWriteFaults& faults, int32_t point)
{
    if (faults.mpAtPoint != nullptr)
        faults.mpAtPoint(point);
}

// Writes every byte or fails with errno set; a fault limit cuts the write short as a full disk would.
bool WriteAll(int fd, const uint8_t* pData, size_t size, const BundleWriteFaults& faults)
{
    size_t done = 0;
    bool firstPiece = true;
    while (done < size)
    {
        size_t piece = size - done < kPieceBytes ? size - done : kPieceBytes;
        if (faults.mFailAfterBytes >= 0)
        {
            const uint64_t allowed = static_cast<uint64_t>(faults.mFailAfterBytes);
            if (done >= allowed)
            {
                errno = faults.mErrno != 0 ? faults.mErrno : EIO;
                return false;
            }
            if (piece > allowed - done)
                piece = static_cast<size_t>(allowed - done);
        }
        const ssize_t written = ::write(fd, pData + done, piece);
        if (written < 0)
        {
            if (errno == EINTR)
                continue;
            return false;
        }
        done += static_cast<size_t>(written);
        if (firstPiece)
        {
            firstPiece = false;
            AtPoint(faults, BundleWriteFaults::ePoint_MidCopy);
        }
    }
    return true;
}

// Temporary files of this target that a save killed before its rename left behind: the same name
// pattern as mkostemp makes below.
void RemoveStaleTemporaries(const std::string& folder, const std::string& fileName)
{
    const std::string prefix = "." + fileName + ".";
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr)
        return;
    while (const dirent* entry = ::readdir(dir))
    {
        const std::string name = entry->d_name;
        if (name.size() == prefix.size() + 6 && name.compare(0, prefix.size(), prefix) == 0)
            ::unlink((folder + "/" + name).c_str());
    }
    ::closedir(dir);
}

bool SyncFolder(const std::string& folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}
} // namespace

void SetBundleWriteFaults(const BundleWriteFaults& faults)
{
    std::lock_guard<std::mutex> lock(gFaultsLock);
    gFaults = faults;
}

void ResetBundleWriteFaults()
{
    SetBundleWriteFaults(BundleWriteFaults());
}

bool WriteFileDurably(const std::string& folder, const std::string& fileName, const uint8_t* pData, size_t size,
                      int32_t* pErrno)
{
    const BundleWriteFaults faults = CurrentFaults();
    std::string base = folder.empty() ? std::string(".") : folder;
    if (base.size() > 1 && base.back() == '/')
        base.pop_back();
    const std::string target = base + "/" + fileName;
    RemoveStaleTemporaries(base, fileName);
    std::string temporary = base + "/." + fileName + ".XXXXXX";
    int error = 0;
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
    {
        if (pErrno != nullptr)
            *pErrno = errno;
        return false;
    }
    // mkostemp makes the file private; a bundle is an ordinary file of the user.
    ::fchmod(fd, 0644);
    bool ok = WriteAll(fd, pData, size, faults) && ::fsync(fd) == 0;
    if (!ok)
        error = errno;
    if (::close(fd) != 0 && ok)
    {
        ok = false;
        error = errno;
    }
    if (ok)
    {
        AtPoint(faults, BundleWriteFaults::ePoint_BeforeRename);
        if (::rename(temporary.c_str(), target.c_str()) != 0)
        {
            ok = false;
            error = errno;
        }
    }
    if (!ok)
    {
        ::unlink(temporary.c_str());
        if (pErrno != nullptr)
            *pErrno = error;
        return false;
    }
    AtPoint(faults, BundleWriteFaults::ePoint_AfterRename);
    // The new file is in place; a folder that cannot be flushed only weakens durability.
    SyncFolder(base);
    if (pErrno != nullptr)
        *pErrno = 0;
    return true;
}
