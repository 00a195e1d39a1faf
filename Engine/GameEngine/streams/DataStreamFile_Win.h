#pragma once

#include "streams/DataStream.h"
#include "streams/FileHandle_Win.h"

class String;

// A stream over a range of an open file. Transfers are positioned (each request carries its file
// offset), so one open file serves any number of streams, ranges and threads at once.
class DataStreamFile_Win : public DataStream
{
public:
    POOLED_ALLOCATION("DataStreamFile_Win")

    // Access flags of OpenFileHandle.
    static constexpr uint32_t kAccessRead = 1;
    static constexpr uint32_t kAccessWrite = 2;
    // Dispositions of OpenFileHandle.
    static constexpr uint32_t kCreateAlways = 0;
    static constexpr uint32_t kOpenAlways = 1;
    static constexpr uint32_t kOpenExisting = 2;
    static constexpr uint32_t kReplaceWhole = 3;
    static constexpr uint32_t kCreateAlwaysExactName = 4;

    static Ptr<DataStream> Create(const ResourceAddress& address, const Ptr<FileHandle_Win>& handle, int32_t kind,
                                  uint64_t start, uint64_t size);

    // The long-path form a path is handed to the system in: '/' becomes '\', a network path
    // "\\server\..." becomes "\\?\UNC\server\...", any other gets "\\?\" in front.
    static String GetLongPathForm(const String& path);

    bool Read(DataStreamOp& op) override;
    bool ReadBlocking(DataStreamOp& op) override;
    bool WriteBlocking(DataStreamOp& op) override;
    void GetInfo(DataStreamInfo& info, uint32_t flags) override;
    Ptr<DataStream> GetSubStream(const DataStreamRange& range) override;
    // Sets the end of the file at `size` bytes past the stream's start (full 64-bit sizes).
    bool Truncate(uint64_t size) override;
    // Reads of one file at equal priority and deadline run in ascending file position.
    JobHandle<DataStreamOp> AsyncRead(const DataStreamOp& op) override;

    Ptr<FileHandle_Win> mpHandle;
    int mFile = -1;
    int32_t mKind = 0;
    uint64_t mStart = 0;
    uint64_t mSize = 0; // 0: to the end of the file

private:
    DataStreamFile_Win(const ResourceAddress& address, const Ptr<FileHandle_Win>& handle, int32_t kind, uint64_t start,
                       uint64_t size)
        : DataStream(address), mpHandle(handle), mFile(handle->GetFile()), mKind(kind), mStart(start), mSize(size)
    {
    }
};

// Opens a file as a stream: access bit 0 read, bit 1 write; disposition 0 creates or replaces,
// 1 opens or creates, 2 opens an existing file, 3 replaces the file whole or not at all (opened for
// writing, its streams write a temporary file beside it, which takes its place when the last stream
// goes, unless a write failed: os/FileReplacement.h; for reading only it is 0), 4 is 0 for a path
// whose case the caller has matched already (a folder that keeps its own index of names): no other
// case is searched for, which would list the folder. Opening for reading only never truncates. Null when the file
// cannot be opened or the disposition is unknown.
Ptr<DataStream> OpenFileHandle(const String& path, uint32_t access, uint32_t disposition);
// The same, the stream taking the given address (the one the path parses to, which a caller that
// knows the folder's address can build without parsing the whole path); null: parsed from the path.
Ptr<DataStream> OpenFileHandle(const String& path, uint32_t access, uint32_t disposition,
                               const ResourceAddress* address);
// An anonymous temporary file, gone when its last stream is released; null on failure.
Ptr<DataStream> CreateTempFileStream(const ResourceAddress& address);
