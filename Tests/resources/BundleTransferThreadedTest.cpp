// Bundle transfers with job workers: a save's write and a copy's read run as jobs, their
// completions run on the main thread, and every save and every read through the bundle's location
// completes the pending transfer first.
#include "BundleTestSupport.h"
#include "address/ResourceAddressString.h"
#include "resources/HandleObjectInfo.h"
#include "resources/bundle/BundleFileWriter.h"
#include "resources/bundle/BundlePlatformHooks.h"
#include "resources/bundle/SaveBundleState.h"
#include "streams/DataStream.h"
#include "support/WorkerServices.h"

#include <cerrno>

namespace
{
class BundleTransferThreadedTest : public BundleTest
{
protected:
    void SetUp() override
    {
        BundleTest::SetUp();
        mWorkers = std::make_unique<WorkerServices>();
    }
    void TearDown() override
    {
        mWorkers.reset();
        BundleTest::TearDown();
    }

    // A saved bundle of the test folder holding "one.prop" (1) and "two.prop" (2), its write
    // completed.
    HandleBase SavedBundle(const char* fileName)
    {
        HandleBase bundle = NewBundle(fileName);
        AddProp(*BundleOf(bundle), "one.prop", 1, "first");
        AddProp(*BundleOf(bundle), "two.prop", 2, "second");
        EXPECT_TRUE(bundle.Save());
        BundleOf(bundle)->CompletePendingTransfer();
        return bundle;
    }

    std::unique_ptr<WorkerServices> mWorkers;
};

TEST_F(BundleTransferThreadedTest, ASaveWritesInAJobAndCompletesOnTheMainThread)
{
    HandleBase bundle = NewBundle("async.bundle");
    BundleProp* prop = AddProp(*BundleOf(bundle), "a.prop", 10, "async");
    ASSERT_NE(prop, nullptr);
    HandleBase pending = NewBundle("pending.bundle");
    SaveBundleState& saves = SaveBundleState::Get();
    saves.SetPendingBundle(pending);
    const int32_t ended = saves.GetEndSaveCount();

    ASSERT_TRUE(bundle.Save());
    // Nothing completes before the main thread runs the completion.
    EXPECT_TRUE(BundleOf(bundle)->HasPendingTransfer());
    EXPECT_EQ(ResourceBundle::GetPendingTransferCount(), 1);
    EXPECT_TRUE(IsSavingBundles());
    EXPECT_EQ(saves.GetSaveNesting(), 1);
    EXPECT_EQ(saves.GetEndSaveCount(), ended);
    EXPECT_TRUE(saves.GetCurrentBundleHandle().IsEmpty());
    // The stored entries already read from the new bytes.
    EXPECT_FALSE(EntryBytes(*BundleOf(bundle), "a.prop").empty());

    BundleOf(bundle)->CompletePendingTransfer();
    EXPECT_FALSE(BundleOf(bundle)->HasPendingTransfer());
    EXPECT_EQ(ResourceBundle::GetPendingTransferCount(), 0);
    EXPECT_EQ(saves.GetSaveNesting(), 0);
    EXPECT_EQ(saves.GetEndSaveCount(), ended + 1);
    EXPECT_EQ(saves.GetCurrentBundleHandle().GetHandleObjectInfo(), pending.GetHandleObjectInfo());
    EXPECT_EQ(ReadPropValueFromBundleFile(PathOf("async.bundle"), "a.prop"), 10);
    EXPECT_EQ(GetBundleTransferFailedCount(), 0);
}

TEST_F(BundleTransferThreadedTest, ASaveOrAReadCompletesThePendingWriteFirst)
{
    HandleBase bundle = SavedBundle("again.bundle");
    auto* prop = static_cast<BundleProp*>(BundleOf(bundle)->FindResource(Symbol("one.prop")).GetObject());
    ASSERT_NE(prop, nullptr);
    SaveBundleState& saves = SaveBundleState::Get();

    prop->mValue = 11;
    ASSERT_TRUE(bundle.Save());
    const int32_t ended = saves.GetEndSaveCount();
    prop->mValue = 12;
    ASSERT_TRUE(bundle.Save());
    // The first write was waited for and completed before the second serialised.
    EXPECT_EQ(saves.GetEndSaveCount(), ended + 1);
    EXPECT_EQ(ResourceBundle::GetPendingTransferCount(), 1);
    EXPECT_EQ(saves.GetSaveNesting(), 1);

    // Reading an entry through the bundle's location completes the second one.
    Ptr<ResourceConcreteLocation> location = BundleOf(bundle)->GetLocation();
    ASSERT_TRUE(location);
    Ptr<DataStream> stream =
        location->Open(Symbol("two.prop"), ResourceOpenMode::Read, ResourceDisposition::OpenExisting);
    ASSERT_TRUE(stream);
    EXPECT_GT(stream->GetSize(), 0u);
    EXPECT_FALSE(BundleOf(bundle)->HasPendingTransfer());
    EXPECT_EQ(ResourceBundle::GetPendingTransferCount(), 0);
    EXPECT_EQ(saves.GetSaveNesting(), 0);
    EXPECT_EQ(ReadPropValueFromBundleFile(PathOf("again.bundle"), "one.prop"), 12);
}

TEST_F(BundleTransferThreadedTest, ANestedBundleSharesThePendingWriteOfItsOuterBundle)
{
    HandleBase outerHandle = NewBundle("outer.bundle");
    ResourceBundle& outer = *BundleOf(outerHandle);
    AddProp(outer, "top.prop", 1);
    auto* inner =
        static_cast<ResourceBundle*>(outer.GetOrAddResource(String("inner.bundle"), BundleType()).GetObject());
    ASSERT_NE(inner, nullptr);
    AddProp(*inner, "deep.prop", 5, "inside");

    ASSERT_TRUE(outerHandle.Save());
    EXPECT_TRUE(outer.HasPendingTransfer());
    EXPECT_TRUE(inner->HasPendingTransfer());
    // Completing it from the nested bundle completes the outer write, for both.
    inner->CompletePendingTransfer();
    EXPECT_FALSE(outer.HasPendingTransfer());
    EXPECT_FALSE(inner->HasPendingTransfer());
    EXPECT_EQ(ResourceBundle::GetPendingTransferCount(), 0);
    EXPECT_TRUE(std::filesystem::exists(PathOf("outer.bundle")));
    EXPECT_FALSE(EntryBytes(*inner, "deep.prop").empty());
}

TEST_F(BundleTransferThreadedTest, AWriteThatKeepsFailingIsReportedOnceAfterItsLastAttempt)
{
    HandleBase bundle = SavedBundle("failing.bundle");
    const std::string before = ReadFileBytes(PathOf("failing.bundle"));
    ASSERT_FALSE(before.empty());
    auto* prop = static_cast<BundleProp*>(BundleOf(bundle)->FindResource(Symbol("one.prop")).GetObject());
    ASSERT_NE(prop, nullptr);
    HandleBase pending = NewBundle("pending.bundle");
    SaveBundleState& saves = SaveBundleState::Get();
    saves.SetPendingBundle(pending);

    BundleWriteFaults faults;
    faults.mFailAfterBytes = 0;
    faults.mErrno = ENOSPC;
    SetBundleWriteFaults(faults);
    prop->mValue = 99;
    // The write only starts here: its failure is the completion's to report.
    ASSERT_TRUE(bundle.Save());
    EXPECT_EQ(GetBundleTransferFailedCount(), 0);
    BundleOf(bundle)->CompletePendingTransfer();
    ResetBundleWriteFaults();

    EXPECT_EQ(GetBundleTransferFailedCount(), 1);
    EXPECT_FALSE(BundleOf(bundle)->HasPendingTransfer());
    EXPECT_EQ(ResourceBundle::GetPendingTransferCount(), 0);
    EXPECT_EQ(saves.GetSaveNesting(), 0);
    EXPECT_EQ(saves.GetEndSaveCount(), saves.GetBeginSaveCount());
    EXPECT_EQ(ReadFileBytes(PathOf("failing.bundle")), before);
    EXPECT_TRUE(saves.GetCurrentBundleHandle().IsEmpty());
    EXPECT_EQ(saves.GetPendingBundleHandle().GetHandleObjectInfo(), pending.GetHandleObjectInfo());
}

TEST_F(BundleTransferThreadedTest, ACopyReadsInAJobThenSavesAndReloadsItsMetadata)
{
    {
        HandleBase source = NewBundle("source.bundle");
        AddProp(*BundleOf(source), "metadata_save.prop", 7, "slot name");
        AddProp(*BundleOf(source), "plain.prop", 8, "plain");
        ASSERT_TRUE(source.Save());
        BundleOf(source)->CompletePendingTransfer();
    }
    UnloadEverything();
    HandleBase source = BundleHandle("source.bundle");
    ResourceBundle* original = BundleOf(source);
    ASSERT_NE(original, nullptr);
    const int32_t transfersBefore = ResourceBundle::GetPendingTransferCount();

    const std::string target = PathOf("copy.bundle").string();
    ASSERT_TRUE(Cache().CopyResource(source, ResourceAddressString(String(target.c_str()))));
    ResourceBundle* copy = BundleOf(BundleHandle("copy.bundle"));
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->HasPendingTransfer());
    EXPECT_EQ(ResourceBundle::GetPendingTransferCount(), transfersBefore + 1);
    EXPECT_EQ(SaveBundleState::Get().GetSaveNesting(), 1);

    // Records made before the copy completes: only the metadata one is loaded again.
    HandleBase metadata = copy->FindResource(Symbol("metadata_save.prop"));
    HandleBase plain = copy->FindResource(Symbol("plain.prop"));
    ASSERT_NE(metadata.GetHandleObjectInfo(), nullptr);
    ASSERT_NE(plain.GetHandleObjectInfo(), nullptr);
    EXPECT_FALSE(metadata.GetHandleObjectInfo()->IsLoaded());

    copy->CompletePendingTransfer();
    EXPECT_FALSE(copy->HasPendingTransfer());
    EXPECT_EQ(ResourceBundle::GetPendingTransferCount(), transfersBefore);
    EXPECT_EQ(SaveBundleState::Get().GetSaveNesting(), 0);
    EXPECT_TRUE(metadata.GetHandleObjectInfo()->IsLoaded());
    EXPECT_FALSE(plain.GetHandleObjectInfo()->IsLoaded());
    auto* reloaded = static_cast<BundleProp*>(metadata.GetHandleObjectInfo()->GetObject());
    ASSERT_NE(reloaded, nullptr);
    EXPECT_EQ(reloaded->mValue, 7);
    for (const char* name : {"metadata_save.prop", "plain.prop"})
    {
        EXPECT_FALSE(EntryBytes(*original, name).empty()) << name;
        EXPECT_EQ(EntryBytes(*copy, name), EntryBytes(*original, name)) << name;
    }
    EXPECT_EQ(ReadPropValueFromBundleFile(PathOf("copy.bundle"), "plain.prop"), 8);
    EXPECT_EQ(GetBundleTransferFailedCount(), 0);
}
} // namespace
