// Combining handles into one: finished jobs left out, a single pending job named directly, several
// in a group record (group inputs flattened), and every reference given back when the combination
// and the group are released. No scheduler runs: jobs are finished by hand.

#include "core/jobs/Job.h"
#include "core/jobs/JobHandle.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

class PlainJob : public Job
{
public:
    Job* Execute(JobWorker*) override
    {
        SetState(eJobState_Success);
        return nullptr;
    }
    void* GetResult() override { return nullptr; }

    // Handle references (the scheduler's unit keeps the job alive throughout).
    uint64_t Handles() const { return references.load() & kHandleMask; }
    void Finish() { completion.store(1); }
};

std::vector<Job*> JobsOf(const JobHandleBase& handle)
{
    Job* const* jobs = handle.GetJobs();
    return std::vector<Job*>(jobs, jobs + handle.GetJobCount());
}

TEST(JobHandleWaitAllTest, NothingPendingGivesTheEmptyHandle)
{
    PlainJob done;
    done.Finish();
    const JobHandleBase handles[3] = {JobHandleBase(), JobHandleBase::NoJob(JobHandleBase::kNoDependency),
                                      JobHandleBase(&done)};
    const JobHandleBase combined = JobHandleBase::WaitAll(handles, handles + 3);
    EXPECT_TRUE(combined.IsEmpty());
    EXPECT_EQ(done.Handles(), 2u); // its creator's and the input handle's: none taken
    EXPECT_TRUE(JobHandleBase::WaitAll(handles, handles).IsEmpty());
}

TEST(JobHandleWaitAllTest, OnePendingJobIsNamedDirectly)
{
    PlainJob pending;
    PlainJob done;
    done.Finish();
    const JobHandleBase handles[2] = {JobHandleBase(&done), JobHandleBase(&pending)};
    {
        const JobHandleBase combined = JobHandleBase::WaitAll(handles, handles + 2);
        EXPECT_EQ(combined.GetJob(), &pending);
        EXPECT_EQ(pending.Handles(), 3u);
    }
    EXPECT_EQ(pending.Handles(), 2u);
}

TEST(JobHandleWaitAllTest, SeveralJobsShareOneGroupAndGroupsAreFlattened)
{
    PlainJob a, b, c, d;
    d.Finish();
    JobHandleBase group;
    Job* const pair[3] = {&b, &c, &d};
    ASSERT_TRUE(group.SetJobs(pair, 3));
    const JobHandleBase handles[2] = {JobHandleBase(&a), group};
    {
        JobHandleBase combined = JobHandleBase::WaitAll(handles, handles + 2);
        EXPECT_EQ(combined.GetValue() & 3, 2u); // a group record
        EXPECT_EQ(JobsOf(combined), (std::vector<Job*>{&a, &b, &c}));
        EXPECT_EQ(a.Handles(), 3u);
        EXPECT_EQ(b.Handles(), 3u);
        // A copy shares the record: the jobs gain nothing more.
        const JobHandleBase copy = combined;
        EXPECT_EQ(b.Handles(), 3u);
        combined.Release();
        EXPECT_EQ(b.Handles(), 3u);
    }
    // The last holder of the record gave back its references.
    EXPECT_EQ(a.Handles(), 2u);
    EXPECT_EQ(b.Handles(), 2u);
    EXPECT_EQ(c.Handles(), 2u);
    EXPECT_EQ(d.Handles(), 2u);
}

TEST(JobHandleWaitAllTest, ManyHandlesCombineBeyondTheLocalRoom)
{
    std::vector<PlainJob> jobs(40);
    std::vector<JobHandleBase> handles;
    for (PlainJob& job : jobs)
        handles.emplace_back(&job);
    jobs[7].Finish();
    const JobHandleBase combined = JobHandleBase::WaitAll(handles.data(), handles.data() + handles.size());
    ASSERT_EQ(combined.GetJobCount(), 39);
    const std::vector<Job*> named = JobsOf(combined);
    for (size_t i = 0, k = 0; i < jobs.size(); ++i)
    {
        if (i == 7)
            continue;
        EXPECT_EQ(named[k++], &jobs[i]) << "job " << i;
    }
}

} // namespace
