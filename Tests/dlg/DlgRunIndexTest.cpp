// Finding runs by id in an executor: two runs of one id (every lookup finds the one started first,
// then the next once it leaves), an id stopped and started again, runs that leave the executor in
// the middle of a pass while later runs are still to be visited, and a snapshot of the runs whose
// entries find what a lookup by id finds as runs start, leave and move up.

#include "DlgRunTestSupport.h"

namespace dlgruntest
{
namespace
{
class DlgRunIndexTest : public DlgRunTest
{
protected:
    void SetUp() override
    {
        DlgRunTest::SetUp();
        mDialog = MakeDialog("run_index_test.dlog");
        // Start S -> Wait W (never over); a lone Marker T that ends its run at its first step.
        DlgNode* s = Add<DlgNodeStart>(mDialog, "S", nullptr);
        DlgNodeWait* w = Add<DlgNodeWait>(mDialog, "W", s);
        DlgConditionTime* time = new (std::nothrow) DlgConditionTime();
        time->mSeconds = 1.0e9f;
        w->AddCondition(time);
        Add<DlgNodeMarker>(mDialog, "T", nullptr);
    }

    Ptr<DlgContext> NewContext() const
    {
        return Ptr<DlgContext>(new (std::nothrow) DlgContext(mDialog, eDlgMode_Execute));
    }

    Handle<Dlg> mDialog;
};

DlgExecutor* gIndexTestExecutor = nullptr;
std::vector<int32_t> gIndexTestStops;
std::vector<bool> gIndexTestFoundDuringPass;

// Called inside the pass when the Marker's run ends: stops runs at once, as a node instance that
// owns the executor would.
void StopIndexTestRunsInsideThePass(int32_t)
{
    for (const int32_t id : gIndexTestStops)
        gIndexTestExecutor->StopInstanceNow(id);
    for (const int32_t id : gIndexTestStops)
        gIndexTestFoundDuringPass.push_back(gIndexTestExecutor->FindInstance(id) != nullptr);
}

TEST_F(DlgRunIndexTest, TwoRunsOfOneIdAreFoundInStartOrderAndTheSecondOnceTheFirstLeaves)
{
    DlgExecutor executor;
    const Ptr<DlgContext> context = NewContext();
    const int32_t id = executor.StartInstance(context, E2EDialog::ID("S"), false);
    ASSERT_NE(id, -1);
    DlgInstance* first = executor.FindInstance(id);
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(executor.StartInstance(context, E2EDialog::ID("S"), false), id);
    EXPECT_EQ(executor.GetInstanceCount(), 2);
    EXPECT_EQ(executor.FindInstance(id), first);
    EXPECT_EQ(executor.GetInstance(id).Get(), first);
    EXPECT_EQ(executor.GetSoleInstance(), nullptr);

    executor.StopInstanceNow(id);
    DlgInstance* second = executor.FindInstance(id);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    EXPECT_EQ(executor.GetSoleInstance().Get(), second);
    executor.StopInstanceNow(id);
    EXPECT_EQ(executor.FindInstance(id), nullptr);
    EXPECT_EQ(executor.GetInstanceCount(), 0);
}

TEST_F(DlgRunIndexTest, AnIdStoppedAndStartedAgainIsFoundAgainAndAStopAskedForEarlierStillTakesIt)
{
    const Ptr<DlgContext> context = NewContext();
    DlgManager* manager = DlgManager::Get();
    const int32_t id = manager->StartInstance(context, E2EDialog::ID("S"), false);
    ASSERT_NE(id, -1);
    manager->StopInstance(id, true, false);
    EXPECT_EQ(manager->GetInstance(id), nullptr);
    ASSERT_EQ(manager->StartInstance(context, E2EDialog::ID("S"), false), id);
    Frame();
    EXPECT_NE(manager->GetInstance(id), nullptr);
    EXPECT_EQ(manager->GetInstanceCount(), 1);

    // A stop without now names the id, not the run: the run started after it is the one the end
    // of the next pass stops.
    DlgExecutor executor;
    const Ptr<DlgContext> other = NewContext();
    const int32_t otherID = executor.StartInstance(other, E2EDialog::ID("S"), false);
    executor.StopInstance(otherID, false, false);
    EXPECT_NE(executor.FindInstance(otherID), nullptr);
    executor.StopInstanceNow(otherID);
    ASSERT_EQ(executor.StartInstance(other, E2EDialog::ID("S"), false), otherID);
    executor.UpdateInstances();
    EXPECT_EQ(executor.FindInstance(otherID), nullptr);
    EXPECT_EQ(executor.GetInstanceCount(), 0);
}

TEST_F(DlgRunIndexTest, RunsStoppedInsideAPassLeaveTheOthersFoundBeforeAndAfterThePass)
{
    // In start order: A, E, the Marker's run, B, F, C and D (C and D share an id). When the
    // Marker's run ends inside the pass it stops A and E (visited already) and B and F (still to
    // come): more runs leave than stay, and C and D must still be visited.
    DlgExecutor executor;
    gIndexTestExecutor = &executor;
    const int32_t a = executor.StartInstance(NewContext(), E2EDialog::ID("S"), false);
    const int32_t e = executor.StartInstance(NewContext(), E2EDialog::ID("S"), false);
    const int32_t marker = executor.StartInstance(NewContext(), E2EDialog::ID("T"), false);
    const int32_t b = executor.StartInstance(NewContext(), E2EDialog::ID("S"), false);
    const int32_t f = executor.StartInstance(NewContext(), E2EDialog::ID("S"), false);
    const Ptr<DlgContext> shared = NewContext();
    const int32_t c = executor.StartInstance(shared, E2EDialog::ID("S"), false);
    DlgInstance* cInstance = executor.FindInstance(c);
    ASSERT_EQ(executor.StartInstance(shared, E2EDialog::ID("S"), false), c);
    ASSERT_NE(cInstance, nullptr);
    executor.FindInstance(marker)->GetEndCallbacks().AddCallback(
        new (std::nothrow) FunctionImpl<int32_t>(&StopIndexTestRunsInsideThePass));
    gIndexTestStops = {a, e, b, f};
    gIndexTestFoundDuringPass.clear();

    executor.UpdateInstances();
    gIndexTestExecutor = nullptr;

    EXPECT_EQ(gIndexTestFoundDuringPass, (std::vector<bool>{false, false, false, false}));
    for (const int32_t gone : {a, e, b, f, marker})
        EXPECT_EQ(executor.FindInstance(gone), nullptr) << gone;
    EXPECT_EQ(executor.GetInstanceCount(), 2);
    EXPECT_EQ(executor.FindInstance(c), cInstance);
    // C and D both ran in the pass and wait on their node.
    EXPECT_EQ(cInstance->GetState(), eDlgInstance_Running);
    DCArray<int32_t> ids;
    executor.CollectInstanceIDs(ids);
    ASSERT_EQ(ids.GetSize(), 2);
    EXPECT_EQ(ids[0], c);
    EXPECT_EQ(ids[1], c);
    executor.StopInstanceNow(c);
    DlgInstance* dInstance = executor.FindInstance(c);
    ASSERT_NE(dInstance, nullptr);
    EXPECT_NE(dInstance, cInstance);
    EXPECT_EQ(dInstance->GetState(), eDlgInstance_Running);
}
// Every entry of the snapshot finds what FindInstance finds for its id now.
void ExpectSnapshotFindsAsLookup(const DlgExecutor& executor, const DlgExecutor::InstanceSnapshot& snapshot,
                                 const char* when)
{
    for (int32_t i = 0; i < snapshot.mIDs.GetSize(); ++i)
        EXPECT_EQ(executor.FindSnapshotInstance(snapshot, i), executor.FindInstance(snapshot.mIDs[i]))
            << when << ", entry " << i;
}

TEST_F(DlgRunIndexTest, ASnapshotFindsWhatALookupByIdFindsAsRunsStartLeaveAndMoveUp)
{
    DlgExecutor executor;
    const int32_t a = executor.StartInstance(NewContext(), E2EDialog::ID("S"), false);
    const int32_t b = executor.StartInstance(NewContext(), E2EDialog::ID("S"), false);
    const int32_t c = executor.StartInstance(NewContext(), E2EDialog::ID("S"), false);
    DlgExecutor::InstanceSnapshot snapshot;
    executor.TakeInstanceSnapshot(snapshot);
    ASSERT_EQ(snapshot.mIDs.GetSize(), 3);
    ExpectSnapshotFindsAsLookup(executor, snapshot, "as taken");

    const int32_t d = executor.StartInstance(NewContext(), E2EDialog::ID("S"), false);
    ExpectSnapshotFindsAsLookup(executor, snapshot, "after a start");
    executor.StopInstanceNow(a);
    ExpectSnapshotFindsAsLookup(executor, snapshot, "after the first left");
    // The first place stays empty until more places are empty than full.
    DlgExecutor::InstanceSnapshot gapped;
    executor.TakeInstanceSnapshot(gapped);
    ASSERT_EQ(gapped.mIDs.GetSize(), 3);
    ExpectSnapshotFindsAsLookup(executor, gapped, "taken with an empty place");
    // With B and C gone too the empty places outnumber the runs: D moves up to the first place.
    executor.StopInstanceNow(b);
    executor.StopInstanceNow(c);
    ExpectSnapshotFindsAsLookup(executor, snapshot, "after the rest moved up");
    EXPECT_EQ(executor.FindSnapshotInstance(snapshot, 0), nullptr);
    EXPECT_NE(executor.FindInstance(d), nullptr);
}

TEST_F(DlgRunIndexTest, ASnapshotOfTwoRunsOfOneIdFindsTheFirstForBothEntries)
{
    DlgExecutor executor;
    const Ptr<DlgContext> shared = NewContext();
    const int32_t id = executor.StartInstance(shared, E2EDialog::ID("S"), false);
    ASSERT_EQ(executor.StartInstance(shared, E2EDialog::ID("S"), false), id);
    DlgExecutor::InstanceSnapshot snapshot;
    executor.TakeInstanceSnapshot(snapshot);
    ASSERT_EQ(snapshot.mIDs.GetSize(), 2);
    DlgInstance* first = executor.FindInstance(id);
    EXPECT_EQ(executor.FindSnapshotInstance(snapshot, 0), first);
    EXPECT_EQ(executor.FindSnapshotInstance(snapshot, 1), first);
}
} // namespace
} // namespace dlgruntest
