#include "network/HttpTransferRecords.h"

#include "address/ResourceConcreteLocation.h"
#include "network/HttpResult.h"
#include "streams/DataStream.h"
#include "streams/DataStreamOp.h"

#include "network/CurlLibrary.h"

#include <algorithm>

namespace
{

constexpr uint32_t kResumeReadPiece = 32768;

String DigestText(MD5Context& context)
{
    uint8_t digest[MD5_DIGEST_SIZE];
    MD5Final(digest, &context);
    return String::ToHex(digest, sizeof(digest));
}

// Appends as much of the bytes as the text holds without growing.
void AppendWithinCapacity(String& text, const char* data, size_t size)
{
    const size_t spare = text.capacity() - text.length();
    text.append(data, std::min(spare, size));
}

} // namespace

HttpDownloadSink::HttpDownloadSink(const Ptr<ResourceConcreteLocation>& location, const String& name,
                                   HttpResult* result)
    : mpLocation(location), mName(name), mpResult(result)
{
    MD5Init(&mMD5);
    if (mpResult != nullptr)
        mpResult->mBody.clear();
}

void HttpDownloadSink::Reset()
{
    mpStream = nullptr;
    mPosition = 0;
    if (mpResult != nullptr)
        mpResult->mBody.clear();
    MD5Init(&mMD5);
}

int64_t HttpDownloadSink::OpenExisting()
{
    mpStream = mpLocation->Open(Symbol(mName), ResourceOpenMode::ReadWrite, ResourceDisposition::OpenExisting);
    const uint64_t size = mpStream ? mpStream->GetSize() : 0;
    if (size == 0 || size > static_cast<uint64_t>(INT64_MAX))
    {
        Reset();
        return 0;
    }
    char piece[kResumeReadPiece];
    for (uint64_t offset = 0; offset < size;)
    {
        DataStreamOp op;
        op.mpBuffer = piece;
        op.mSize = static_cast<uint32_t>(std::min<uint64_t>(kResumeReadPiece, size - offset));
        op.mOffset = offset;
        if (!mpStream->Read(op) || op.mProcessed == 0)
        {
            Reset();
            return 0;
        }
        MD5Update(&mMD5, piece, op.mProcessed);
        if (mpResult != nullptr)
            AppendWithinCapacity(mpResult->mBody, piece, op.mProcessed);
        offset += op.mProcessed;
    }
    mPosition = static_cast<int64_t>(size);
    return mPosition;
}

void HttpDownloadSink::Finish()
{
    mpStream = nullptr;
    mMD5Text = DigestText(mMD5);
}

size_t HttpDownloadSink::Write(const char* data, size_t size)
{
    long status = 0;
    if (mpHandle != nullptr)
        Curl().easy_getinfo(mpHandle, CURLINFO_RESPONSE_CODE, &status);
    if (status / 100 != 2)
    {
        // An error page or an interim answer: seen in the preview, never written to the resource.
        if (mpResult != nullptr && mPosition == 0)
            AppendWithinCapacity(mpResult->mBody, data, size);
        return size;
    }
    if (!mpStream)
    {
        if (mbFailed)
            return 0;
        mpStream = mpLocation->CreateResource(mName, ResourceOpenMode::Write);
        if (!mpStream)
        {
            mbFailed = true;
            return 0;
        }
    }
    if (mpResult != nullptr)
        AppendWithinCapacity(mpResult->mBody, data, size);
    size_t written = 0;
    while (written < size)
    {
        DataStreamOp op;
        op.mpBuffer = const_cast<char*>(data + written);
        op.mSize = static_cast<uint32_t>(std::min<size_t>(size - written, UINT32_MAX));
        op.mOffset = static_cast<uint64_t>(mPosition);
        if (!mpStream->Write(op) || op.mProcessed == 0)
            break;
        MD5Update(&mMD5, data + written, op.mProcessed);
        mPosition += op.mProcessed;
        written += op.mProcessed;
    }
    return written;
}

size_t HttpDownloadSink::WriteCallback(char* data, size_t size, size_t count, void* sink)
{
    return static_cast<HttpDownloadSink*>(sink)->Write(data, size * count);
}

HttpUploadSource::HttpUploadSource(const Ptr<ResourceConcreteLocation>& location, const String& name)
    : mpLocation(location), mName(name)
{
    MD5Init(&mMD5);
}

void HttpUploadSource::Finish()
{
    mpStream = nullptr;
    mMD5Text = DigestText(mMD5);
}

void HttpUploadSource::Rewind()
{
    mPosition = 0;
    MD5Init(&mMD5);
}

size_t HttpUploadSource::Read(char* data, size_t size)
{
    if (!mpStream)
    {
        if (mbFailed)
            return 0;
        mpStream = mpLocation->Open(Symbol(mName), ResourceOpenMode::Read, ResourceDisposition::OpenExisting);
        if (!mpStream)
        {
            mbFailed = true;
            return 0;
        }
    }
    DataStreamOp op;
    op.mpBuffer = data;
    op.mSize = static_cast<uint32_t>(std::min<size_t>(size, UINT32_MAX));
    op.mOffset = static_cast<uint64_t>(mPosition);
    if (!mpStream->Read(op))
        return 0;
    MD5Update(&mMD5, data, op.mProcessed);
    mPosition += op.mProcessed;
    return op.mProcessed;
}

size_t HttpUploadSource::ReadCallback(char* data, size_t size, size_t count, void* source)
{
    return static_cast<HttpUploadSource*>(source)->Read(data, size * count);
}

size_t HttpStringSink::Write(const char* data, size_t size)
{
    if (static_cast<int64_t>(size) > mLimit - mBytesReceived || !mResponse.append(data, size))
        return 0;
    mBytesReceived += static_cast<int64_t>(size);
    return size;
}

size_t HttpStringSink::WriteCallback(char* data, size_t size, size_t count, void* sink)
{
    return static_cast<HttpStringSink*>(sink)->Write(data, size * count);
}
