#pragma once

// The disk cache: local copies of the sources of container streams (archives) in the files of the
// location "<DiskCache>/", so that a container reads its copy instead of a slow source. A copy is
// named "%llx_%lld" after the source's name and size, so a later run finds it again, and carries
// ".temp" while it is written. Idle copies (no container uses them) are deleted, largest first,
// when room is needed. Only files of that naming form are ever touched: the folder may hold
// other files.
//
// Everything runs on the main thread: Update, called every frame, starts and advances the copies;
// their reads and writes run as stream jobs whose completions come back through completion queue 0.

#include "core/jobs/CallbackQueues.h"
#include "core/object/ListNode.h"
#include "core/object/Ptr.h"
#include "core/text/String.h"
#include "core/text/Symbol.h"

#include <atomic>
#include <cstdint>

class DataStream;
class DataStreamContainerImpl;
class ResourceConcreteLocation;

class DiskCache
{
public:
    static constexpr uint32_t kChunkSize = 0x80000;
    static constexpr uint32_t kBufferSize = 2 * kChunkSize;
    static constexpr const char* kLocationName = "<DiskCache>/";
    static constexpr const char* kTempSuffix = ".temp";

    // A cache file on disk, keyed by the Symbol of its name.
    struct Entry : ListNode<Entry>
    {
        Symbol mName;
        uint64_t mSize = 0;
    };

    // What a container asks for.
    struct RequestParams
    {
        Symbol mName;
        Ptr<DataStream> mpSource;
        int32_t mMode = 2; // 1 immediate, 2 background
    };

    struct Request : ListNode<Request>
    {
        DataStreamContainerImpl* mpOwner = nullptr;
        Symbol mName;
        Ptr<DataStream> mpSource;
        int32_t mMode = 2;
        int32_t mState = 0; // 0 idle or stopped, 1 copying, 2 the owner reads from the copy
        String mFileName;
        String mTempName;
        Entry* mpEntry = nullptr;
        std::atomic<int32_t> mPending{0};
        std::atomic<int32_t> mFailed{0};
        uint8_t* mpBuffer = nullptr;
        uint64_t mCopied = 0;
        uint32_t mHalf = 0;
        uint64_t mSize = 0;
        Ptr<DataStream> mpDest;
        CallbackToken mReadToken;
        CallbackToken mWriteToken;
        uint32_t mReadSize = 0; // bytes the current read must deliver
    };

    static bool Create();
    // Drops the location reference (the object stays until Destroy).
    static void Shutdown();
    // Frees the object and every entry; requests belong to their containers, which cancel them.
    static void Destroy();
    static DiskCache* Get();
    static bool Exists() { return Get() != nullptr; }

    // Always takes the request.
    bool AddRequest(DataStreamContainerImpl* owner, const RequestParams& params);
    // Drops every request of owner, stopping its copy; the owner reads its source again.
    void CancelRequests(DataStreamContainerImpl* owner);
    // True while owner has a request waiting in the background or immediate queue.
    bool HasRequest(DataStreamContainerImpl* owner) const;
    // Moves owner's background request to the end of the immediate queue.
    void ResumeRequest(DataStreamContainerImpl* owner);
    // The per-frame work: finds the location, copies immediate requests to the end, advances the
    // one background copy.
    void Update();

    // Deletes idle cache files, largest first, until bytes are freed; true when anything was freed.
    bool EvictBytes(uint64_t bytes);

    // "%llx_%lld" of name and size; true when text has that form (lower-case hex, decimal size).
    static String MakeFileName(Symbol name, uint64_t size);
    static bool ParseFileName(const String& text, uint64_t* size);

    // Observation for diagnostics and tests.
    int32_t GetIdleCount() const { return mIdle.GetCount(); }
    int32_t GetInUseCount() const { return mInUse.GetCount(); }
    const Request* GetActiveRequest() const { return mpActive; }
    const Request* FindRequest(DataStreamContainerImpl* owner) const;

private:
    DiskCache() = default;
    ~DiskCache();

    bool Initialize();
    bool StartCopy(Request* request);
    bool Step(Request* request);
    void StopRequest(Request* request);
    bool IssueRead(Request* request);
    bool SwitchToExistingCopy(Request* request);
    void ReleaseEntry(Request* request);
    Entry* FindEntry(LinkedList<Entry>& list, Symbol name);
    void DeleteRequests(LinkedList<Request>& list, DataStreamContainerImpl* owner);
    static void PostCompletion(Request* request, CallbackToken& token, const JobHandleBase& job,
                               void (*callback)(void*));
    static void ReadDone(void* userData);
    static void WriteDone(void* userData);

    Ptr<ResourceConcreteLocation> mpLocation;
    // The count of listed locations when the location was last missed (none yet: no count).
    uint64_t mListedAtMiss = UINT64_MAX;
    Request* mpActive = nullptr;
    LinkedList<Entry> mIdle;
    LinkedList<Entry> mInUse;
    LinkedList<Request> mBackground;
    LinkedList<Request> mImmediate;
    LinkedList<Request> mFinished;
};
