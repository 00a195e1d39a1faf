#include "streams/DataStreamFile_Win.h"

#include "core/String.h"
#include "os/File.h"
#include "os/Path.h"
#include "streams/DataStreamNull.h"
#include "streams/DataStreamSubStream.h"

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

bool DataStreamFile_Win::ReadBlocking(DataStreamOp& op)
{
    const uint64_t n = StreamRange::Clip(op.mOffset, op.mSize, mSize);
    if (n == 0)
    {
        op.mProcessed = 0;
        return true;
    }
    uint32_t read = 0;
    if (!os::ReadFileAt(mFile, op.mpBuffer, static_cast<uint32_t>(n), mStart + op.mOffset, &read))
        return false;
    op.mProcessed = read;
    return true;
}

bool DataStreamFile_Win::WriteBlocking(DataStreamOp& op)
{
    const uint64_t n = StreamRange::Clip(op.mOffset, op.mSize, mSize);
    if (n == 0)
    {
        op.mProcessed = 0;
        return true;
    }
    uint32_t written = 0;
    if (!os::WriteFileAt(mFile, op.mpBuffer, static_cast<uint32_t>(n), mStart + op.mOffset, &written))
        return false;
    op.mProcessed = written;
    return true;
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
    uint64_t size = fileSize > mStart ? fileSize - mStart : 0;
    if (mSize != 0 && mSize < size)
        size = mSize;
    info.mSize = size;
}

Ptr<DataStream> DataStreamFile_Win::GetSubStream(const DataStreamRange& range)
{
    if (range.mAddress == mAddress && range.mOffset == 0 && range.mSize == 0)
        return Ptr<DataStream>(this);
    uint64_t start = 0;
    uint64_t size = 0;
    if (!StreamRange::Nest(mStart, mSize, range.mOffset, range.mSize, start, size))
        return DataStreamNull::Create(range.mAddress);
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
    os::FileDisposition mode;
    switch (disposition)
    {
    case DataStreamFile_Win::kCreateAlways: mode = os::FileDisposition::CreateAlways; break;
    case DataStreamFile_Win::kOpenAlways: mode = os::FileDisposition::OpenAlways; break;
    case DataStreamFile_Win::kOpenExisting: mode = os::FileDisposition::OpenExisting; break;
    default: return nullptr;
    }
    const String longPath = DataStreamFile_Win::GetLongPathForm(path);
    const std::string native =
        os::ResolvePathCaseInsensitive(os::NativePathFromWindows(std::string(longPath.c_str(), longPath.length())));
    const int file = os::OpenFile(native.c_str(), access, mode);
    if (file == os::kInvalidFile)
        return nullptr;
    Ptr<FileHandle_Win> handle(FileHandle_Win::Create(file, path.c_str()));
    if (!handle)
        return nullptr;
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
