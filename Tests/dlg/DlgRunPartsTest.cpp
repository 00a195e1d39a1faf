// The dialog system's switch and project file, the run's request list and the run context: ids,
// shared holders, node budget, execution counts and the idle group name.

#include "DlgRunTestSupport.h"

#include <filesystem>

#include "address/ResourceConcreteLocation.h"
#include "properties/PropertyFileIO.h"
#include "scene/RuntimePropertySets.h"
#include "support/ConsoleCapture.h"
#include "support/TestFolderLocation.h"

namespace dlgruntest
{
namespace
{
TEST(DlgSystemSwitchTest, TheSwitchReadsTheFileOnceAndCannotBeTurnedOff)
{
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "dlg_switch_test";
    std::filesystem::create_directories(folder);
    Ptr<ResourceConcreteLocation> location(new TestFolderLocation(folder));
    PropertySet info;
    info.SetKeyValue(Symbol("Dialog System Version"), int32_t(2));
    ASSERT_TRUE(WritePropertySetToLocation(location, String("dialog_system_info.prop"), info));

    ResetDlgSystemVersion();
    EXPECT_TRUE(IsDlgSystemEnabled());
    ConsoleCapture console;
    EnableDlgSystem(false);
    EXPECT_TRUE(IsDlgSystemEnabled());
    EXPECT_EQ(console.TextsOf("Dlg System").size(), 1u);

    std::filesystem::remove(folder / "dialog_system_info.prop");
    EXPECT_TRUE(IsDlgSystemEnabled()); // cached: the file is not read again
    ResetDlgSystemVersion();
    EXPECT_FALSE(IsDlgSystemEnabled());
    EnableDlgSystem(false);
    EXPECT_FALSE(IsDlgSystemEnabled());
    DlgManager::Create();
    EXPECT_EQ(DlgManager::Get(), nullptr);
    ResetDlgSystemVersion();
    EnableDlgSystem(true); // before the first read: the file is never looked at
    EXPECT_TRUE(IsDlgSystemEnabled());
    location = nullptr;
    std::filesystem::remove_all(folder);
}

TEST(DlgSystemSwitchTest, TheProjectFileGetsItsFourKeysAtTheirDefaults)
{
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "dlg_project_test";
    std::filesystem::create_directories(folder);
    Ptr<ResourceConcreteLocation> location(new TestFolderLocation(folder));
    ASSERT_TRUE(WriteDlgProjectDefaults(location));
    PropertySet written;
    ASSERT_TRUE(ReadPrefsFile(location, String("project_dlg.prop"), written));
    EXPECT_EQ(written.GetNumKeys(false), 4);
    ASSERT_NE(written.GetKeyValue<bool>(Symbol("Enable Dialog System 2.0")), nullptr);
    EXPECT_FALSE(*written.GetKeyValue<bool>(Symbol("Enable Dialog System 2.0")));
    ASSERT_NE(written.GetKeyValue<int32_t>(Symbol("Dialog Project ID")), nullptr);
    EXPECT_EQ(*written.GetKeyValue<int32_t>(Symbol("Dialog Project ID")), 0);
    location = nullptr;
    std::filesystem::remove_all(folder);
}

TEST(DlgRequestListTest, RequestsComeOutByPriorityThenArrival)
{
    DlgRequestList list;
    const int32_t priorities[] = {500, 2000, 500, 1000};
    for (int32_t i = 0; i < 4; ++i)
        list.QueueRequest(i + 1, priorities[i]);
    EXPECT_EQ(list.GetFront()->mKind, 2);
    const int32_t expected[] = {2, 4, 1, 3};
    for (const int32_t kind : expected)
    {
        ASSERT_NE(list.GetFront(), nullptr);
        EXPECT_EQ(list.GetFront()->mKind, kind);
        EXPECT_TRUE(list.PopFront());
    }
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(list.GetFront(), nullptr);
    EXPECT_EQ(list.GetBack(), nullptr);
    EXPECT_FALSE(list.PopFront());
    DlgRequestList::Request* only = list.QueueRequest(3, 1);
    EXPECT_EQ(list.GetFront(), only);
    EXPECT_EQ(list.GetBack(), only);
}

TEST(DlgRequestListTest, AssignCopiesKindsPrioritiesOrderAndArguments)
{
    DlgRequestList source;
    for (int32_t i = 0; i < 3; ++i)
        source.QueueRequest(i + 1, 100 * (3 - i))->mArguments.SetKeyValue(Symbol("n"), i);
    DlgRequestList copy;
    copy.QueueRequest(4, 9999);
    copy.Assign(source);
    ASSERT_EQ(copy.GetCount(), 3);
    copy.GetFront()->mArguments.SetKeyValue(Symbol("n"), int32_t(42));
    EXPECT_EQ(*source.GetFront()->mArguments.GetKeyValue<int32_t>(Symbol("n")), 0);
    for (int32_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(copy.GetFront()->mKind, i + 1);
        EXPECT_EQ(copy.GetFront()->mPriority, 100 * (3 - i));
        copy.PopFront();
    }
}

using DlgContextTest = DlgRunTest;

TEST_F(DlgContextTest, RunsGetTheirOwnIdsAndCopiesShareTheRun)
{
    const Handle<Dlg> dialog = MakeDialog("context_test.dlog");
    Ptr<DlgContext> first(new (std::nothrow) DlgContext(dialog, eDlgMode_Execute));
    Ptr<DlgContext> second(new (std::nothrow) DlgContext(dialog, eDlgMode_Execute));
    EXPECT_NE(first->GetID(), second->GetID());
    Ptr<DlgContext> copy(new (std::nothrow) DlgContext(*first, Handle<Dlg>()));
    EXPECT_EQ(copy->GetID(), first->GetID());
    EXPECT_EQ(copy->GetRunProps(), first->GetRunProps());
    EXPECT_EQ(copy->GetRequestList(), first->GetRequestList());
    EXPECT_NE(copy->GetRunProps(), second->GetRunProps());
    EXPECT_EQ(copy->GetIdleGroupName(), Symbol(("dlgcontext" + std::to_string(first->GetID())).c_str()));
    EXPECT_EQ(first->GetStateProps(), DlgManager::Get()->GetRuntimeStateProps().GetObject());
}

TEST_F(DlgContextTest, TheNodeBudgetCountsDownOnlyWhenSet)
{
    Ptr<DlgContext> context(new (std::nothrow) DlgContext(MakeDialog("budget_test.dlog"), eDlgMode_Execute));
    EXPECT_EQ(context->GetNodeCountRemaining(), kDlgNoNodeLimit);
    EXPECT_EQ(context->ConsumeNodeCount(), kDlgNoNodeLimit);
    context->SetNodeCountRemaining(1);
    EXPECT_EQ(context->ConsumeNodeCount(), 0);
    EXPECT_EQ(context->ConsumeNodeCount(), -1);
    EXPECT_FALSE(DlgContext::NodeCountAllows(-1));
}

TEST_F(DlgContextTest, ExecutionCountsGrowAndReadingNeverInserts)
{
    PropertySet state;
    state.mPropertyFlags.Set(PropertySet::ePropFlag_RunTime);
    Ptr<DlgContext> context(new (std::nothrow)
                                DlgContext(MakeDialog("count_test.dlog"), eDlgMode_Execute, nullptr, &state));
    const DlgObjID id = E2EDialog::ID("counted");
    EXPECT_EQ(context->GetVisitCount(id), 0);
    EXPECT_EQ(DlgFindExecutionCount(&state, id), nullptr);
    context->CountVisit(id);
    context->CountVisit(id);
    EXPECT_EQ(DlgGetExecutionCount(&state, id), 2);
    DlgClearExecutionCount(&state, id);
    EXPECT_EQ(DlgGetExecutionCount(&state, id), 0);

    PropertySet wrong;
    wrong.SetKeyValue(Symbol("id_execution_count_map"), int32_t(7));
    ConsoleCapture console;
    ASSERT_NE(DlgGetExecutionCountMap(&wrong), nullptr);
    EXPECT_TRUE(DlgGetExecutionCountMap(&wrong)->empty());
    EXPECT_EQ(console.Lines().size(), 1u);
}

TEST_F(DlgContextTest, ClearingTheRuntimeStateForgetsEveryCount)
{
    Ptr<DlgContext> context(new (std::nothrow) DlgContext(MakeDialog("clear_test.dlog"), eDlgMode_Execute));
    context->CountVisit(E2EDialog::ID("a"));
    EXPECT_EQ(DlgGetExecutionCount(nullptr, E2EDialog::ID("a")), 1);
    DlgManager::Get()->ClearRuntimeState();
    EXPECT_EQ(DlgGetExecutionCount(nullptr, E2EDialog::ID("a")), 0);
}
class DlgNodeVisitCounter final : public DlgContextVisitor
{
public:
    void VisitNodeInstance(const Ptr<DlgNodeInstance>&) override { ++mVisits; }
    int32_t mVisits = 0;
};

TEST_F(DlgContextTest, AContextGivenAStateHandleAndVisitorsCountsThereAndIsVisited)
{
    const Handle<Dlg> dialog = MakeDialog("state_handle_test.dlog");
    DlgNode* s = Add<DlgNodeStart>(dialog, "S", nullptr);
    Add<DlgNodeExit>(dialog, "X", Add<DlgNodeMarker>(dialog, "M", s));
    const ResourceAddress stateAddress{Symbol("state_handle_test_state.prop")};
    mAddresses.push_back(stateAddress);
    const Handle<PropertySet> state = GetOrCreateCachePropertySet(stateAddress.GetResourceName());
    ASSERT_NE(state.GetObject(), nullptr);
    Ptr<DlgContextVisitor> counter(new (std::nothrow) DlgNodeVisitCounter());
    DCArray<Ptr<DlgContextVisitor>> visitors;
    visitors.Push(counter);
    visitors.Push(counter);
    Ptr<DlgContext> context(new (std::nothrow) DlgContext(dialog, eDlgMode_EvaluateAndCount, state, visitors));
    EXPECT_EQ(context->GetStateProps(), state.GetObject());
    DlgManager::Get()->EvaluateFrom(context, E2EDialog::ID("S"), DlgObjID());
    // Once per node instance, though the visitor was given twice.
    EXPECT_EQ(static_cast<DlgNodeVisitCounter*>(counter.Get())->mVisits, 3);
    EXPECT_EQ(DlgGetExecutionCount(state.GetObject(), E2EDialog::ID("M")), 1);
    EXPECT_EQ(DlgGetExecutionCount(nullptr, E2EDialog::ID("M")), 0);

    Ptr<DlgContext> defaulted(new (std::nothrow) DlgContext(dialog, eDlgMode_Evaluate, Handle<PropertySet>(),
                                                            DCArray<Ptr<DlgContextVisitor>>()));
    EXPECT_EQ(defaulted->GetStateProps(), DlgManager::Get()->GetRuntimeStateProps().GetObject());
    EXPECT_EQ(defaulted->GetMode(), eDlgMode_Evaluate);
    EXPECT_NE(defaulted->GetID(), context->GetID());
}
} // namespace
} // namespace dlgruntest
