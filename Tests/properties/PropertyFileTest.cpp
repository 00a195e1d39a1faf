// Property files in a folder: saved through the set's save operation (asynchronously on the main
// thread, directly elsewhere), loaded by name with their parents, copied and deleted.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <thread>

#include "PropertySetTestSupport.h"
#include "address/ResourceRootLocation.h"
#include "core/jobs/CallbackQueues.h"
#include "meta/MetaDescriptionTables.h"
#include "meta/MetaOperations.h"
#include "properties/PropertySetResourceOperations.h"
#include "resources/HandleObjectInfo.h"
#include "resources/HandleObjectInfoTable.h"
#include "resources/ObjCacheMgr.h"
#include "resources/ResourceConcreteLocation_Directory.h"
#include "resources/ResourceInfoRequest.h"
#include "support/TestFolderLocation.h"
#include "support/WorkerServices.h"

namespace
{
using FileBytes = std::vector<char>;

FileBytes ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return FileBytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A folder mounted into the root above everything else, with the job workers and the callback
// queues that asynchronous saves need. Records of the folder's files go before the folder.
class PropertyFileThreaded : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mpWorkers = std::make_unique<WorkerServices>();
        mpLocation =
            ResourceConcreteLocation_Directory::Create(Symbol("<prop files>/"), String(mFolder.mPath.c_str()), false);
        ASSERT_TRUE(mpLocation);
        ASSERT_TRUE(GetRootLocation()->AddChild(Symbol("Prop Files"), 30000, mpLocation.Get()));
    }
    void TearDown() override
    {
        if (HandleObjectInfoTable* table = HandleObjectInfoTable::Get())
            table->ForEach(&EraseRecordOfFolder, mpLocation.Get());
        GetRootLocation()->RemoveChild(Symbol("Prop Files"), mpLocation.Get());
        delete mpLocation.Detach();
        mpWorkers.reset();
    }
    static int32_t EraseRecordOfFolder(HandleObjectInfo* pRecord, void* pLocation)
    {
        if (pRecord->GetLocation().Get() != pLocation)
            return HandleObjectInfoTable::eWalk_Continue;
        pRecord->Unload();
        return HandleObjectInfoTable::eWalk_EraseContinue;
    }

    // The set's save operation into the folder, as a record's save runs it. A save writes over a
    // resource the location holds, so a new name is created first.
    int32_t Save(PropertySet& set, const char* name)
    {
        ResourceSaveRequest request;
        request.mName = Symbol(name);
        request.mpLocation = mpLocation;
        if (!mpLocation->HasResource(request.mName) && !mpLocation->Create(String(name), ResourceOpenMode::Write))
            return eMetaOp_Fail;
        return PerformMetaOperation(&set, GetMetaClassDescription<PropertySet>(), nullptr, eMetaOpId_Save, nullptr,
                                    &request);
    }
    std::filesystem::path PathOf(const char* name) const { return mFolder.mPath / name; }

    TempFolder mFolder{"prop_files"};
    Ptr<ResourceConcreteLocation> mpLocation;
    std::unique_ptr<WorkerServices> mpWorkers;
};

TEST_F(PropertyFileThreaded, WriteReadWriteThroughTheFolderGivesTheSameBytesWithParents)
{
    {
        PropertySet parent;
        parent.SetKeyValue(Symbol("Inherited"), 11);
        ASSERT_EQ(Save(parent, "base.prop"), eMetaOp_Succeed);
        // On the main thread the file is written by a job; the set holds its completion.
        EXPECT_TRUE(parent.GetPendingSaveToken().HasRecord());
        parent.CancelPendingSave();
        EXPECT_FALSE(parent.GetPendingSaveToken().HasRecord());

        PropertySet child;
        child.AppendUnlinkedParent(Handle<PropertySet>::HandleFromName(Symbol("base.prop")));
        child.SetKeyValue(Symbol("Enable V-Sync"), true);
        child.SetKeyValue(Symbol("Name"), String("written through the folder"));
        child.SetKeyValue(Symbol("Scale"), 0.25f);
        ASSERT_EQ(Save(child, "child.prop"), eMetaOp_Succeed);
        child.CancelPendingSave();
    }
    const FileBytes first = ReadFile(PathOf("child.prop"));
    ASSERT_FALSE(first.empty());

    {
        Handle<PropertySet> loaded = Handle<PropertySet>::HandleFromName(Symbol("CHILD.prop"));
        PropertySet* set = loaded.GetObject();
        ASSERT_NE(set, nullptr);
        // The parent was loaded from its own file and linked.
        ASSERT_NE(IntValue(*set, "Inherited"), nullptr);
        EXPECT_EQ(*IntValue(*set, "Inherited"), 11);
        ASSERT_NE(set->GetKeyValue<bool>(Symbol("Enable V-Sync")), nullptr);
        EXPECT_TRUE(*set->GetKeyValue<bool>(Symbol("Enable V-Sync")));

        // Saved again through its record into a fresh name: the same bytes.
        ASSERT_EQ(Save(*set, "again.prop"), eMetaOp_Succeed);
        set->CancelPendingSave();
        EXPECT_EQ(ReadFile(PathOf("again.prop")), first);

        // And through the record itself, over its own file.
        ASSERT_TRUE(loaded.GetHandleObjectInfo()->Save());
        set->CancelPendingSave();
        EXPECT_EQ(ReadFile(PathOf("child.prop")), first);
    }
}

TEST_F(PropertyFileThreaded, OffTheMainThreadTheFileIsWrittenBeforeTheSaveReturns)
{
    PropertySet set;
    set.SetKeyValue(Symbol("Count"), 3);
    int32_t result = eMetaOp_Fail;
    std::thread saver([&] { result = Save(set, "worker.prop"); });
    saver.join();
    EXPECT_EQ(result, eMetaOp_Succeed);
    EXPECT_FALSE(set.GetPendingSaveToken().HasRecord());
    EXPECT_TRUE(std::filesystem::exists(PathOf("worker.prop")));
    EXPECT_GT(std::filesystem::file_size(PathOf("worker.prop")), 0u);
}

TEST_F(PropertyFileThreaded, ASetDyingWithASaveInFlightFinishesItFirst)
{
    {
        PropertySet set;
        set.SetKeyValue(Symbol("Count"), 5);
        ASSERT_EQ(Save(set, "dying.prop"), eMetaOp_Succeed);
        ASSERT_TRUE(set.GetPendingSaveToken().HasRecord());
    }
    // The completion ran while the set still lived; nothing is left for the queue.
    EXPECT_EQ(GetCallbackQueues()->GetCount(0), 0);
    Handle<PropertySet> loaded = Handle<PropertySet>::HandleFromName(Symbol("dying.prop"));
    ASSERT_NE(loaded.GetObject(), nullptr);
    EXPECT_EQ(*IntValue(*loaded.GetObject(), "Count"), 5);
}

TEST_F(PropertyFileThreaded, DroppingALoadedSetDeletesItsFileAfterItsPendingSave)
{
    {
        PropertySet set;
        set.SetKeyValue(Symbol("Count"), 1);
        ASSERT_EQ(Save(set, "gone.prop"), eMetaOp_Succeed);
        set.CancelPendingSave();
    }
    Handle<PropertySet> loaded = Handle<PropertySet>::HandleFromName(Symbol("gone.prop"));
    ASSERT_NE(loaded.GetObject(), nullptr);
    ASSERT_TRUE(loaded.GetHandleObjectInfo()->Save());
    ASSERT_TRUE(loaded.GetObject()->GetPendingSaveToken().HasRecord());

    EXPECT_TRUE(ObjCacheMgr::Get()->ReleaseHandleObject(loaded));
    EXPECT_FALSE(std::filesystem::exists(PathOf("gone.prop")));
    EXPECT_FALSE(mpLocation->HasResource(Symbol("gone.prop")));
}

TEST_F(PropertyFileThreaded, CopyingASetWritesItUnderTheNewNameAndHandsBackTheCopy)
{
    TempFolder otherFolder("prop_copy");
    TestFolderLocation other(otherFolder.mPath);
    {
        PropertySet set;
        set.SetKeyValue(Symbol("Count"), 9);
        ASSERT_EQ(Save(set, "original.prop"), eMetaOp_Succeed);
        set.CancelPendingSave();
    }
    Handle<PropertySet> source = Handle<PropertySet>::HandleFromName(Symbol("original.prop"));
    ASSERT_NE(source.GetObject(), nullptr);

    const String copyName("copied.prop");
    ResourceCopyRequest request;
    request.mpRecord = source.GetHandleObjectInfo();
    request.mTargetName = Symbol(copyName);
    request.mpTargetNameText = &copyName;
    request.mpSource = mpLocation.Get();
    request.mpTarget = &other;
    MetaClassDescription* type = GetMetaClassDescription<PropertySet>();
    ASSERT_EQ(PerformMetaOperation(nullptr, type, nullptr, eMetaOpId_CopyResource, nullptr, &request), eMetaOp_Succeed);
    ASSERT_NE(request.mpNewObject, nullptr);
    auto* copy = static_cast<PropertySet*>(request.mpNewObject);
    EXPECT_EQ(*IntValue(*copy, "Count"), 9);
    // The copy's save completes before the copy is handed over.
    copy->CancelPendingSave();
    type->Delete(copy);
    EXPECT_EQ(ReadFile(otherFolder.mPath / "copied.prop"), ReadFile(PathOf("original.prop")));
}

// A value type whose before-save hook records what it was given.
struct SaveWitness
{
    int32_t mValue = 0;
};

struct SaveWitnessLog
{
    int mCalls = 0;
    Symbol mName;
    ResourceConcreteLocation* mpLocation = nullptr;
    PropertySet* mpSet = nullptr;
} gSaveWitnessLog;

int32_t SaveWitnessBeforeSave(void*, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
{
    auto* request = static_cast<PropertySetSaveKey*>(pUserData);
    ++gSaveWitnessLog.mCalls;
    gSaveWitnessLog.mName = request->mName;
    gSaveWitnessLog.mpLocation = request->mpLocation.Get();
    gSaveWitnessLog.mpSet = request->mpSet;
    return eMetaOp_Succeed;
}

void DescribeSaveWitness(MetaClassDescription* d)
{
    static MetaMemberDescription sMembers[1];
    static MetaOperationDescription sOperations[1];
    BeginDescription<SaveWitness>(d, "SaveWitness");
    AddMemberRows(d, sMembers, {{"mValue", offsetof(SaveWitness, mValue), &GetMetaClassDescription<int32_t>}});
    AddOperationRows(d, sOperations, {{eMetaOpId_SaveKeyValue, &SaveWitnessBeforeSave, nullptr}});
}
} // namespace

META_DESCRIPTION_GETTER(SaveWitness, &DescribeSaveWitness)

namespace
{
TEST_F(PropertyFileThreaded, EveryKeyValueHearsOfTheSaveBeforeItIsWritten)
{
    gSaveWitnessLog = SaveWitnessLog();
    PropertySet set;
    SaveWitness witness;
    set.SetKeyValue(Symbol("Witness"), witness);
    set.SetKeyValue(Symbol("Plain"), 1);
    ASSERT_EQ(Save(set, "witnessed.prop"), eMetaOp_Succeed);
    set.CancelPendingSave();
    EXPECT_EQ(gSaveWitnessLog.mCalls, 1);
    EXPECT_EQ(gSaveWitnessLog.mName, Symbol("witnessed.prop"));
    EXPECT_EQ(gSaveWitnessLog.mpLocation, mpLocation.Get());
    EXPECT_EQ(gSaveWitnessLog.mpSet, &set);
}
} // namespace
