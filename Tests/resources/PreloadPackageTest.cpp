// Preload packages: their stored form through the engine's meta stream, and how scene and dialog
// preloads turn into queued loads (times on the package's clock, windows, the recent-dialog list).

#include <chrono>

#include <gtest/gtest.h>

#include "AsyncLoadTestSupport.h"
#include "meta/MetaOperations.h"
#include "resources/ObjCacheMgr.h"
#include "resources/async/AsyncLoadRequest.h"
#include "resources/preload/PreloadPackage.h"
#include "resources/preload/PreloadPackageClock.h"
#include "streams/MemoryStreams.h"
#include "streams/MetaStream.h"

#include <limits>
#include <memory>
#include <string>

namespace
{
using Dialog = PreloadPackage::RuntimeDataDialog;

class PreloadPackageTest : public AsyncLoadTest
{
protected:
    void SetUp() override
    {
        AsyncLoadTest::SetUp();
        PreloadPackage::ClearRecentDialogs();
    }
    void TearDown() override
    {
        PreloadPackage::SetSkipRenderResources(false);
        PreloadPackage::ClearRecentDialogs();
        SetBottomSceneClockHook(nullptr);
        AsyncLoadTest::TearDown();
    }

    static PreloadPackage::ResourceKey Key(const char* name, MetaClassDescription* type)
    {
        return PreloadPackage::ResourceKey{Symbol(name), type != nullptr ? type->mHash : 0x1234567ull};
    }
    // A stored document and its key.
    PreloadPackage::ResourceKey DocKey(const std::string& name)
    {
        mpLocation->Write(name.c_str(), 1);
        return Key(name.c_str(), DocType());
    }
    static HandleObjectInfo* Record(const std::string& name)
    {
        return ObjCacheMgr::Get()->Find(ResourceAddress(Symbol(name.c_str()))).GetHandleObjectInfo();
    }
    static bool IsQueued(const std::string& name)
    {
        HandleObjectInfo* record = Record(name);
        return record != nullptr && record->HasAsyncRequest();
    }
    // Adds a resource to a dialog vector.
    void AddSeen(Dialog::DlgObjIdAndResourceVector& vector, const std::string& name, float earliest, float latest)
    {
        Dialog::DialogResourceInfo* info = vector.mVector.AddDefault();
        info->mResourceKey = DocKey(name);
        info->mResourceSeenTimes.mfEarliest = earliest;
        info->mResourceSeenTimes.mfLatest = latest;
    }
    template <class T>
    static void RoundTrip(T& written, T& read)
    {
        Ptr<DataStream> stream =
            CreateMemoryStream(ResourceAddress("round.trip", ResourceAddress::eScheme_Memory), nullptr);
        MetaStream writer;
        ASSERT_TRUE(writer.Attach(stream, eMetaStreamMode_Write, MetaStreamParams()));
        ASSERT_EQ(MetaSerializeObject(&writer, &written, GetMetaClassDescription<T>()), eMetaOp_Succeed);
        ASSERT_NE(writer.Close(), 0u);
        MetaStream reader;
        ASSERT_TRUE(reader.Attach(stream, eMetaStreamMode_Read, MetaStreamParams()));
        ASSERT_EQ(MetaSerializeObject(&reader, &read, GetMetaClassDescription<T>()), eMetaOp_Succeed);
    }
};

TEST_F(PreloadPackageTest, PackagesKeepTheirContentThroughTheMetaStream)
{
    PreloadPackage::RuntimeDataScene scene;
    for (int i = 0; i < 3; ++i)
        *scene.mResources.AddDefault() = Key(("scene" + std::to_string(i) + ".adoc").c_str(), DocType());
    PreloadPackage::RuntimeDataScene sceneRead;
    RoundTrip(scene, sceneRead);
    ASSERT_EQ(sceneRead.mResources.GetSize(), 3);
    for (int32_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(sceneRead.mResources[i].mResourceName, scene.mResources[i].mResourceName);
        EXPECT_EQ(sceneRead.mResources[i].mMetaClassDescriptionCrc, DocType()->mHash);
    }

    Dialog dialog;
    Dialog::DlgObjIdAndResourceVector* vector = dialog.mDialogResourceVectors.AddDefault();
    vector->mID = DlgObjID(Symbol("dlg"));
    AddSeen(*vector, "line.adoc", 1.5f, 4.0f);
    vector->mVector[0].mResourceSeenTimes.mAdditionalScenes.insert(Symbol("other scene"));
    Dialog::DlgObjIdAndStartNodeOffset* start = dialog.mStartNodeOffsets.AddDefault();
    start->mID = DlgObjID(Symbol("dlg"));
    start->mOffset.mStartNodeChain = DlgObjID(Symbol("chain"));
    start->mOffset.fStartTimeSeconds = 2.25f;
    start->mOffset.mfMinDurationToPreload = 7.0f;
    Dialog dialogRead;
    RoundTrip(dialog, dialogRead);
    ASSERT_EQ(dialogRead.mDialogResourceVectors.GetSize(), 1);
    ASSERT_EQ(dialogRead.mDialogResourceVectors[0].mVector.GetSize(), 1);
    const Dialog::DialogResourceInfo& info = dialogRead.mDialogResourceVectors[0].mVector[0];
    EXPECT_EQ(dialogRead.mDialogResourceVectors[0].mID, DlgObjID(Symbol("dlg")));
    EXPECT_EQ(info.mResourceKey.mResourceName, Symbol("line.adoc"));
    EXPECT_FLOAT_EQ(info.mResourceSeenTimes.mfEarliest, 1.5f);
    EXPECT_FLOAT_EQ(info.mResourceSeenTimes.mfLatest, 4.0f);
    EXPECT_EQ(info.mResourceSeenTimes.mAdditionalScenes.count(Symbol("other scene")), 1u);
    ASSERT_EQ(dialogRead.mStartNodeOffsets.GetSize(), 1);
    EXPECT_EQ(dialogRead.mStartNodeOffsets[0].mOffset.mStartNodeChain, DlgObjID(Symbol("chain")));
    EXPECT_FLOAT_EQ(dialogRead.mStartNodeOffsets[0].mOffset.fStartTimeSeconds, 2.25f);
    EXPECT_FLOAT_EQ(dialogRead.mStartNodeOffsets[0].mOffset.mfMinDurationToPreload, 7.0f);
    EXPECT_STREQ(GetMetaClassDescription<PreloadPackage::RuntimeDataScene>()->mpExt, "preloadpackagerts");
    EXPECT_STREQ(GetMetaClassDescription<Dialog>()->mpExt, "preloadpackagertd");
}

TEST_F(PreloadPackageTest, AScenePackageQueuesItsKnownResourcesOnTheCacheClock)
{
    PreloadPackage::RuntimeDataScene scene;
    *scene.mResources.AddDefault() = DocKey("s0.adoc");
    *scene.mResources.AddDefault() = Key("unknown.thing", nullptr);
    *scene.mResources.AddDefault() = DocKey("s1.adoc");
    const PreloadClock clock = CacheClock();
    const int32_t batch = HandleObjectInfo::smCurrentPreloadBatch.load();
    scene.Preload(2.0f, 3, false, false, false);
    for (const char* name : {"s0.adoc", "s1.adoc"})
    {
        ASSERT_TRUE(IsQueued(name)) << name;
        HandleObjectInfo* record = Record(name);
        EXPECT_EQ(record->mpAsyncRequest->mPriority, -1) << name;
        EXPECT_FLOAT_EQ(record->mpAsyncRequest->mTime, clock.mTime + 2.0f) << name;
        EXPECT_EQ(record->mRequestIndex, clock.mClockId) << name;
        EXPECT_EQ(record->mPreloadBatch, batch + 3) << name;
    }
    // The key of an unregistered type was passed over: only the two documents are queued.
    EXPECT_EQ(mpQueue->GetReadyCount(), 2);

    // With wait the call returns once everything is loaded.
    PreloadPackage::RuntimeDataScene waited;
    for (int i = 0; i < 20; ++i)
        *waited.mResources.AddDefault() = DocKey("w" + std::to_string(i) + ".adoc");
    waited.Preload(30.0f, 0, true, true, false);
    for (int i = 0; i < 20; ++i)
    {
        const std::string name = "w" + std::to_string(i) + ".adoc";
        ASSERT_NE(Record(name), nullptr);
        EXPECT_TRUE(Record(name)->IsLoaded()) << name;
        EXPECT_FALSE(Record(name)->HasAsyncRequest()) << name;
    }
}

TEST_F(PreloadPackageTest, SkippingRenderResourcesNeedsBothTheRequestAndTheSwitch)
{
    struct Case
    {
        bool skipRender;
        bool globalSwitch;
        bool queued;
    };
    const Case cases[] = {
        {false, false, true},
        {true, false, true},
        {false, true, true},
        {true, true, false},
    };
    MetaClassDescription* type = DocType();
    int serial = 0;
    for (const Case& c : cases)
    {
        const std::string name = "render" + std::to_string(serial++) + ".adoc";
        PreloadPackage::RuntimeDataScene scene;
        *scene.mResources.AddDefault() = DocKey(name);
        PreloadPackage::SetSkipRenderResources(c.globalSwitch);
        type->mFlags |= MetaClassDescription::eFlag_RenderResource;
        scene.Preload(0.0f, 0, false, false, c.skipRender);
        type->mFlags &= ~static_cast<uint32_t>(MetaClassDescription::eFlag_RenderResource);
        EXPECT_EQ(IsQueued(name), c.queued) << name;
    }
}

TEST_F(PreloadPackageTest, ADialogIsQueuedAgainOnlyAfterFiveOthers)
{
    Dialog dialog;
    for (int d = 0; d < 7; ++d)
    {
        Dialog::DlgObjIdAndResourceVector* vector = dialog.mDialogResourceVectors.AddDefault();
        vector->mID = DlgObjID(Symbol(("dialog" + std::to_string(d)).c_str()));
        AddSeen(*vector, "d" + std::to_string(d) + ".adoc", 0.0f, 1.0f);
    }
    auto preload = [&dialog](int d) {
        dialog.PreloadDialog(DlgObjID(Symbol(("dialog" + std::to_string(d)).c_str())), 0.0f, 0.0f, 0, false, false,
                             false);
    };
    auto finish = [this]() {
        FrameTimer::Advance(1.0f);
        mpQueue->UpdateAsyncLoads();
    };
    preload(0);
    EXPECT_TRUE(IsQueued("d0.adoc"));
    finish();
    // Unloaded again, the first dialog is not queued while it is among the five most recent.
    Record("d0.adoc")->Unload();
    preload(0);
    EXPECT_FALSE(IsQueued("d0.adoc"));
    for (int d = 1; d <= 4; ++d)
        preload(d);
    preload(0);
    EXPECT_FALSE(IsQueued("d0.adoc"));
    preload(5);
    preload(0);
    EXPECT_TRUE(IsQueued("d0.adoc"));
    finish();
    // A dialog without a vector or a start node preloads nothing.
    dialog.PreloadDialog(DlgObjID(Symbol("nowhere")), 0.0f, 0.0f, 0, false, false, false);
    EXPECT_EQ(mpQueue->GetReadyCount(), 0);
}

TEST_F(PreloadPackageTest, AChainRequestQueuesWhatItsWindowCovers)
{
    struct Seen
    {
        const char* name;
        float earliest;
        float latest;
    };
    const Seen seen[] = {
        {"c_early.adoc", 2.0f, 5.0f},                                  // needed and done before the start time
        {"c_span.adoc", 4.0f, 11.0f},                                  // needed before the start, still needed after it
        {"c_start.adoc", 10.0f, 10.5f},                                // at the start time
        {"c_mid.adoc", 11.0f, 20.0f},                                  // inside the window
        {"c_inf.adoc", 11.5f, std::numeric_limits<float>::infinity()}, // times that are no times:
        {"c_nan.adoc", 11.8f, std::numeric_limits<float>::quiet_NaN()}, // no resource
        {"c_end.adoc", 12.0f, 13.0f},                                   // at the window's end
        {"c_late.adoc", 12.5f, 14.0f},                                  // after the window
    };
    struct Case
    {
        bool wait;
        std::vector<const char*> queued;
    };
    const Case cases[] = {
        {false, {"c_start.adoc", "c_mid.adoc", "c_end.adoc"}},
        {true, {"c_span.adoc", "c_start.adoc", "c_mid.adoc", "c_end.adoc"}},
    };
    for (const Case& c : cases)
    {
        PreloadPackage::ClearRecentDialogs();
        Dialog dialog;
        Dialog::DlgObjIdAndResourceVector* chain = dialog.mDialogResourceVectors.AddDefault();
        chain->mID = DlgObjID(Symbol("chain"));
        for (const Seen& s : seen)
            AddSeen(*chain, s.name, s.earliest, s.latest);
        Dialog::DlgObjIdAndStartNodeOffset* start = dialog.mStartNodeOffsets.AddDefault();
        start->mID = DlgObjID(Symbol("dialog"));
        start->mOffset.mStartNodeChain = DlgObjID(Symbol("chain"));
        start->mOffset.fStartTimeSeconds = 10.0f;
        start->mOffset.mfMinDurationToPreload = 0.5f;
        const PreloadClock clock = CacheClock();
        dialog.PreloadDialog(DlgObjID(Symbol("dialog")), 1.0f, 1.5f, 0, false, c.wait, false);
        std::vector<const char*> queued;
        for (const Seen& s : seen)
        {
            HandleObjectInfo* record = Record(s.name);
            const bool touched = record != nullptr && (record->HasAsyncRequest() || record->IsLoaded());
            if (touched)
                queued.push_back(s.name);
            if (touched && !c.wait)
            {
                // Each at the time it is first needed after the start, plus the offset.
                EXPECT_FLOAT_EQ(record->mpAsyncRequest->mTime, clock.mTime + std::max(0.0f, s.earliest - 10.0f) + 1.0f)
                    << s.name;
                EXPECT_EQ(record->mpAsyncRequest->mPriority, -1) << s.name;
            }
        }
        EXPECT_EQ(queued, c.queued) << "wait " << c.wait;
        FrameTimer::Advance(5.0f);
        mpQueue->UpdateAsyncLoads();
        EraseAllRecords();
    }
}

TEST_F(PreloadPackageTest, TheSceneClockComesFromTheBottomSceneWhenThereIsOne)
{
    Dialog dialog;
    Dialog::DlgObjIdAndResourceVector* vector = dialog.mDialogResourceVectors.AddDefault();
    vector->mID = DlgObjID(Symbol("scene dialog"));
    AddSeen(*vector, "sc0.adoc", 1.0f, 3.0f);
    AddSeen(*vector, "sc1.adoc", 2.0f, 6.0f);
    SetBottomSceneClockHook([](PreloadClock* clock) {
        clock->mClockId = 4242;
        clock->mTime = 100.0f;
        return true;
    });
    dialog.PreloadDialog(DlgObjID(Symbol("scene dialog")), 0.5f, 0.0f, 0, false, false, true);
    for (const auto& [name, earliest, latest] :
         {std::tuple{"sc0.adoc", 1.0f, 3.0f}, std::tuple{"sc1.adoc", 2.0f, 6.0f}})
    {
        HandleObjectInfo* record = Record(name);
        ASSERT_TRUE(record != nullptr && record->HasAsyncRequest()) << name;
        EXPECT_EQ(record->mRequestIndex, 4242) << name;
        EXPECT_FLOAT_EQ(record->mpAsyncRequest->mTime, 100.0f + earliest + 0.5f) << name;
        EXPECT_FLOAT_EQ(record->mLoadDeadline, 100.0f + latest + 0.5f) << name;
        EXPECT_EQ(record->mpAsyncRequest->mPriority, 0) << name;
    }
}
} // namespace

#include "os/Sleep.h"
#include "support/WorkerServices.h"

namespace
{
class PreloadPackageThreadedTest : public PreloadPackageTest
{
protected:
    void SetUp() override
    {
        PreloadPackageTest::SetUp();
        mWorkers = std::make_unique<WorkerServices>();
    }
    // A scene job gives the package's lock back before its reference, so a test that has seen the
    // lock return may still have the job releasing the record. The workers are joined before the
    // base erases every record and shuts the table down, so no job outlives the records it holds.
    void TearDown() override
    {
        mWorkers.reset();
        PreloadPackageTest::TearDown();
    }
    std::unique_ptr<WorkerServices> mWorkers;
};

// A job reads a dialog package after the preload returns, so a package with no record to lock (one
// no loaded dialog holds) is read before it returns and may go at once.
TEST_F(PreloadPackageThreadedTest, ADialogPackageWithoutARecordIsReadBeforeThePreloadReturns)
{
    auto dialog = std::make_unique<Dialog>();
    Dialog::DlgObjIdAndResourceVector* vector = dialog->mDialogResourceVectors.AddDefault();
    const DlgObjID id(Symbol("unowned dialog"));
    vector->mID = id;
    AddSeen(*vector, "unowned.adoc", 0.0f, 1.0f);
    ASSERT_EQ(dialog->mpHandleObjectInfo, nullptr);
    dialog->PreloadDialog(id, 0.0f, 0.0f, 0, false, false, false);
    dialog.reset();
    EXPECT_TRUE(IsQueued("unowned.adoc"));
    mpQueue->WaitForHandles(std::vector<HandleBase>());
    FrameTimer::Advance(1.0f);
    while (mpQueue->GetPendingCount() + mpQueue->GetReadyCount() != 0)
        mpQueue->UpdateAsyncLoads();
}

TEST_F(PreloadPackageThreadedTest, LargeScenePackagesArePreloadedInAJobThatKeepsThePackageLocked)
{
    struct Case
    {
        int32_t keys;
        bool wait;
        bool inlineExpected;
    };
    const Case cases[] = {
        {16, false, true},
        {17, true, true},
        {17, false, false},
    };
    int32_t serial = 0;
    for (const Case& c : cases)
    {
        const std::string packageName = "package" + std::to_string(serial) + ".preloadpackagerts";
        auto* scene = new PreloadPackage::RuntimeDataScene();
        std::vector<std::string> names;
        for (int32_t i = 0; i < c.keys; ++i)
        {
            names.push_back("job" + std::to_string(serial) + "_" + std::to_string(i) + ".adoc");
            *scene->mResources.AddDefault() = DocKey(names.back());
        }
        ++serial;
        HandleBase package =
            ObjCacheMgr::Get()->AddObject(ResourceAddress(packageName.c_str(), ResourceAddress::eScheme_VHCache), scene,
                                          GetMetaClassDescription<PreloadPackage::RuntimeDataScene>());
        ASSERT_EQ(scene->mpHandleObjectInfo, package.GetHandleObjectInfo());
        scene->Preload(0.0f, 0, false, c.wait, false);
        auto queuedOrLoaded = [&]() {
            for (const std::string& name : names)
            {
                HandleObjectInfo* record = Record(name);
                if (record == nullptr || !(record->HasAsyncRequest() || record->IsLoaded()))
                    return false;
            }
            return true;
        };
        if (c.inlineExpected)
        {
            EXPECT_TRUE(queuedOrLoaded()) << c.keys << " wait " << c.wait;
        }
        // The job queues every key, then gives the package's lock back: once the lock is back, every
        // key the job queued is visible here (the release of the lock orders them).
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (package.GetHandleObjectInfo()->GetLockCount() != 0 && std::chrono::steady_clock::now() < deadline)
            os::YieldThread();
        EXPECT_TRUE(queuedOrLoaded()) << c.keys << " wait " << c.wait;
        EXPECT_EQ(package.GetHandleObjectInfo()->GetLockCount(), 0) << c.keys << " wait " << c.wait;
        mpQueue->WaitForHandles(std::vector<HandleBase>());
        FrameTimer::Advance(1.0f);
        while (mpQueue->GetPendingCount() + mpQueue->GetReadyCount() != 0)
            mpQueue->UpdateAsyncLoads();
    }
}
} // namespace
