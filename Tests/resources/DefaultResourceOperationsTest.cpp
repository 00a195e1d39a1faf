#include <gtest/gtest.h>

#include "ObjCacheTestSupport.h"
#include "address/ResourceAddressString.h"
#include "address/ResourceRootLocation.h"
#include "core/jobs/MTQueuedActionQueue.h"
#include "core/text/String.h"
#include "meta/MetaDescriptionTables.h"
#include "resources/DefaultResourceOperations.h"
#include "resources/EnsureHandleObjectInfoReverted.h"
#include "resources/HandleFreeCondition.h"
#include "resources/QueuedHandleSet.h"
#include "resources/ResourceConcreteLocation_Directory.h"
#include "resources/ResourceInfoRequest.h"
#include "streams/MemoryStreams.h"
#include "streams/MetaStream.h"
#include "support/ConsoleCapture.h"
#include "support/TestFolderLocation.h"
#include "support/WorkerServices.h"

#include <filesystem>
#include <map>

namespace
{
using Info = HandleObjectInfo;

// A location that keeps its resources as memory streams; a write may be sent to another location,
// as a location that redirects writes does. Mapped into the root while it lives, newest first, so
// that bare names resolve to it.
class MemoryLocation : public ResourceConcreteLocation
{
public:
    explicit MemoryLocation(const char* name)
        : ResourceConcreteLocation(Symbol(name)), mAddress(name, ResourceAddress::eScheme_File)
    {
        GetRootLocation()->AddChild(Symbol("memory"), ++sPriority, Ptr<ResourceLogicalLocation>(this));
    }
    ~MemoryLocation() override
    {
        EraseAllRecords();
        GetRootLocation()->RemoveChild(Symbol("memory"), Ptr<ResourceLogicalLocation>(this));
    }
    ResourceAddress GetAddress() override { return mAddress; }
    bool HasResource(const Symbol& name) override { return mStreams.count(name.GetCRC()) != 0; }
    Ptr<DataStream> Open(const Symbol& name, ResourceOpenMode mode, ResourceDisposition) override
    {
        if (WantsWrite(mode))
        {
            MemoryLocation* target = mpRedirect != nullptr ? mpRedirect : this;
            Ptr<DataStream> stream = CreateMemoryStream(target->mAddress.CreateChild(name), nullptr);
            target->mStreams[name.GetCRC()] = stream;
            return stream;
        }
        const auto it = mStreams.find(name.GetCRC());
        return it != mStreams.end() ? it->second : Ptr<DataStream>();
    }

    Ptr<DataStream> Create(const String& fileName, ResourceOpenMode) override
    {
        return Open(Symbol(fileName), ResourceOpenMode::Write, ResourceDisposition::CreateAlways);
    }

    ResourceAddress mAddress;
    std::map<uint64_t, Ptr<DataStream>> mStreams;
    MemoryLocation* mpRedirect = nullptr;
    static inline int32_t sPriority = 0;
};

class DefaultResourceOperationsTest : public ObjCacheTest
{
protected:
    MetaClassDescription* IntType() const { return GetMetaClassDescription<int32_t>(); }
};

TEST_F(DefaultResourceOperationsTest, ExistenceOfAMissingNameIsAnAnswerNotAFailure)
{
    MemoryLocation location("/mem-exists/");
    ResourceInfoRequest request;
    request.mMode = ResourceInfoRequest::eMode_Exists;
    request.mName = Symbol("absent.bin");
    request.mpLocation = Ptr<ResourceConcreteLocation>(&location);
    EXPECT_EQ(OpenResourceForInfo(nullptr, IntType(), nullptr, &request), eMetaOp_Succeed);
    EXPECT_FALSE(request.mbResult);
    request.mMode = ResourceInfoRequest::eMode_Read;
    EXPECT_EQ(OpenResourceForInfo(nullptr, IntType(), nullptr, &request), eMetaOp_Fail);
    EXPECT_EQ(request.mpObject, nullptr);
}

TEST_F(DefaultResourceOperationsTest, AResourceThatCannotBeReadIsReportedByItsFileNameAndType)
{
    struct NamingLocation : MemoryLocation
    {
        using MemoryLocation::MemoryLocation;
        String GetFileName(const Symbol& name) override
        {
            return name == Symbol("broken.bin") ? String("Broken.bin") : String();
        }
    } location("/mem-broken/");
    // An empty stream: not even a header to read.
    location.mStreams[Symbol("broken.bin").GetCRC()] =
        CreateMemoryStream(location.mAddress.CreateChild(Symbol("broken.bin")), nullptr);
    ResourceInfoRequest request;
    request.mMode = ResourceInfoRequest::eMode_Read;
    request.mName = Symbol("broken.bin");
    request.mpLocation = Ptr<ResourceConcreteLocation>(&location);
    ConsoleCapture console;
    EXPECT_EQ(OpenResourceForInfo(nullptr, IntType(), nullptr, &request), eMetaOp_Fail);
    const std::vector<std::string> lines = console.TextsOf("ResourceLocation");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("Broken.bin"), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find(IntType()->GetName().c_str()), std::string::npos) << lines[0];
}

TEST_F(DefaultResourceOperationsTest, SavedObjectsLoadBackThroughTheDefaults)
{
    MemoryLocation location("/mem-round/");
    int32_t value = 4711;
    ResourceSaveRequest save;
    save.mName = Symbol("number.bin");
    save.mpLocation = Ptr<ResourceConcreteLocation>(&location);
    ASSERT_EQ(SaveResourceToLocation(&value, IntType(), nullptr, &save), eMetaOp_Succeed);
    EXPECT_TRUE(location.HasResource(Symbol("number.bin")));

    HandleBase handle = Table()->FindOrCreateHandle(ResourceAddress("number.bin"), IntType());
    const int32_t* loaded = static_cast<const int32_t*>(handle.GetObject());
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(*loaded, 4711);
    EXPECT_GT(handle.GetHandleObjectInfo()->GetSizeKB(), 0);
    EXPECT_TRUE(handle.GetHandleObjectInfo()->Exists());
}

TEST_F(DefaultResourceOperationsTest, ASaveThatWentElsewhereFollowsTheWrittenStream)
{
    MemoryLocation redirected("/mem-redirected/");
    MemoryLocation location("/mem-front/");
    location.mpRedirect = &redirected;
    int32_t value = 7;
    ResourceSaveRequest save;
    save.mName = Symbol("moved.bin");
    save.mpLocation = Ptr<ResourceConcreteLocation>(&location);
    ASSERT_EQ(SaveResourceToLocation(&value, IntType(), nullptr, &save), eMetaOp_Succeed);
    EXPECT_EQ(save.mpLocation.Get(), &redirected);
}

TEST_F(DefaultResourceOperationsTest, ASaveWithoutLocationWritesNothing)
{
    int32_t value = 7;
    ResourceSaveRequest save;
    save.mName = Symbol("nowhere.bin");
    EXPECT_EQ(SaveResourceToLocation(&value, IntType(), nullptr, &save), eMetaOp_Fail);
}

struct TwoEmbedded
{
    int32_t mFirst = 1;
    int32_t mSkipped = 2;
    int32_t mSecond = 3;
};

MetaClassDescription* NotSerialisedInt()
{
    static MetaClassDescription description;
    if (description.mClassSize == 0)
    {
        BeginDescription(&description, nullptr, MetaClassDescription::eFlag_NotSerialised, 4, nullptr);
    }
    return &description;
}

void DescribeTwoEmbedded(MetaClassDescription* d)
{
    static MetaMemberDescription members[3];
    BeginDescription<TwoEmbedded>(d, "TwoEmbedded");
    AddMemberRows(d, members,
                  {
                      {"mFirst", offsetof(TwoEmbedded, mFirst), &GetMetaClassDescription<int32_t>,
                       MetaMemberDescription::eFlag_EmbeddedResource},
                      {"mSkipped", offsetof(TwoEmbedded, mSkipped), &NotSerialisedInt,
                       MetaMemberDescription::eFlag_EmbeddedResource},
                      {"mSecond", offsetof(TwoEmbedded, mSecond), &GetMetaClassDescription<int32_t>,
                       MetaMemberDescription::eFlag_EmbeddedResource},
                  });
}
} // namespace

META_DESCRIPTION_GETTER(TwoEmbedded, &DescribeTwoEmbedded)

namespace
{
TEST_F(DefaultResourceOperationsTest, EmbeddedMembersAreListedWhileAttachedAndResetAfter)
{
    EXPECT_EQ(EmbeddedResourceName(Symbol(42), "mTex"), Symbol("\"42:mTex\" Embedded Resource"));

    TwoEmbedded* object = new TwoEmbedded();
    HandleBase owner =
        Table()->InsertObject(ResourceAddress("owner.two"), object, GetMetaClassDescription<TwoEmbedded>());
    const Symbol ownerName("owner.two");
    auto find = [&](const char* member) {
        return Cache().Find(ResourceAddress(EmbeddedResourceName(ownerName, member), ResourceAddress::eScheme_VHCache));
    };
    HandleBase first = find("mFirst");
    HandleBase second = find("mSecond");
    ASSERT_FALSE(first.IsEmpty());
    ASSERT_FALSE(second.IsEmpty());
    EXPECT_TRUE(find("mSkipped").IsEmpty());
    EXPECT_EQ(first.GetHandleObjectInfo()->GetObject(), &object->mFirst);
    EXPECT_EQ(second.GetHandleObjectInfo()->GetObject(), &object->mSecond);

    EXPECT_TRUE(owner.GetHandleObjectInfo()->Unload());
    EXPECT_EQ(first.GetHandleObjectInfo()->GetObject(), nullptr);
    EXPECT_EQ(second.GetHandleObjectInfo()->GetObject(), nullptr);
    EXPECT_EQ(first.GetHandleObjectInfo()->GetLockCount(), 0);
}

TEST_F(DefaultResourceOperationsTest, RecordsDescribeThemselvesAndNameThemselvesAsCachedObjects)
{
    MetaClassDescription* description = GetMetaClassDescription<HandleObjectInfo>();
    EXPECT_EQ(description->GetName(), String("HandleObjectInfo"));
    ASSERT_NE(description->FindMember("mObjectName"), nullptr);
    ASSERT_NE(description->FindMember("mFlags"), nullptr);
    EXPECT_EQ(description->FindMember("mObjectName")->mpMemberDesc, GetMetaClassDescription<Symbol>());

    HandleBase handle = AddLoaded("named.item", ItemType(), 0);
    Info* record = handle.GetHandleObjectInfo();
    const Symbol* name = reinterpret_cast<const Symbol*>(reinterpret_cast<const char*>(record) +
                                                         description->FindMember("mObjectName")->mOffset);
    EXPECT_EQ(*name, Symbol("named.item"));
    String text;
    EXPECT_EQ(PerformMetaOperation(record, description, nullptr, eMetaOpId_GetName, nullptr, &text), eMetaOp_Succeed);
    EXPECT_EQ(text, String("Cached Object: ") + String(static_cast<uint64_t>(Symbol("named.item").GetCRC())));
    const int32_t references = record->GetRefCount();
    PerformMetaOperation(record, description, nullptr, eMetaOpId_ScriptLock, nullptr, nullptr);
    EXPECT_EQ(record->mScriptLockCount, 1);
    EXPECT_EQ(record->GetRefCount(), references + 1);
    PerformMetaOperation(record, description, nullptr, eMetaOpId_ScriptUnlock, nullptr, nullptr);
    EXPECT_EQ(record->mScriptLockCount, 0);
    EXPECT_EQ(record->GetRefCount(), references);
}

TEST_F(DefaultResourceOperationsTest, RevertingOnTheMainThreadReloadsAtOnce)
{
    TestLocation location("/revert/");
    location.Add("revert.scene");
    HandleBase handle = Table()->FindOrCreateHandle(ResourceAddress("revert.scene"), SceneType());
    ASSERT_NE(handle.GetObject(), nullptr);
    const int32_t reads = gResourceOps.mReads;
    RevertHandleObjectInfo(handle);
    EXPECT_EQ(gResourceOps.mReads, reads + 1);
    EXPECT_TRUE(handle.IsLoaded());
}

TEST_F(DefaultResourceOperationsTest, AHandleFreeConditionWaitsForTheHandleToLeaveItsQueue)
{
    HandleBase handle = AddLoaded("busy.item", ItemType(), 0);
    Ptr<MTQACondition> condition = MakeHandleFreeCondition(handle);
    ASSERT_TRUE(condition);
    EXPECT_TRUE(condition->Test());
    QueuedHandleSet::Add(MTQueuedActionQueue::GetSecondary(), handle);
    EXPECT_FALSE(condition->Test());
    QueuedHandleSet::Remove(MTQueuedActionQueue::GetSecondary(), handle);
    EXPECT_TRUE(condition->Test());
}
TEST_F(DefaultResourceOperationsTest, CopiesGoToTheCacheOrThroughTheTypesOperation)
{
    MemoryLocation location("/mem-copy/");
    MemoryLocation other("/mem-other/");
    int32_t value = 99;
    ResourceSaveRequest save;
    save.mName = Symbol("source.bin");
    save.mpLocation = Ptr<ResourceConcreteLocation>(&location);
    ASSERT_EQ(SaveResourceToLocation(&value, IntType(), nullptr, &save), eMetaOp_Succeed);
    HandleBase source = Table()->FindOrCreateHandle(ResourceAddress("source.bin"), IntType());
    ASSERT_NE(source.GetObject(), nullptr);

    // Onto itself: nothing to do.
    EXPECT_TRUE(Cache().CopyResource(
        source, ResourceAddressString(ResourceAddress::eScheme_File, String("source.bin"), &location.mAddress)));
    EXPECT_EQ(*static_cast<const int32_t*>(source.GetObject()), 99);

    // Into the cache: a fresh object read from the source, pinned.
    ASSERT_TRUE(Cache().CopyResource(
        source, ResourceAddressString(ResourceAddress::eScheme_VHCache, String("copy.bin"), nullptr)));
    HandleBase copy = Cache().Find(ResourceAddress(Symbol("copy.bin"), ResourceAddress::eScheme_VHCache));
    ASSERT_FALSE(copy.IsEmpty());
    ASSERT_NE(copy.GetHandleObjectInfo()->GetObject(), nullptr);
    EXPECT_NE(copy.GetHandleObjectInfo()->GetObject(), source.GetObject());
    EXPECT_EQ(*static_cast<const int32_t*>(copy.GetHandleObjectInfo()->GetObject()), 99);
    EXPECT_NE(copy.GetHandleObjectInfo()->mFlags & Info::eFlag_NonPurgable, 0u);
    copy.GetHandleObjectInfo()->SetNonPurgable(false);

    // Elsewhere: the type has no copy operation, so nothing is copied.
    EXPECT_FALSE(Cache().CopyResource(
        source, ResourceAddressString(ResourceAddress::eScheme_File, String("far.bin"), &other.mAddress)));
    EXPECT_FALSE(other.HasResource(Symbol("far.bin")));
}

TEST_F(DefaultResourceOperationsTest, UnloadStaleUnloadsOldRecordsAndUnlistsTheUnreferenced)
{
    AddLoadedRecords("old", 5, ItemType(), 20);
    HandleBase recent = AddLoaded("recent.item", ItemType(), 2);
    Cache().UnloadStale(10, false);
    EXPECT_EQ(CacheItem::sLive, 1);
    EXPECT_TRUE(Table()->Find(ResourceAddress("old0")).IsEmpty());
    EXPECT_NE(recent.GetHandleObjectInfo()->GetObject(), nullptr);
}

// A folder location mapped into the root above the others while it lives; the records of the
// test go before it does.
struct FolderMount
{
    FolderMount()
    {
        mpLocation = ResourceConcreteLocation_Directory::Create(Symbol("<defaults folder>/"),
                                                                String(mFolder.mPath.c_str()), false);
        EXPECT_TRUE(mpLocation);
        GetRootLocation()->AddChild(Symbol("defaults folder"), 40000, mpLocation.Get());
    }
    ~FolderMount()
    {
        EraseAllRecords();
        GetRootLocation()->RemoveChild(Symbol("defaults folder"), mpLocation.Get());
        delete mpLocation.Detach();
    }
    // Writes the value under the name through the default save (creating the resource first).
    bool Store(const char* name, int32_t value)
    {
        mpLocation->Create(String(name), ResourceOpenMode::Write);
        ResourceSaveRequest save;
        save.mName = Symbol(name);
        save.mpLocation = mpLocation;
        return SaveResourceToLocation(&value, GetMetaClassDescription<int32_t>(), nullptr, &save) == eMetaOp_Succeed;
    }

    TempFolder mFolder{"defaults_folder"};
    Ptr<ResourceConcreteLocation> mpLocation;
};

TEST_F(DefaultResourceOperationsTest, DroppingARecordDeletesItsResourceWhereTheLocationCan)
{
    FolderMount folder;
    ASSERT_TRUE(folder.Store("dropped.bin", 5));
    HandleBase handle = Table()->FindOrCreateHandle(ResourceAddress("dropped.bin"), IntType());
    ASSERT_NE(handle.GetObject(), nullptr);
    HandleObjectInfo* record = handle.GetHandleObjectInfo();
    EXPECT_EQ(record->GetLocation().Get(), folder.mpLocation.Get());

    EXPECT_TRUE(Cache().DropObject(record));
    EXPECT_FALSE(std::filesystem::exists(folder.mFolder.mPath / "dropped.bin"));
    EXPECT_FALSE(folder.mpLocation->HasResource(Symbol("dropped.bin")));
    EXPECT_FALSE(handle.IsLoaded());

    // A location that cannot delete keeps the resource, and the record keeps its object.
    MemoryLocation memory("/mem-undeletable/");
    int32_t value = 6;
    ResourceSaveRequest save;
    save.mName = Symbol("kept.bin");
    save.mpLocation = Ptr<ResourceConcreteLocation>(&memory);
    ASSERT_EQ(SaveResourceToLocation(&value, IntType(), nullptr, &save), eMetaOp_Succeed);
    HandleBase kept = Table()->FindOrCreateHandle(ResourceAddress("kept.bin"), IntType());
    ASSERT_NE(kept.GetObject(), nullptr);
    EXPECT_FALSE(Cache().DropObject(kept.GetHandleObjectInfo()));
    EXPECT_TRUE(memory.HasResource(Symbol("kept.bin")));
    EXPECT_TRUE(kept.IsLoaded());
}

int gAsyncCompletions = 0;
void CountAsyncCompletion(void*)
{
    ++gAsyncCompletions;
}

int32_t ReadBack(MemoryLocation& location, const char* name)
{
    ResourceInfoRequest request;
    request.mMode = ResourceInfoRequest::eMode_Read;
    request.mName = Symbol(name);
    request.mpLocation = Ptr<ResourceConcreteLocation>(&location);
    int32_t value = -1;
    if (OpenResourceForInfo(nullptr, GetMetaClassDescription<int32_t>(), nullptr, &request) == eMetaOp_Succeed)
        value = *static_cast<int32_t*>(request.mpObject);
    if (request.mpObject != nullptr)
        GetMetaClassDescription<int32_t>()->Delete(request.mpObject);
    return value;
}

// The stored form of a number, as closing a meta stream gives it.
Ptr<DataStream> StoredNumber(int32_t value)
{
    Ptr<DataStream> memory = CreateNamedMemoryStream(Symbol("stored number"), nullptr);
    MetaStream stream;
    EXPECT_TRUE(stream.Attach(memory, eMetaStreamMode_Write, MetaStreamParams()));
    EXPECT_EQ(MetaSerializeObject(&stream, &value, GetMetaClassDescription<int32_t>()), eMetaOp_Succeed);
    EXPECT_GT(stream.Close(), 0u);
    return memory;
}

TEST_F(DefaultResourceOperationsTest, StoredBytesBecomeTheResourceAndFollowAWriteThatWentElsewhere)
{
    MemoryLocation redirected("/mem-bytes-redirected/");
    MemoryLocation location("/mem-bytes/");
    ResourceSaveRequest save;
    save.mName = Symbol("bytes.bin");
    save.mpLocation = Ptr<ResourceConcreteLocation>(&location);
    ASSERT_TRUE(SaveStoredBytesToLocation(StoredNumber(31), &save));
    EXPECT_EQ(ReadBack(location, "bytes.bin"), 31);

    location.mpRedirect = &redirected;
    save.mName = Symbol("moved.bin");
    ASSERT_TRUE(SaveStoredBytesToLocation(StoredNumber(32), &save));
    EXPECT_EQ(save.mpLocation.Get(), &redirected);
    EXPECT_EQ(ReadBack(redirected, "moved.bin"), 32);

    // No bytes, or nowhere to write them: refused, and nothing is created.
    location.mpRedirect = nullptr;
    save.mpLocation = Ptr<ResourceConcreteLocation>(&location);
    save.mName = Symbol("none.bin");
    EXPECT_FALSE(SaveStoredBytesToLocation(Ptr<DataStream>(), &save));
    EXPECT_FALSE(location.HasResource(Symbol("none.bin")));
    ResourceSaveRequest nowhere;
    nowhere.mName = Symbol("nowhere.bin");
    EXPECT_FALSE(SaveStoredBytesToLocation(StoredNumber(33), &nowhere));
}

// Saves written by worker jobs: cases of the fixture that also run under ThreadSanitizer.
class DefaultResourceOperationsThreadedTest : public DefaultResourceOperationsTest
{
};

TEST_F(DefaultResourceOperationsThreadedTest, StoredBytesWrittenByAJobReportThroughTheTokenEarlierWritesFirst)
{
    MemoryLocation location("/mem-bytes-async/");
    ResourceSaveRequest save;
    save.mName = Symbol("bytes-async.bin");
    save.mpLocation = Ptr<ResourceConcreteLocation>(&location);
    CallbackToken token;
    gAsyncCompletions = 0;
    ASSERT_EQ(JobScheduler::Get(), nullptr);
    EXPECT_FALSE(SaveStoredBytesToLocationAsync(StoredNumber(41), &save, &token, &CountAsyncCompletion, nullptr));
    EXPECT_FALSE(location.HasResource(Symbol("bytes-async.bin")));
    EXPECT_FALSE(token.HasRecord());

    WorkerServices workers;
    ASSERT_TRUE(SaveStoredBytesToLocationAsync(StoredNumber(41), &save, &token, &CountAsyncCompletion, nullptr));
    EXPECT_TRUE(token.HasRecord());
    ASSERT_TRUE(SaveStoredBytesToLocationAsync(StoredNumber(42), &save, &token, &CountAsyncCompletion, nullptr));
    EXPECT_EQ(gAsyncCompletions, 1);
    GetCallbackQueues()->CancelToken(token, 0);
    EXPECT_EQ(gAsyncCompletions, 2);
    EXPECT_EQ(ReadBack(location, "bytes-async.bin"), 42);
}

// What a completion found in the folder of its save: the file under its name with the stored
// number's bytes, and no temporary file of a replacement beside it.
struct FolderSaveSeen
{
    std::filesystem::path folder;
    uintmax_t expectedBytes = 0;
    bool inPlace = false;
    int leftovers = -1;
};
FolderSaveSeen gFolderSaveSeen;
void LookAtTheFolder(void*)
{
    FolderSaveSeen& seen = gFolderSaveSeen;
    std::error_code error;
    seen.inPlace = std::filesystem::file_size(seen.folder / "in-place.bin", error) == seen.expectedBytes && !error;
    seen.leftovers = 0;
    for (const auto& entry : std::filesystem::directory_iterator(seen.folder))
        seen.leftovers += entry.path().filename().string().rfind(".in-place.bin.", 0) == 0 ? 1 : 0;
}

// The flush, rename and folder sync of a file replaced whole run once the write is over, off the
// write job; the save's completion still comes only after them, the file in place under its name.
// Both forms: stored bytes, and an object serialised by the job that closes its meta stream.
TEST_F(DefaultResourceOperationsThreadedTest, AnAsynchronousSaveToAFolderIsInPlaceWhenItsCompletionRuns)
{
    FolderMount folder;
    WorkerServices workers;
    // A folder location writes the files it knows of: the first is made as a save makes it.
    ASSERT_TRUE(folder.mpLocation->Create(String("in-place.bin"), ResourceOpenMode::Write));
    ResourceSaveRequest save;
    save.mName = Symbol("in-place.bin");
    save.mpLocation = folder.mpLocation;
    CallbackToken token;
    const struct
    {
        int32_t value;
        bool storedBytes;
    } cases[] = {{61, true}, {62, true}, {63, false}, {64, false}};
    for (const auto& c : cases)
    {
        gFolderSaveSeen = FolderSaveSeen();
        gFolderSaveSeen.folder = folder.mFolder.mPath;
        Ptr<DataStream> bytes = StoredNumber(c.value);
        gFolderSaveSeen.expectedBytes = bytes->GetSize();
        int32_t value = c.value;
        ASSERT_TRUE(c.storedBytes
                        ? SaveStoredBytesToLocationAsync(bytes, &save, &token, &LookAtTheFolder, nullptr)
                        : SaveResourceToLocationAsync(&value, IntType(), nullptr, &save, &token, &LookAtTheFolder));
        bytes = nullptr;
        GetCallbackQueues()->CancelToken(token, 0);
        EXPECT_TRUE(gFolderSaveSeen.inPlace) << c.value;
        EXPECT_EQ(gFolderSaveSeen.leftovers, 0) << c.value;
    }
    HandleBase handle = Table()->FindOrCreateHandle(ResourceAddress("in-place.bin"), IntType());
    ASSERT_NE(handle.GetObject(), nullptr);
    EXPECT_EQ(*static_cast<int32_t*>(handle.GetObject()), 64);
}

TEST_F(DefaultResourceOperationsThreadedTest, AsynchronousSavesNeedWorkersAndFinishTheEarlierCompletionFirst)
{
    MemoryLocation location("/mem-async/");
    int32_t value = 21;
    ResourceSaveRequest save;
    save.mName = Symbol("async.bin");
    save.mpLocation = Ptr<ResourceConcreteLocation>(&location);
    CallbackToken token;
    gAsyncCompletions = 0;
    // No workers to finish the write: refused, nothing written, nothing reported.
    ASSERT_EQ(JobScheduler::Get(), nullptr);
    EXPECT_FALSE(SaveResourceToLocationAsync(&value, IntType(), nullptr, &save, &token, &CountAsyncCompletion));
    EXPECT_FALSE(location.HasResource(Symbol("async.bin")));
    EXPECT_FALSE(token.HasRecord());

    WorkerServices workers;
    ASSERT_TRUE(SaveResourceToLocationAsync(&value, IntType(), nullptr, &save, &token, &CountAsyncCompletion));
    EXPECT_TRUE(token.HasRecord());
    value = 22;
    ASSERT_TRUE(SaveResourceToLocationAsync(&value, IntType(), nullptr, &save, &token, &CountAsyncCompletion));
    EXPECT_EQ(gAsyncCompletions, 1);
    GetCallbackQueues()->CancelToken(token, 0);
    EXPECT_EQ(gAsyncCompletions, 2);
    EXPECT_EQ(ReadBack(location, "async.bin"), 22);
}

TEST_F(DefaultResourceOperationsTest, TheSharedCopyWritesOnlyWhatItCouldRead)
{
    MemoryLocation source("/mem-copy-source/");
    MemoryLocation target("/mem-copy-target/");
    int32_t value = 77;
    ResourceSaveRequest save;
    save.mName = Symbol("present.bin");
    save.mpLocation = Ptr<ResourceConcreteLocation>(&source);
    ASSERT_EQ(SaveResourceToLocation(&value, IntType(), nullptr, &save), eMetaOp_Succeed);
    value = 1;
    save.mName = Symbol("target.bin");
    save.mpLocation = Ptr<ResourceConcreteLocation>(&target);
    ASSERT_EQ(SaveResourceToLocation(&value, IntType(), nullptr, &save), eMetaOp_Succeed);

    struct Case
    {
        const char* mSource;
        int32_t mResult;
        int32_t mTargetAfter;
    };
    for (const Case& c : {Case{"absent.bin", eMetaOp_Fail, 1}, Case{"present.bin", eMetaOp_Succeed, 77}})
    {
        HandleBase record = Table()->FindOrCreateHandle(ResourceAddress(c.mSource), IntType());
        const String targetName("target.bin");
        ResourceCopyRequest request;
        request.mpRecord = record.GetHandleObjectInfo();
        request.mTargetName = Symbol(targetName);
        request.mpTargetNameText = &targetName;
        request.mpSource = &source;
        request.mpTarget = &target;
        EXPECT_EQ(CopyResourceToLocation(nullptr, IntType(), nullptr, &request), c.mResult) << c.mSource;
        EXPECT_EQ(ReadBack(target, "target.bin"), c.mTargetAfter) << c.mSource;
        if (c.mResult == eMetaOp_Succeed)
        {
            ASSERT_NE(request.mpNewObject, nullptr);
            EXPECT_EQ(*static_cast<int32_t*>(request.mpNewObject), 77);
        }
        if (request.mpNewObject != nullptr)
            IntType()->Delete(request.mpNewObject);
    }
}
} // namespace
