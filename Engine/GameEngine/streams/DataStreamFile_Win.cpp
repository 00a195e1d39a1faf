#include "streams/DataStreamFile_Win.h"

#include "core/text/String.h"
#include "os/File.h"
#include "os/Path.h"
#include "streams/StreamWindow.h"

#include <algorithm>
#include <string>

Ptr<DataStream> DataStreamFile_Win::Create(const ResourceAddress& address, const Ptr<FileHandle_Win>& handle,
                                           int32_t kind, uint64_t start, uint64_t size)
{
    if (!handle)
        return nullptr;
    return Ptr<DataStream>(new DataStreamFile_Win(address, handle, kind, start, size));
}

String DataStreamFile_Win::GetLongPathForm(const String& path)
{
    String copy(path);
    copy.SlashesToBackslashes();
    String result;
    if (copy.length() >= 2 && copy[0] == '\\' && copy[1] == '\\')
    {
        result = "\\\\?\\UNC\\";
        result.append(copy.c_str() + 2, copy.length() - 2);
    }
    else
    {
        result = "\\\\?\\";
        result.append(copy);
    }
    return result;
}

bool DataStreamFile_Win::Read(DataStreamOp& op)
{
    op.mOrderKey = mpHandle->mBasePosition + op.mOffset;
    return DataStream::Read(op);
}

JobHandle<DataStreamOp> DataStreamFile_Win::AsyncRead(const DataStreamOp& op)
{
    DataStreamOp ordered = op;
    ordered.mOrderKey = mpHandle->mBasePosition + op.mOffset;
    return DataStream::AsyncRead(ordered);
}

namespace
{
// One blocking transfer of `op` within the window [start, start + size) of the file:
// transfer(bytes, file offset, &done) moves the bytes. A request past the window moves nothing.
template <class Transfer>
bool TransferInWindow(DataStreamOp& op, uint64_t start, uint64_t size, Transfer&& transfer)
{
    const uint64_t n = StreamRange::Clip(op.mOffset, op.mSize, size);
    if (n == 0)
    {
        op.mProcessed = 0;
        return true;
    }
    uint32_t done = 0;
    if (!transfer(static_cast<uint32_t>(n), start + op.mOffset, &done))
        return false;
    op.mProcessed = done;
    return true;
}
} // namespace

bool DataStreamFile_Win::ReadBlocking(DataStreamOp& op)
{
    return TransferInWindow(op, mStart, mSize, [this, &op](uint32_t n, uint64_t at, uint32_t* done) {
        return os::ReadFileAt(mFile, op.mpBuffer, n, at, done);
    });
}

bool DataStreamFile_Win::WriteBlocking(DataStreamOp& op)
{
    const bool written = TransferInWindow(op, mStart, mSize, [this, &op](uint32_t n, uint64_t at, uint32_t* done) {
        return os::WriteFileAt(mFile, op.mpBuffer, n, at, done);
    });
    if (!written)
        mpHandle->NoteWriteFailed();
    return written;
}

void DataStreamFile_Win::GetInfo(DataStreamInfo& info, uint32_t flags)
{
    info.mKind = mKind;
    info.mBasePosition = mpHandle->mBasePosition;
    if ((flags & DataStreamInfo::kWantSize) == 0)
        return;
    uint64_t fileSize = 0;
    if (!os::GetFileSize(mFile, &fileSize))
        return;
    info.mSize = StreamWindow::VisibleSize(fileSize, mStart, mSize);
}

Ptr<DataStream> DataStreamFile_Win::GetSubStream(const DataStreamRange& range)
{
    Ptr<DataStream> answer;
    uint64_t start = 0;
    uint64_t size = 0;
    if (StreamWindow::AnswerSubStream(*this, range, mStart, mSize, answer, start, size))
        return answer;
    return Create(range.mAddress, mpHandle, mKind, start, size);
}

bool DataStreamFile_Win::Truncate(uint64_t size)
{
    if (size > UINT64_MAX - mStart)
        return false;
    return os::TruncateFile(mFile, mStart + size);
}

Ptr<DataStream> OpenFileHandle(const String& path, uint32_t access, uint32_t disposition)
{
    return OpenFileHandle(path, access, disposition, nullptr);
}

Ptr<DataStream> OpenFileHandle(const String& path, uint32_t access, uint32_t disposition,
                               const ResourceAddress* address)
{
    os::FileDisposition mode;
    const bool replaceWhole = disposition == DataStreamFile_Win::kReplaceWhole;
    switch (disposition)
    {
    case DataStreamFile_Win::kCreateAlways:
    case DataStreamFile_Win::kReplaceWhole:
    case DataStreamFile_Win::kCreateAlwaysExactName: mode = os::FileDisposition::CreateAlways; break;
    case DataStreamFile_Win::kOpenAlways: mode = os::FileDisposition::OpenAlways; break;
    case DataStreamFile_Win::kOpenExisting: mode = os::FileDisposition::OpenExisting; break;
    default: return nullptr;
    }
    // The native form of the long-path form is the path with every '\' made '/': built straight,
    // without the round trip through the long form.
    std::string exact(path.c_str(), path.length());
    std::replace(exact.begin(), exact.end(), '\\', '/');
    // An existing file opened under its exact name needs no search by case: the open is the
    // check, which saves a look-up of the path on every file read.
    // Nor does a file whose name the caller has already matched against the folder's names.
    const bool exactOnly = disposition == DataStreamFile_Win::kCreateAlwaysExactName;
    const int exactFile = mode == os::FileDisposition::OpenExisting || exactOnly
                              ? os::OpenFile(exact.c_str(), access, mode)
                              : os::kInvalidFile;
    Ptr<FileHandle_Win> handle;
    if (exactFile != os::kInvalidFile)
    {
        handle = Ptr<FileHandle_Win>(FileHandle_Win::Create(exactFile, path.c_str()));
    }
    else if (exactOnly)
    {
        return nullptr;
    }
    else if (const std::string native = os::ResolvePathCaseInsensitive(exact);
             replaceWhole && (access & DataStreamFile_Win::kAccessWrite) != 0)
    {
        // What a save killed before its rename left beside the file goes first.
        os::RemoveAbandonedFileReplacements(native.c_str());
        os::FileReplacement replacement;
        if (!os::BeginFileReplacement(native.c_str(), replacement))
            return nullptr;
        handle = Ptr<FileHandle_Win>(FileHandle_Win::CreateReplacing(replacement, path.c_str()));
    }
    else
    {
        const int file = os::OpenFile(native.c_str(), access, mode);
        if (file == os::kInvalidFile)
            return nullptr;
        handle = Ptr<FileHandle_Win>(FileHandle_Win::Create(file, path.c_str()));
    }
    if (!handle)
        return nullptr;
    if (address != nullptr)
        return DataStreamFile_Win::Create(*address, handle, 0, 0, 0);
    return DataStreamFile_Win::Create(ResourceAddress(path, ResourceAddress::eScheme_File), handle, 0, 0, 0);
}

Ptr<DataStream> CreateTempFileStream(const ResourceAddress& address)
{
    const int file = os::CreateTempFile();
    if (file == os::kInvalidFile)
        return nullptr;
    Ptr<FileHandle_Win> handle(FileHandle_Win::Create(file, nullptr));
    if (!handle)
        return nullptr;
    return DataStreamFile_Win::Create(address, handle, 0, 0, 0);
}
