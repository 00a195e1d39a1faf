#include "AsyncLoadTestSupport.h"

#include "meta/MetaDescriptionTables.h"
#include "meta/MetaOperations.h"
#include "streams/MemoryStreams.h"
#include "streams/MetaStream.h"

#include <cstddef>

std::atomic<int32_t> AsyncDoc::sLive{0};
AsyncDocLog gAsyncDocs;

namespace
{
int32_t DocSerialize(void* pObj, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
{
    auto* doc = static_cast<AsyncDoc*>(pObj);
    auto* stream = static_cast<MetaStream*>(pUserData);
    stream->SerializeInt32(&doc->mValue);
    // The handle's own operation: read inside a load, it queues the child itself.
    const int32_t child = PerformMetaOperation(&doc->mChild, GetMetaClassDescription<HandleBase>(), nullptr,
                                               eMetaOpId_Serialize, &HandleBase::MetaOperation_Serialize, stream);
    if (!stream->IsRead())
        return child;
    ++gAsyncDocs.mReads;
    if (doc->mValue < 0)
        return eMetaOp_Fail;
    return child;
}

int32_t DocSerializeComplete(void* pObj, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
{
    if (static_cast<MetaStream*>(pUserData)->IsRead())
        gAsyncDocs.mFinished.push_back(static_cast<AsyncDoc*>(pObj)->mValue);
    return eMetaOp_Succeed;
}

int32_t DocSetName(void* pObj, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
{
    static_cast<AsyncDoc*>(pObj)->mName = *static_cast<const String*>(pUserData);
    return eMetaOp_Succeed;
}

MetaOperationDescription sDocOps[3];

int32_t ShelfSerializeComplete(void* pObj, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
{
    if (static_cast<MetaStream*>(pUserData)->IsRead())
        gAsyncDocs.mFinished.push_back(-static_cast<AsyncShelf*>(pObj)->mValue);
    return eMetaOp_Succeed;
}

void DescribeAsyncDoc()
{
    static bool sDone = false;
    MetaClassDescription* type = GetMetaClassDescription<AsyncDoc>();
    type->mpExt = "adoc";
    if (sDone)
        return;
    sDone = true;
    sDocOps[0] = {eMetaOpId_Serialize, &DocSerialize, nullptr};
    sDocOps[1] = {eMetaOpId_SerializeComplete, &DocSerializeComplete, nullptr};
    sDocOps[2] = {eMetaOpId_SetObjectName, &DocSetName, nullptr};
    type->AddOperation(&sDocOps[0]);
    type->AddOperation(&sDocOps[1]);
    type->AddOperation(&sDocOps[2]);
}

int32_t sPriority = 0;
} // namespace

namespace
{
MetaOperationDescription sShelfOps[1];
MetaMemberDescription sShelfMembers[2];

void DescribeAsyncShelf(MetaClassDescription* d)
{
    BeginDescription<AsyncShelf>(d, "AsyncShelf");
    d->mpExt = "ashelf";
    AddMemberRows(d, sShelfMembers,
                  {
                      {"mValue", offsetof(AsyncShelf, mValue), &GetMetaClassDescription<int32_t>, 0},
                      {"mDoc", offsetof(AsyncShelf, mDoc), &GetMetaClassDescription<Handle<AsyncDoc>>, 0},
                  });
    sShelfOps[0] = {eMetaOpId_SerializeComplete, &ShelfSerializeComplete, nullptr};
    d->AddOperation(&sShelfOps[0]);
}
} // namespace

META_DESCRIPTION_GETTER(AsyncShelf, &DescribeAsyncShelf)

AsyncDocLocation::AsyncDocLocation(const char* name)
    : ResourceConcreteLocation(Symbol(name)), mAddress(name, ResourceAddress::eScheme_File)
{
    GetRootLocation()->AddChild(Symbol("async docs"), ++sPriority, Ptr<ResourceLogicalLocation>(this));
}

AsyncDocLocation::~AsyncDocLocation()
{
    EraseAllRecords();
    GetRootLocation()->RemoveChild(Symbol("async docs"), Ptr<ResourceLogicalLocation>(this));
}

Ptr<DataStream> AsyncDocLocation::Open(const Symbol& name, ResourceOpenMode mode, ResourceDisposition)
{
    if (WantsWrite(mode))
        return nullptr;
    std::lock_guard<std::mutex> lock(mStreamsLock);
    const auto it = mStreams.find(name.GetCRC());
    return it != mStreams.end() ? it->second : Ptr<DataStream>();
}

String AsyncDocLocation::GetFileName(const Symbol& name)
{
    std::lock_guard<std::mutex> lock(mStreamsLock);
    const auto it = mNames.find(name.GetCRC());
    return it != mNames.end() ? String(it->second.c_str()) : String();
}

void AsyncDocLocation::Write(const char* name, int32_t value, const char* child)
{
    AsyncDoc doc;
    doc.mValue = value;
    if (child != nullptr)
        doc.mChild = HandleObjectInfoTable::Get()->FindOrCreateHandle(ResourceAddress(Symbol(child)),
                                                                      GetMetaClassDescription<AsyncDoc>());
    WriteObject(name, &doc, GetMetaClassDescription<AsyncDoc>());
}

void AsyncDocLocation::WriteShelf(const char* name, int32_t value, const char* doc)
{
    AsyncShelf shelf;
    shelf.mValue = value;
    if (doc != nullptr)
        shelf.mDoc = Handle<AsyncDoc>::HandleFromName(Symbol(doc));
    WriteObject(name, &shelf, GetMetaClassDescription<AsyncShelf>());
}

void AsyncDocLocation::WriteObject(const char* name, void* pObject, MetaClassDescription* pType)
{
    Ptr<DataStream> stream = CreateMemoryStream(mAddress.CreateChild(Symbol(name)), nullptr);
    MetaStream writer;
    ASSERT_TRUE(writer.Attach(stream, eMetaStreamMode_Write, MetaStreamParams()));
    ASSERT_EQ(MetaSerializeObject(&writer, pObject, pType), eMetaOp_Succeed);
    ASSERT_NE(writer.Close(), 0u);
    std::lock_guard<std::mutex> lock(mStreamsLock);
    mStreams[Symbol(name).GetCRC()] = stream;
    mNames[Symbol(name).GetCRC()] = name;
}

void AsyncLoadTest::SetUp()
{
    ResourceTableTest::SetUp();
    DescribeAsyncDoc();
    gAsyncDocs.mReads = 0;
    gAsyncDocs.mFinished.clear();
    mpPrevious = AsyncLoadQueue::Get();
    mpQueue = new AsyncLoadQueue();
    AsyncLoadQueue::Install(mpQueue);
    mpLocation = new AsyncDocLocation("<async docs>");
}

void AsyncLoadTest::TearDown()
{
    AsyncLoadQueue::Install(mpPrevious);
    delete mpQueue;
    delete mpLocation;
    ResourceTableTest::TearDown();
    EXPECT_EQ(AsyncDoc::sLive, 0);
}

size_t AsyncLoadTest::UpdateOnce()
{
    const size_t before = gAsyncDocs.mFinished.size();
    mpQueue->UpdateAsyncLoads();
    return gAsyncDocs.mFinished.size() - before;
}
