#include "resources/bundle/BundleFileWriter.h"

#include "os/FileReplacement.h"

#include <cerrno>
#include <cstdlib>
#include <mutex>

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
    os::RemoveAbandonedFileReplacements(target.c_str());
    os::FileReplacement replacement;
    bool ok = os::BeginFileReplacement(target.c_str(), replacement);
    if (ok && !WriteAll(replacement.file, pData, size, faults))
    {
        const int error = errno;
        os::AbandonFileReplacement(replacement);
        errno = error;
        ok = false;
    }
    ok = ok && os::FlushFileReplacement(replacement);
    if (ok)
        AtPoint(faults, BundleWriteFaults::ePoint_BeforeRename);
    ok = ok && os::InstallFileReplacement(replacement);
    if (pErrno != nullptr)
        *pErrno = ok ? 0 : errno;
    if (ok)
        AtPoint(faults, BundleWriteFaults::ePoint_AfterRename);
    return ok;
}
