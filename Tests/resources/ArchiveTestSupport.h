#pragma once

// Pieces of the archive tests: a concrete location that holds files in memory (so an archive file
// can be reopened through it and named by it), a stream that reports a large size and reads zeros
// past a few real bytes (for bounds near the format's limits without the memory), and the usual
// one-member archive.

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "address/ResourceAddress.h"
#include "address/ResourceConcreteLocation.h"
#include "containers/Set.h"
#include "core/text/String.h"
#include "core/text/Symbol.h"
#include "streams/DataStream.h"
#include "streams/DataStreamContainerCache.h"
#include "streams/MemoryStreams.h"
#include "support/ArchiveBuilder.h"
#include "support/WorkerServices.h"

class MemoryFilesLocation : public ResourceConcreteLocation
{
public:
    explicit MemoryFilesLocation(const char* name)
        : ResourceConcreteLocation(Symbol(name)), mAddress(Symbol(name), ResourceAddress::eScheme_File)
    {
    }

    ResourceAddress GetAddress() override { return mAddress; }
    bool HasResource(const Symbol& name) override { return mFiles.count(name.GetCRC()) != 0; }
    String GetFileName(const Symbol& name) override
    {
        auto found = mFiles.find(name.GetCRC());
        return found != mFiles.end() ? String(found->second.name.c_str()) : String();
    }
    Ptr<DataStream> Open(const Symbol& name, ResourceOpenMode mode, ResourceDisposition) override
    {
        ++mOpens;
        auto found = mFiles.find(name.GetCRC());
        if (found == mFiles.end() || WantsWrite(mode))
            return nullptr;
        std::vector<uint8_t>& bytes = found->second.bytes;
        return CreateBufferStream(mAddress.CreateChild(name), bytes.data(), bytes.size());
    }

    // The file's bytes must stay unchanged while a stream over them lives.
    void Put(const char* fileName, std::vector<uint8_t> bytes)
    {
        mFiles[Symbol(fileName).GetCRC()] = {fileName, std::move(bytes)};
    }
    Ptr<DataStream> OpenFile(const char* fileName)
    {
        return Open(Symbol(fileName), ResourceOpenMode::Read, ResourceDisposition::OpenExisting);
    }

    struct File
    {
        std::string name;
        std::vector<uint8_t> bytes;
    };
    ResourceAddress mAddress;
    std::map<uint64_t, File> mFiles;
    int mOpens = 0;
};

// A plain container ("NCVH") whose payload is the given head followed by zeros up to payloadSize,
// served without holding the zeros.
class SparseContainerStream : public DataStream
{
public:
    SparseContainerStream(std::vector<uint8_t> head, uint64_t payloadSize)
        : DataStream(ResourceAddress(Symbol("sparse.vharch"), ResourceAddress::eScheme_Memory))
    {
        mBytes = {'N', 'C', 'V', 'H'};
        for (int i = 0; i < 8; ++i)
            mBytes.push_back(uint8_t(payloadSize >> (8 * i)));
        mBytes.insert(mBytes.end(), head.begin(), head.end());
        mSize = 12 + payloadSize;
    }
    bool ReadBlocking(DataStreamOp& op) override
    {
        if (op.mOffset >= mSize)
        {
            op.mProcessed = 0;
            return true;
        }
        const uint64_t count = std::min<uint64_t>(op.mSize, mSize - op.mOffset);
        auto* out = static_cast<uint8_t*>(op.mpBuffer);
        std::memset(out, 0, count);
        if (op.mOffset < mBytes.size())
            std::memcpy(out, mBytes.data() + op.mOffset, std::min<uint64_t>(count, mBytes.size() - op.mOffset));
        op.mProcessed = uint32_t(count);
        return true;
    }
    bool WriteBlocking(DataStreamOp&) override { return false; }
    void GetInfo(DataStreamInfo& info, uint32_t) override { info.mSize = mSize; }

    std::vector<uint8_t> mBytes;
    uint64_t mSize;
};

// A stream over bytes that live as long as the stream's holder keeps the vector.
inline Ptr<DataStream> StreamOver(std::vector<uint8_t>& bytes, const char* name = "loose.vharch")
{
    return CreateBufferStream(ResourceAddress(Symbol(name), ResourceAddress::eScheme_Memory), bytes.data(),
                              bytes.size());
}

inline std::string ReadWhole(const Ptr<DataStream>& stream)
{
    std::string bytes(stream->GetSize(), '\0');
    DataStreamOp op;
    op.mpBuffer = bytes.data();
    op.mSize = uint32_t(bytes.size());
    if (!bytes.empty() && (!stream->Read(op) || op.mProcessed != bytes.size()))
        return "<read failed>";
    return bytes;
}

inline const std::vector<ArchiveMember>& OneMember()
{
    static const std::vector<ArchiveMember> kMembers = {{"m.prop", "abc"}};
    return kMembers;
}

// The job workers and the window cache that compressed containers read through.
class CompressedReadServices
{
    // The cache outlives the workers: a reader goes on as soon as its job has finished, while the
    // worker may still be deleting the job, which gives its output back to the cache.
    struct OwnedCache
    {
        bool own = DataStreamContainerCache::Get() == nullptr && DataStreamContainerCache::Create();
        ~OwnedCache()
        {
            if (own)
                DataStreamContainerCache::Destroy();
        }
    };

    OwnedCache mCache; // before the workers, so destroyed after them
    WorkerServices mWorkers;
};
