// DlgPreload from Lua: the node's package entry preloaded over its window (blocking, or once the
// dialog and its package are loaded), and the calls that preload nothing (no dialog, an unknown
// node, a child, no package) with the dialog's name on the console.

#include "DlgRunTestSupport.h"

#include "resources/AsyncLoadQueue.h"
#include "support/ConsoleCapture.h"

namespace dlgruntest
{
namespace
{
using DialogData = PreloadPackage::RuntimeDataDialog;

class DlgPreloadTest : public DlgRunTest
{
protected:
    void SetUp() override
    {
        DlgRunTest::SetUp();
        PreloadPackage::ClearRecentDialogs();
        mDialog = MakeDialog("pre_test.dlog");
        Add<DlgNodeStart>(mDialog, "S", nullptr);
        DlgNodeChoices* choices = Add<DlgNodeChoices>(mDialog, "C", nullptr);
        E2EDialog::AddChoice(choices, "A");
        mDialog.GetObject()->RebuildIDTables();
    }
    void TearDown() override
    {
        PreloadPackage::ClearRecentDialogs();
        DlgRunTest::TearDown();
    }

    // The package beside the dialog: S needs <tag>_near.dlog from second 1 and <tag>_far.dlog from
    // 8 (records of the object cache outlive a test: each test names its own).
    void MakePackage(const std::string& tag)
    {
        mNear = tag + "_near.dlog";
        mFar = tag + "_far.dlog";
        auto* data = new (std::nothrow) DialogData();
        DialogData::DlgObjIdAndResourceVector* vector = data->mDialogResourceVectors.AddDefault();
        vector->mID = E2EDialog::ID("S");
        const std::pair<const char*, float> seen[] = {{mNear.c_str(), 1.0f}, {mFar.c_str(), 8.0f}};
        for (const auto& [name, earliest] : seen)
        {
            DialogData::DialogResourceInfo* info = vector->mVector.AddDefault();
            info->mResourceKey.mResourceName = Symbol(name);
            info->mResourceKey.mMetaClassDescriptionCrc = GetMetaClassDescription<Dlg>()->mHash;
            info->mResourceSeenTimes.mfEarliest = earliest;
            info->mResourceSeenTimes.mfLatest = earliest + 1.0f;
        }
        const ResourceAddress address{Dlg::GetPreloadSymbol(Symbol("pre_test.dlog"))};
        mAddresses.push_back(address);
        HandleBase added = ObjCacheMgr::Get()->AddObject(address, data, GetMetaClassDescription<DialogData>());
        mDialog.GetObject()->mhPreload = Handle<DialogData>(added.GetHandleObjectInfo());
    }

    static bool Touched(const std::string& name)
    {
        return !ObjCacheMgr::Get()->Find(ResourceAddress{Symbol(name.c_str())}).IsEmpty();
    }

    static int32_t Lines(const ConsoleCapture& console, const std::string& text)
    {
        int32_t count = 0;
        for (const ConsoleCapture::Line& line : console.Lines())
            count += line.text.find(text) != std::string::npos ? 1 : 0;
        return count;
    }

    Handle<Dlg> mDialog;
    std::string mNear;
    std::string mFar;
};

TEST_F(DlgPreloadTest, ABlockingPreloadQueuesWhatTheNodesWindowCovers)
{
    ASSERT_NE(AsyncLoadQueue::Get(), nullptr);
    MakePackage("blocking");
    ConsoleCapture console;
    EXPECT_EQ(RunLua("return select('#', DlgPreload('pre_test', 'S', 2, 5, 3, false, true))"), "0");
    EXPECT_TRUE(Touched(mNear));
    EXPECT_FALSE(Touched(mFar));
    EXPECT_EQ(Lines(console, "pre_test"), 0);
}

TEST_F(DlgPreloadTest, ANonBlockingPreloadRunsOnceTheDialogAndItsPackageAreLoadedWithTheDefaultWindow)
{
    MakePackage("queued");
    const std::string idText = "dlg_id: " + std::to_string(E2EDialog::ID("S").mID.mCrc64);
    // Both are in the cache already: the queued action runs at once, over ten seconds.
    RunLua(("DlgPreload('pre_test', '" + idText + "', 0)").c_str());
    EXPECT_TRUE(Touched(mNear));
    EXPECT_TRUE(Touched(mFar));
}

TEST_F(DlgPreloadTest, CallsThatNameNoNodeOrPackagePreloadNothingAndNameTheDialog)
{
    ConsoleCapture console;
    RunLua("DlgPreload(nil, 'S', 0, 5, 0, false, true)");
    EXPECT_EQ(Lines(console, "DlgPreload"), 0);
    // No package yet.
    RunLua("DlgPreload('pre_test', 'S', 0, 5, 0, false, true)");
    EXPECT_EQ(Lines(console, "DlgPreload: pre_test.dlog"), 1);
    MakePackage("refused");
    for (const char* object : {"nowhere", "A"})
        RunLua((std::string("DlgPreload('pre_test', '") + object + "', 0, 5, 0, false, true)").c_str());
    EXPECT_EQ(Lines(console, "DlgPreload: pre_test.dlog"), 3);
    EXPECT_FALSE(Touched(mNear));
}
} // namespace
} // namespace dlgruntest
