#pragma once

// The asynchronous loader's test bench: a document type whose data holds a handle to another
// document (read from inside the load, so it becomes a child request), a shelf type described by
// its members (one of them a typed handle to a document), a location that keeps both as memory
// streams written by the engine's meta stream writer, and a fixture with its own queue.

#include <atomic>

#include "ResourceTestSupport.h"
#include "core/text/String.h"
#include "core/thread/FrameTimer.h"
#include "resources/AsyncLoadQueue.h"
#include "resources/Handle.h"
#include "resources/HandleBase.h"
#include "resources/HandleTypeSupport.h"
#include "streams/DataStream.h"

#include <map>
#include <mutex>
#include <string>
#include <vector>

struct AsyncDoc
{
    // Documents are made on job workers and destroyed on the main thread.
    static std::atomic<int32_t> sLive;
    AsyncDoc() { ++sLive; }
    ~AsyncDoc() { --sLive; }
    // A negative value fails the read.
    int32_t mValue = 0;
    // Stored with the untyped handle's stream form.
    HandleBase mChild;
    // Not stored: the resource name the loader gives it (operation eMetaOpId_SetObjectName).
    String mName;
};

template <>
struct MetaTypeName<AsyncDoc>
{
    static constexpr const char* kName = "AsyncDoc";
};

// Described by its members and read by the default serialiser; its second pass logs the value
// (negated, to tell shelves from documents) in the document log.
struct AsyncShelf
{
    int32_t mValue = 0;
    Handle<AsyncDoc> mDoc;
};
template <>
MetaClassDescription* GetMetaClassDescription<AsyncShelf>();

// What the document operations saw.
struct AsyncDocLog
{
    std::atomic<int32_t> mReads{0};
    // Values of the documents whose second pass ran, in order (main thread only).
    std::vector<int32_t> mFinished;
};
extern AsyncDocLog gAsyncDocs;

// Documents as memory streams, mapped into the root while the location lives.
class AsyncDocLocation : public ResourceConcreteLocation
{
public:
    explicit AsyncDocLocation(const char* name);
    ~AsyncDocLocation() override;
    ResourceAddress GetAddress() override { return mAddress; }
    bool HasResource(const Symbol& name) override
    {
        std::lock_guard<std::mutex> lock(mStreamsLock);
        return mStreams.count(name.GetCRC()) != 0;
    }
    Ptr<DataStream> Open(const Symbol& name, ResourceOpenMode mode, ResourceDisposition disposition) override;
    // The name a document was written under.
    String GetFileName(const Symbol& name) override;
    // Writes a document with the engine's meta stream writer.
    void Write(const char* name, int32_t value, const char* child = nullptr);
    // Writes a shelf whose handle names the document `doc` (none for null).
    void WriteShelf(const char* name, int32_t value, const char* doc);
    // Writes any described object.
    void WriteObject(const char* name, void* pObject, MetaClassDescription* pType);

    ResourceAddress mAddress;
    // Workers open documents while the main thread is still writing the next ones.
    std::mutex mStreamsLock;
    std::map<uint64_t, Ptr<DataStream>> mStreams;
    std::map<uint64_t, std::string> mNames;
};

class AsyncLoadTest : public ResourceTableTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    static MetaClassDescription* DocType() { return GetMetaClassDescription<AsyncDoc>(); }
    static MetaClassDescription* ShelfType() { return GetMetaClassDescription<AsyncShelf>(); }
    HandleBase Shelf(const char* name)
    {
        return Table()->FindOrCreateHandle(ResourceAddress(Symbol(name)), ShelfType());
    }
    HandleBase Doc(const char* name) { return Table()->FindOrCreateHandle(ResourceAddress(Symbol(name)), DocType()); }
    static AsyncDoc* ObjectOf(const HandleBase& handle)
    {
        return static_cast<AsyncDoc*>(handle.GetHandleObjectInfo()->GetObject());
    }
    // Queues at game time + offset with the priority given, batch count 0, no deadline.
    bool Queue(const HandleBase& handle, float offset, int32_t priority = 0)
    {
        return mpQueue->QueueHandle(handle.GetHandleObjectInfo(), priority, offset, -1.0f, 0);
    }
    // Runs UpdateAsyncLoads once; answers how many second passes ran.
    size_t UpdateOnce();

    AsyncLoadQueue* mpQueue = nullptr;
    // The engine's queue, put back after the test.
    AsyncLoadQueue* mpPrevious = nullptr;
    AsyncDocLocation* mpLocation = nullptr;
};
