#pragma once

// The per-transfer records of HttpCurl, each living on the stack of one transfer, with the libcurl
// callbacks that feed them.

#include "core/object/Ptr.h"
#include "core/text/String.h"
#include "os/MD5.h"

#include <cstddef>
#include <cstdint>

class DataStream;
class ResourceConcreteLocation;
struct HttpResult;

// Where a fetch writes the response body: the named resource of a location, created on the first
// bytes of a 2xx answer, with the MD5 of everything it holds. Bytes of any other answer never reach
// the resource. A preview of the first received bytes goes to the result's body as far as its
// spare capacity allows (the sink never enlarges it).
struct HttpDownloadSink
{
    HttpDownloadSink(const Ptr<ResourceConcreteLocation>& location, const String& name, HttpResult* result);

    // Opens the existing resource for reading and writing, reads it whole to rebuild the digest
    // and the preview, and continues at its end; answers its size (0 when unusable: the sink is
    // then as new).
    int64_t OpenExisting();
    // Drops the stream, the position, the preview and the digest.
    void Reset();
    // Drops the stream and keeps the digest's text.
    void Finish();
    size_t Write(const char* data, size_t size);

    static size_t WriteCallback(char* data, size_t size, size_t count, void* sink);

    bool mbFailed = false;
    int64_t mPosition = 0;
    Ptr<ResourceConcreteLocation> mpLocation;
    String mName;
    HttpResult* mpResult;
    MD5Context mMD5;
    String mMD5Text;
    Ptr<DataStream> mpStream;
    void* mpHandle = nullptr; // the transfer's easy handle, asked for the status of the answer
};

// What a push uploads: the named resource of a location, opened on the first read, with the MD5
// of the bytes sent.
struct HttpUploadSource
{
    HttpUploadSource(const Ptr<ResourceConcreteLocation>& location, const String& name);

    void Finish();
    // Back to the first byte, with a fresh digest: the request goes again.
    void Rewind();
    size_t Read(char* data, size_t size);

    static size_t ReadCallback(char* data, size_t size, size_t count, void* source);

    bool mbFailed = false;
    int64_t mPosition = 0;
    Ptr<ResourceConcreteLocation> mpLocation;
    String mName;
    MD5Context mMD5;
    String mMD5Text;
    Ptr<DataStream> mpStream;
};

// The response text of a push or a string fetch, up to a limit: bytes beyond it make the write
// fail, which ends the transfer with libcurl's write error.
struct HttpStringSink
{
    explicit HttpStringSink(int64_t limit) : mLimit(limit) {}

    size_t Write(const char* data, size_t size);

    static size_t WriteCallback(char* data, size_t size, size_t count, void* sink);

    int64_t mBytesReceived = 0;
    int64_t mLimit;
    String mResponse;
};
