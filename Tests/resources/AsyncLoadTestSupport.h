#pragma once

// The asynchronous loader's test bench: a document type whose data names another document (read
// from inside the load, so it becomes a child request), a location that keeps documents as memory
// streams written by the engine's meta stream writer, and a fixture with its own queue.

#include "ResourceTestSupport.h"
#include "core/thread/FrameTimer.h"
#include "resources/AsyncLoadQueue.h"
#include "resources/HandleBase.h"
#include "streams/DataStream.h"

#include <map>
#include <string>
#include <vector>

struct AsyncDoc
{
    static int32_t sLive;
    AsyncDoc() { ++sLive; }
    ~AsyncDoc() { --sLive; }
    // A negative value fails the read.
    int32_t mValue = 0;
    Symbol mChildName;
    HandleBase mChild;
};

template <>
struct MetaTypeName<AsyncDoc>
{
    static constexpr const char* kName = "AsyncDoc";
};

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
    bool HasResource(const Symbol& name) override { return mStreams.count(name.GetCRC()) != 0; }
    Ptr<DataStream> Open(const Symbol& name, int mode, int disposition) override;
    // Writes a document with the engine's meta stream writer.
    void Write(const char* name, int32_t value, const char* child = nullptr);

    ResourceAddress mAddress;
    std::map<uint64_t, Ptr<DataStream>> mStreams;
};

class AsyncLoadTest : public ResourceTableTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    static MetaClassDescription* DocType() { return GetMetaClassDescription<AsyncDoc>(); }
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
