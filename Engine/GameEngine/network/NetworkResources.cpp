#include "network/NetworkResources.h"

#include "address/ResourceConcreteLocation.h"
#include "core/diag/Diagnostics.h"
#include "core/thread/ScopedLock.h"
#include "meta/MetaClassDescription.h"
#include "meta/MetaOperations.h"
#include "network/HttpMethod.h"
#include "network/HttpRequest.h"
#include "network/NetworkDocumentCache.h"
#include "network/ServiceHeaders.h"
#include "network/ServiceURL.h"
#include "properties/PropertySet.h"
#include "resources/HandleBase.h"
#include "resources/HandleObjectInfo.h"
#include "streams/DataStream.h"
#include "streams/MetaStream_JSON.h"

#include <cstring>
#include <memory>
#include <new>

namespace
{

NetworkResources* gNetworkResources = nullptr;

Ptr<ResourceConcreteLocation> LocationOf(const ResourceAddressString& address)
{
    const ResourceAddress* parent = address.GetConcreteLocation();
    return parent != nullptr ? ResourceConcreteLocationFindByAddress(*parent) : Ptr<ResourceConcreteLocation>();
}

} // namespace

int32_t InstanceAllocator::Allocate()
{
    ++miCount;
    const int32_t head = mFreeList[0];
    if (head != 0)
    {
        mFreeList[0] = mFreeList[head];
        mFreeList[head] = -1;
        return head - 1;
    }
    const int32_t count = mFreeList.mSize;
    mFreeList.Push(-1);
    return count - 1;
}

void InstanceAllocator::Free(int32_t instance)
{
    --miCount;
    if (instance < 0 || instance + 1 >= mFreeList.mSize)
        return;
    mFreeList[instance + 1] = mFreeList[0];
    mFreeList[0] = instance + 1;
}

NetworkResourceRequest::~NetworkResourceRequest()
{
    delete mpDocuments;
}

NetworkResources* GetNetworkResources()
{
    return gNetworkResources;
}

void NetworkResources::Initialize()
{
    if (gNetworkResources == nullptr)
        gNetworkResources = new (std::nothrow) NetworkResources;
}

void NetworkResources::Shutdown()
{
    NetworkResources* manager = gNetworkResources;
    gNetworkResources = nullptr;
    delete manager;
}

bool NetworkResources::IsInitialized()
{
    return gNetworkResources != nullptr;
}

NetworkResources::~NetworkResources()
{
    // Unsent uploads and unconsumed downloads go with their files, without callbacks.
    {
        mLock.Enter();
        ScopedLock guard(&mLock);
        for (bool outgoing : {false, true})
            while (!SetOf(outgoing).empty())
                RemoveRecord(SetOf(outgoing).begin()->Get(), true);
    }
    mpTempLocation = nullptr;
}

Ptr<ResourceConcreteLocation> NetworkResources::GetTempLocation()
{
    if (!mpTempLocation)
        mpTempLocation = ResourceLocationFind(Symbol(NetworkDocumentCache::kTempLocationName));
    return mpTempLocation;
}

NetworkResourceInfo* NetworkResources::NewRecord(const String& name, bool outgoing, NetworkResourceCallback callback,
                                                 void* userData)
{
    // The completion finds a record by the text before the first colon of its key.
    if (std::memchr(name.c_str(), ':', name.length()) != nullptr)
        return nullptr;
    Ptr<ResourceConcreteLocation> temp = GetTempLocation();
    if (!temp)
        return nullptr;
    auto* record = new (std::nothrow) NetworkResourceInfo;
    if (record == nullptr)
        return nullptr;
    record->mName = name;
    if (outgoing)
        record->mAddress = temp->GetAddress().CreateChildString(OutgoingFileName(name));
    record->mCallback = callback;
    record->mpUserData = userData;
    record->mFlags = outgoing ? static_cast<uint32_t>(eNetworkResource_Outgoing) : 0u;
    return record;
}

String NetworkResources::OutgoingFileName(const String& name)
{
    mLock.Enter();
    ScopedLock guard(&mLock);
    const String base = String(kOutgoingPrefix) + name;
    String candidate = base;
    for (int32_t n = 1;; ++n)
    {
        bool taken = false;
        for (const Ptr<NetworkResourceInfo>& record : mOutgoing)
            taken = taken || record->mAddress.GetResourceName().EqualsNoCase(candidate);
        if (!taken)
            return candidate;
        candidate = base + String::Format("~%d", n);
    }
}

void NetworkResources::InsertRecord(Ptr<NetworkResourceInfo>& record)
{
    mLock.Enter();
    ScopedLock guard(&mLock);
    const bool outgoing = (record->mFlags & eNetworkResource_Outgoing) != 0;
    record->miInstance = InstancesOf(outgoing)[record->mName].Allocate();
    SetOf(outgoing).insert(record);
    record = nullptr;
}

void NetworkResources::RemoveRecord(NetworkResourceInfo* record, bool deleteFile)
{
    if (record == nullptr)
        return;
    mLock.Enter();
    ScopedLock guard(&mLock);
    const bool outgoing = (record->mFlags & eNetworkResource_Outgoing) != 0;
    Map<String, InstanceAllocator>& instances = InstancesOf(outgoing);
    auto allocator = instances.find(record->mName);
    if (allocator != instances.end())
    {
        allocator->second.Free(record->miInstance);
        if (allocator->second.miCount <= 0)
            instances.erase(allocator);
    }
    SetOf(outgoing).erase(Ptr<NetworkResourceInfo>(record));
    if (deleteFile)
    {
        Ptr<ResourceConcreteLocation> location = LocationOf(record->mAddress);
        if (location)
            location->Delete(Symbol(record->mAddress.GetResourceName()));
    }
    delete record;
}

void NetworkResources::CollectRecords(const String& name, bool outgoing, NetworkResourceSet& out)
{
    mLock.Enter();
    ScopedLock guard(&mLock);
    for (const Ptr<NetworkResourceInfo>& record : SetOf(outgoing))
        if (record->mName == name)
            out.insert(record);
}

NetworkResourceInfo* NetworkResources::FindRecord(const String& name, int32_t instance, bool outgoing)
{
    NetworkResourceSet found;
    CollectRecords(name, outgoing, found);
    for (const Ptr<NetworkResourceInfo>& record : found)
        if (record->miInstance == instance)
            return record.Get();
    return nullptr;
}

bool NetworkResources::HasResource(const String& name, bool outgoing)
{
    mLock.Enter();
    ScopedLock guard(&mLock);
    for (const Ptr<NetworkResourceInfo>& record : SetOf(outgoing))
        if (record->mName == name)
            return true;
    return false;
}

bool NetworkResources::IsPending(Ptr<NetworkResourceInfo>& record)
{
    bool pending = false;
    if (record)
    {
        mLock.Enter();
        ScopedLock guard(&mLock);
        const NetworkResourceSet& set = SetOf((record->mFlags & eNetworkResource_Outgoing) != 0);
        pending = set.find(record) != set.end();
    }
    record = nullptr;
    return pending;
}

String NetworkResources::GetItemKey(const NetworkResourceInfo& record)
{
    mLock.Enter();
    ScopedLock guard(&mLock);
    auto allocator = mOutgoingInstances.find(record.mName);
    if (allocator != mOutgoingInstances.end() && allocator->second.miCount == 1 && record.miInstance == 0)
        return record.mName;
    return record.mName + String::Format(":%d", record.miInstance);
}

void NetworkResources::SplitItemKey(const String& key, String& name, int32_t& instance)
{
    instance = 0;
    const size_t colon = key.find(':');
    if (colon == String::npos)
    {
        name = key;
        return;
    }
    name = key.substr(0, colon);
    for (size_t i = colon + 1; i < key.length() && key[i] >= '0' && key[i] <= '9'; ++i)
    {
        instance = instance * 10 + (key[i] - '0');
        if (instance > 100000000)
            break;
    }
}

bool NetworkResources::AddToRequest(NetworkDocumentCache& documents, NetworkResourceInfo& record)
{
    return documents.AddDocumentFromResource(GetItemKey(record), ResourceAddress(record.mAddress));
}

void NetworkResources::QueueUpload(NetworkDocumentCache* documents, NetworkResourceRequestCallback callback,
                                   void* userData)
{
    auto* context = new (std::nothrow) NetworkResourceRequest;
    if (context == nullptr)
    {
        delete documents;
        return;
    }
    context->mCallback = callback;
    context->mpUserData = userData;
    context->mpDocuments = documents;
    String url;
    BuildServiceURL(eServiceClientKind_BulkResource, url);
    Map<String, String> headers;
    BuildServiceHeaders(headers);
    const String body = documents->Finish();
    auto* request = new (std::nothrow) HttpAsyncRequest(url, String(), &OnUploadRequestComplete, context,
                                                        eHttpMethod_Post, body, kTimeoutSeconds, &headers);
    if (request == nullptr)
    {
        delete context;
        return;
    }
    QueueHttpAsyncRequest(request);
}

bool NetworkResources::QueueRecord(Ptr<NetworkResourceInfo>& record, bool defer)
{
    NetworkResourceInfo* inserted = record.Get();
    InsertRecord(record);
    if (defer)
        return true;
    mLock.Enter();
    ScopedLock guard(&mLock);
    auto* documents = new (std::nothrow) NetworkDocumentCache;
    if (documents == nullptr)
        return true;
    if (!AddToRequest(*documents, *inserted))
    {
        delete documents;
        return true;
    }
    inserted->mFlags |= eNetworkResource_Sent;
    QueueUpload(documents, nullptr, nullptr);
    return true;
}

bool NetworkResources::UploadPendingObjects(NetworkResourceRequestCallback callback, void* userData)
{
    // Held for the whole batch, so a completion that removes records waits until it is queued.
    mLock.Enter();
    ScopedLock guard(&mLock);
    std::unique_ptr<NetworkDocumentCache> documents;
    bool added = false;
    for (const Ptr<NetworkResourceInfo>& record : mOutgoing)
    {
        if ((record->mFlags & eNetworkResource_Sent) != 0)
            continue;
        if (!documents)
        {
            documents.reset(new (std::nothrow) NetworkDocumentCache);
            if (!documents)
                return false;
        }
        if (AddToRequest(*documents, *record))
        {
            record->mFlags |= eNetworkResource_Sent;
            added = true;
        }
    }
    if (!added)
        return false;
    QueueUpload(documents.release(), callback, userData);
    return true;
}

bool NetworkResources::UploadCachedObject(const HandleBase& handle, const String& name, bool defer,
                                          NetworkResourceCallback callback, void* userData)
{
    HandleObjectInfo* info = handle.GetHandleObjectInfo();
    if (info == nullptr)
        return false;
    info->TouchFrame();
    void* object = info->GetHandleObjectPointer();
    if (object == nullptr || info->GetType() == nullptr)
        return false;
    std::unique_ptr<NetworkResourceInfo> record(NewRecord(name, true, callback, userData));
    if (!record)
        return false;
    Ptr<ResourceConcreteLocation> temp = GetTempLocation();
    Ptr<DataStream> file = temp->CreateResource(record->mAddress.GetResourceName(), ResourceOpenMode::Write);
    if (!file)
        return false;
    {
        MetaStream_JSON json(MetaStream_JSON::eFormat_Versioned);
        if (!json.Attach(file, eMetaStreamMode_Write, MetaStreamParams()))
            return false;
        if (MetaSerializeObject(&json, object, info->GetType()) != eMetaOp_Succeed)
            return false;
        if (json.Close() == 0)
            return false;
    }
    Ptr<NetworkResourceInfo> queued(record.release());
    return QueueRecord(queued, defer);
}

bool NetworkResources::UploadJSON(Ptr<DataStream>& source, const String& name, bool defer,
                                  NetworkResourceCallback callback, void* userData)
{
    Ptr<DataStream> text = std::move(source);
    source = nullptr;
    const uint64_t size = text ? text->GetSize() : 0;
    if (size == 0)
        return false;
    std::unique_ptr<NetworkResourceInfo> record(NewRecord(name, true, callback, userData));
    if (!record)
        return false;
    Ptr<DataStream> file =
        GetTempLocation()->CreateResource(record->mAddress.GetResourceName(), ResourceOpenMode::Write);
    if (!file || text->CopyToStream(file, 0, 0, size) != size)
        return false;
    file = nullptr;
    Ptr<NetworkResourceInfo> queued(record.release());
    return QueueRecord(queued, defer);
}

bool NetworkResources::UploadObject(const ResourceAddressString& address, const String& name, bool defer,
                                    NetworkResourceCallback callback, void* userData)
{
    NetworkResourceInfo* record = NewRecord(name, true, callback, userData);
    if (record == nullptr)
        return false;
    record->mAddress = address;
    Ptr<NetworkResourceInfo> queued(record);
    return QueueRecord(queued, defer);
}

void NetworkResources::OnUploadRequestComplete(HttpAsyncRequest* request, void* userData)
{
    std::unique_ptr<NetworkResourceRequest> context(static_cast<NetworkResourceRequest*>(userData));
    NetworkResources* manager = GetNetworkResources();
    if (context == nullptr || manager == nullptr)
        return;
    const String& transportError = request->mResult.mError;
    String error = transportError;
    if (error.empty())
        context->mpDocuments->ParseManifest(error, request->mResult.mBody,
                                            GetItemKeyHeader(request->mResult.mResponseHeaders));
    NetworkResourceSet done;
    for (const auto& [key, document] : context->mpDocuments->GetDocuments())
    {
        String name;
        int32_t instance = 0;
        SplitItemKey(key, name, instance);
        NetworkResourceInfo* record = manager->FindRecord(name, instance, true);
        if (record == nullptr)
            continue;
        done.insert(Ptr<NetworkResourceInfo>(record));
        if (record->mCallback == nullptr)
            continue;
        if (!error.empty())
            record->mCallback(record, error, record->mpUserData);
        else if ((document->mFlags & eNetworkDocument_Failed) != 0)
            record->mCallback(record, document->mResultText, record->mpUserData);
        else
            record->mCallback(record, String(), record->mpUserData);
    }
    if (context->mCallback != nullptr)
        context->mCallback(done, transportError, context->mpUserData);
    for (const Ptr<NetworkResourceInfo>& record : done)
        manager->RemoveRecord(record.Get(), true);
}

bool NetworkResources::DownloadDocuments(const Set<String>* names, NetworkResourceRequestCallback callback,
                                         void* userData)
{
    Map<String, String> headers;
    if (names != nullptr && !names->empty())
    {
        String joined;
        for (const String& name : *names)
        {
            if (!joined.empty())
                joined.append(",");
            joined.append(name);
        }
        headers[String("X-VHG-includeOnly")] = joined;
    }
    BuildServiceHeaders(headers);
    String url;
    BuildServiceURL(eServiceClientKind_BulkResource, url);
    auto* context = new (std::nothrow) NetworkResourceRequest;
    auto* documents = new (std::nothrow) NetworkDocumentCache;
    if (context == nullptr || documents == nullptr)
    {
        delete context;
        delete documents;
        return true;
    }
    context->mCallback = callback;
    context->mpUserData = userData;
    context->mpDocuments = documents;
    auto* request = new (std::nothrow) HttpAsyncRequest(url, String(), &OnDownloadRequestComplete, context,
                                                        eHttpMethod_Get, String(), kTimeoutSeconds, &headers);
    if (request == nullptr)
    {
        delete context;
        return true;
    }
    QueueHttpAsyncRequest(request);
    return true;
}

void NetworkResources::OnDownloadRequestComplete(HttpAsyncRequest* request, void* userData)
{
    std::unique_ptr<NetworkResourceRequest> context(static_cast<NetworkResourceRequest*>(userData));
    NetworkResources* manager = GetNetworkResources();
    if (context == nullptr || manager == nullptr)
        return;
    String parseError;
    context->mpDocuments->ParseManifest(parseError, request->mResult.mBody,
                                        GetItemKeyHeader(request->mResult.mResponseHeaders));
    // What the callback hears: the transport's failure, else the answer's (a document the parser
    // refused, or one the manifest gives another result than "success").
    String error = request->mResult.mError;
    if (error.empty())
        error = parseError;
    for (const auto& [name, document] : context->mpDocuments->GetDocuments())
        if (error.empty() && (document->mFlags & eNetworkDocument_Failed) != 0)
            error = document->mResultText;
    NetworkResourceSet received;
    for (const auto& [name, document] : context->mpDocuments->GetDocuments())
    {
        if ((document->mFlags & eNetworkDocument_Received) == 0 || document->mAddress.mName.empty())
            continue;
        // The new document has just overwritten the old one's file.
        manager->RemoveRecord(manager->FindRecord(name, 0, false), false);
        NetworkResourceInfo* record = manager->NewRecord(name, false, nullptr, nullptr);
        if (record == nullptr)
            continue;
        record->mAddress = document->mAddress;
        Ptr<NetworkResourceInfo> inserted(record);
        manager->InsertRecord(inserted);
        received.insert(Ptr<NetworkResourceInfo>(record));
    }
    if (context->mCallback != nullptr)
        context->mCallback(received, error, context->mpUserData);
}

NetworkResourceInfo* NetworkResources::OpenDocument(const String& name, Ptr<DataStream>& stream)
{
    NetworkResourceInfo* record = FindRecord(name, 0, false);
    if (record == nullptr)
        return nullptr;
    Ptr<ResourceConcreteLocation> location = LocationOf(record->mAddress);
    if (!location)
        return nullptr;
    stream = location->Open(Symbol(record->mAddress.GetResourceName()), ResourceOpenMode::Read,
                            ResourceDisposition::OpenExisting);
    return stream ? record : nullptr;
}

void NetworkResources::FinishConsumer(NetworkResourceInfo* record, bool removeAfter)
{
    if (removeAfter)
        RemoveRecord(record, true);
}

bool NetworkResources::RetrieveDocument(String& text, const String& name, bool removeAfter)
{
    Ptr<DataStream> stream;
    NetworkResourceInfo* record = OpenDocument(name, stream);
    if (record == nullptr)
        return false;
    const uint64_t size = stream->GetSize();
    if (size == 0 || size >= 0xFFFFFFFFull)
        return false;
    std::unique_ptr<char[]> buffer(new (std::nothrow) char[size + 1]());
    if (!buffer)
        return false;
    DataStreamOp op;
    op.mpBuffer = buffer.get();
    op.mSize = static_cast<uint32_t>(size);
    op.mOffset = 0;
    stream->Read(op);
    stream = nullptr;
    text = String(buffer.get());
    text.TrimTrailingNewlines();
    FinishConsumer(record, removeAfter);
    return true;
}

bool NetworkResources::RetrieveDocumentToStream(Ptr<DataStream>& destination, const String& name, bool removeAfter)
{
    Ptr<DataStream> target = std::move(destination);
    destination = nullptr;
    Ptr<DataStream> stream;
    NetworkResourceInfo* record = OpenDocument(name, stream);
    if (record == nullptr || !target)
        return false;
    const uint64_t size = stream->GetSize();
    if (size == 0 || stream->CopyToStream(target, 0, 0, size) != size)
        return false;
    stream = nullptr;
    FinishConsumer(record, removeAfter);
    return true;
}

bool NetworkResources::SerializeDownloadedObject(const HandleBase& handle, const String& name, bool removeAfter)
{
    HandleObjectInfo* info = handle.GetHandleObjectInfo();
    Ptr<DataStream> stream;
    NetworkResourceInfo* record = OpenDocument(name, stream);
    if (record == nullptr || info == nullptr || info->GetType() == nullptr)
        return false;
    void* object = info->GetHandleObjectPointer();
    if (object == nullptr)
        return false;
    bool read = false;
    bool failed = false;
    {
        MetaStream_JSON json(MetaStream_JSON::eFormat_Versioned);
        if (json.Attach(stream, eMetaStreamMode_Read, MetaStreamParams()))
        {
            read = MetaSerializeObject(&json, object, info->GetType()) == eMetaOp_Succeed;
            failed = json.ReportMessages();
        }
    }
    stream = nullptr;
    if (failed)
        info->Unload();
    if (!read || failed)
        return false;
    FinishConsumer(record, removeAfter);
    return true;
}

bool NetworkResources::SaveDocumentAsPropertySet(Ptr<PropertySet>& target, const String& name, bool removeAfter)
{
    Ptr<PropertySet> set = std::move(target);
    target = nullptr;
    Ptr<DataStream> stream;
    NetworkResourceInfo* record = OpenDocument(name, stream);
    if (record == nullptr || !set || !set->ImportJSON(stream))
        return false;
    stream = nullptr;
    FinishConsumer(record, removeAfter);
    return true;
}

bool NetworkResources::GetDocumentAddress(ResourceAddressString& address, const String& name)
{
    NetworkResourceInfo* record = FindRecord(name, 0, false);
    if (record == nullptr)
        return false;
    address = record->mAddress;
    return true;
}
