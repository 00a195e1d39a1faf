#pragma once

// JSON documents moved between the engine and the "bulkresource" web service. Every document
// passes through a file of "<Temp>/": an upload is written to "OUT_<name>" (or is a file the caller
// already has; "OUT_<name>~<n>" while an earlier upload of the name still waits in "OUT_<name>",
// so that each keeps its own bytes), a download arrives in "IN_<name>". The manager keeps one record per document:
// outgoing records wait until a request carries them (alone at once, or every unsent one together)
// and leave with their files when that request has completed, whatever its outcome; incoming
// records stay until a consumer takes them or a later download of the name replaces them.
//
// Records of one name and direction are told apart by an instance number (0 for the first, freed
// numbers handed out again most recent first); an outgoing record travels under its name alone
// while it is the only one of its name, else as "name:instance". A name holding ":" could never be
// found again from its key, so no record is made for it.
//
// Callers run on the main thread; transfers and their completions run on the "HTTP" pool, whose
// workers call the record and request callbacks without the manager's lock held. The HTTP client
// shuts down before the manager, so no completion outlives it.

#include "address/ResourceAddressString.h"
#include "containers/DCArray.h"
#include "containers/Map.h"
#include "containers/Set.h"
#include "core/object/Ptr.h"
#include "core/text/String.h"
#include "os/CriticalSection.h"

#include <cstdint>

class DataStream;
class HandleBase;
class HttpAsyncRequest;
class NetworkDocumentCache;
class PropertySet;
class ResourceConcreteLocation;
struct NetworkResourceInfo;

// The set owns its records: the pointers count no references.
inline void PtrModifyRefCount(NetworkResourceInfo*, int) {}

using NetworkResourceSet = Set<Ptr<NetworkResourceInfo>>;

// Called once when the upload request that carried the record has completed; the error text is
// empty on success.
using NetworkResourceCallback = void (*)(const NetworkResourceInfo* record, const String& error, void* userData);
// Called once per request with the records it concerned and an error text, empty on success: an
// upload's transport error text; a download's transport error text, else the answer's: the
// parser's text when it refused a document, or the result text of a document the manifest marks
// as failed.
using NetworkResourceRequestCallback = void (*)(const NetworkResourceSet& records, const String& error, void* userData);

enum NetworkResourceFlags : uint32_t
{
    eNetworkResource_Outgoing = 1,
    eNetworkResource_Sent = 4, // a request carrying the record is in flight
};

struct NetworkResourceInfo
{
    String mName;                   // as the service knows the document; compared byte by byte
    ResourceAddressString mAddress; // the local file
    NetworkResourceCallback mCallback = nullptr;
    void* mpUserData = nullptr;
    uint32_t mFlags = 0;
    int32_t miInstance = 0;
};

// The instance numbers in use for one name and direction. Element 0 of the free list is the head
// of the freed numbers (0: none, else number + 1); element k belongs to instance k - 1: -1 while it
// is in use, else the link to the next freed number in the same form.
struct InstanceAllocator
{
    InstanceAllocator() { mFreeList.Push(0); }
    int32_t Allocate();
    void Free(int32_t instance);

    int32_t miCount = 0;
    DCArray<int32_t> mFreeList;
};

// What travels with one request to its completion, which deletes it with its documents.
struct NetworkResourceRequest
{
    NetworkResourceRequestCallback mCallback = nullptr;
    void* mpUserData = nullptr;
    NetworkDocumentCache* mpDocuments = nullptr;
    ~NetworkResourceRequest();
};

class NetworkResources
{
public:
    static constexpr const char* kOutgoingPrefix = "OUT_";
    static constexpr int32_t kTimeoutSeconds = 600;

    static void Initialize();
    static void Shutdown();
    static bool IsInitialized();

    // Writes the handle's object as a versioned JSON meta stream to "OUT_<name>" and queues it.
    bool UploadCachedObject(const HandleBase& handle, const String& name, bool defer, NetworkResourceCallback callback,
                            void* userData);
    // Copies the source (released in every case) to "OUT_<name>" and queues it; false for an
    // empty source.
    bool UploadJSON(Ptr<DataStream>& source, const String& name, bool defer, NetworkResourceCallback callback,
                    void* userData);
    // Queues an existing file, which is deleted when its request has completed.
    bool UploadObject(const ResourceAddressString& address, const String& name, bool defer,
                      NetworkResourceCallback callback, void* userData);
    // Sends every unsent outgoing record in one request; false when nothing was sent.
    bool UploadPendingObjects(NetworkResourceRequestCallback callback, void* userData);
    // Asks for the named documents (all the service holds when null or empty). Always true.
    bool DownloadDocuments(const Set<String>* names, NetworkResourceRequestCallback callback, void* userData);

    // Consumers of a downloaded document (instance 0 of the name); with removeAfter a success
    // removes the record and deletes its file.
    bool RetrieveDocument(String& text, const String& name, bool removeAfter);
    bool RetrieveDocumentToStream(Ptr<DataStream>& destination, const String& name, bool removeAfter);
    bool SerializeDownloadedObject(const HandleBase& handle, const String& name, bool removeAfter);
    bool SaveDocumentAsPropertySet(Ptr<PropertySet>& target, const String& name, bool removeAfter);

    bool HasResource(const String& name, bool outgoing);
    bool GetDocumentAddress(ResourceAddressString& address, const String& name);
    bool IsPending(Ptr<NetworkResourceInfo>& record);

    // The shared steps. NewRecord gives an unregistered record (the caller inserts or deletes it),
    // null without "<Temp>/" or for a name holding ":".
    NetworkResourceInfo* NewRecord(const String& name, bool outgoing, NetworkResourceCallback callback, void* userData);
    void InsertRecord(Ptr<NetworkResourceInfo>& record);
    bool QueueRecord(Ptr<NetworkResourceInfo>& record, bool defer);
    void RemoveRecord(NetworkResourceInfo* record, bool deleteFile);
    NetworkResourceInfo* FindRecord(const String& name, int32_t instance, bool outgoing);
    void CollectRecords(const String& name, bool outgoing, NetworkResourceSet& out);
    Ptr<ResourceConcreteLocation> GetTempLocation();

    // The name under which an outgoing record travels: the name alone while it is the only record
    // of its name, else "name:instance". Splitting takes the text before the first colon and the
    // decimal digits after it (0 when none).
    String GetItemKey(const NetworkResourceInfo& record);
    static void SplitItemKey(const String& key, String& name, int32_t& instance);

    // Request completions, on the pool worker.
    static void OnUploadRequestComplete(HttpAsyncRequest* request, void* userData);
    static void OnDownloadRequestComplete(HttpAsyncRequest* request, void* userData);

private:
    NetworkResources() = default;
    ~NetworkResources();
    NetworkResources(const NetworkResources&) = delete;
    NetworkResources& operator=(const NetworkResources&) = delete;

    NetworkResourceSet& SetOf(bool outgoing) { return outgoing ? mOutgoing : mIncoming; }
    Map<String, InstanceAllocator>& InstancesOf(bool outgoing)
    {
        return outgoing ? mOutgoingInstances : mIncomingInstances;
    }
    // The file of a new outgoing record: "OUT_<name>", else the first "OUT_<name>~<n>" that no
    // pending upload's file has.
    String OutgoingFileName(const String& name);
    // The record's file added to the request's documents under its item key; false when unreadable.
    bool AddToRequest(NetworkDocumentCache& documents, NetworkResourceInfo& record);
    void QueueUpload(NetworkDocumentCache* documents, NetworkResourceRequestCallback callback, void* userData);
    // The incoming record of the name with instance 0, its location and its file opened for reading.
    NetworkResourceInfo* OpenDocument(const String& name, Ptr<DataStream>& stream);
    void FinishConsumer(NetworkResourceInfo* record, bool removeAfter);

    CriticalSection mLock;
    NetworkResourceSet mIncoming;
    NetworkResourceSet mOutgoing;
    Map<String, InstanceAllocator> mIncomingInstances;
    Map<String, InstanceAllocator> mOutgoingInstances;
    Ptr<ResourceConcreteLocation> mpTempLocation;
};

// The manager, or null before Initialize and after Shutdown.
NetworkResources* GetNetworkResources();
