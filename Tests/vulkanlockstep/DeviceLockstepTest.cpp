// Lockstep (--device-lockstep): the Vulkan device answers query polls as the recording device does.
// Flush and Present wait for the GPU, and a poll that may not flush finds complete exactly the
// queries ended before the last flush point. A Vulkan device made in lockstep (on Mesa's software
// driver, validation layer on); the same calls then run on a recording device.

#include "LockstepDevice.h"

#include <vector>

namespace
{
enum class Step
{
    Clear,       // work for the GPU
    End,         // ends query `query`
    Flush,       // the context's Flush
    Present,     // the swap chain's Present
    PollNoFlush, // GetData with DONOTFLUSH on query `query`
    Poll,        // GetData that may flush, on query `query`
};

struct Row
{
    Step step;
    int query = 0;
    HRESULT expected = S_OK; // for the polls
};

// The rule, step by step: a query ended after the last flush point is not complete to a poll that may
// not flush, however long the GPU has had (the polls in a row below), and complete once a Flush, a
// Present or a poll that may flush has come after its End.
const Row kRows[] = {
    {Step::Clear},
    {Step::End, 0},
    {Step::PollNoFlush, 0, S_FALSE},
    {Step::Flush},
    {Step::PollNoFlush, 0, S_OK},
    {Step::End, 1}, // no work recorded since the flush
    {Step::PollNoFlush, 1, S_FALSE},
    {Step::PollNoFlush, 1, S_FALSE},
    {Step::Poll, 1, S_OK},
    {Step::Clear},
    {Step::End, 2},
    {Step::PollNoFlush, 2, S_FALSE},
    {Step::Present},
    {Step::PollNoFlush, 2, S_OK},
    {Step::End, 0}, // ended again: incomplete again
    {Step::PollNoFlush, 0, S_FALSE},
    {Step::Present},
    {Step::PollNoFlush, 0, S_OK},
    {Step::PollNoFlush, 1, S_OK},
};

std::vector<HRESULT> RunRows(Made& made)
{
    std::vector<HRESULT> answers;
    ID3D11Query* queries[3] = {};
    const D3D11_QUERY_DESC desc{D3D11_QUERY_EVENT, 0};
    for (ID3D11Query*& query : queries)
        EXPECT_EQ(S_OK, made.device->CreateQuery(&desc, &query));
    const float colour[4] = {0.25f, 0.5f, 0.75f, 1.0f};
    for (const Row& row : kRows)
    {
        BOOL done = FALSE;
        switch (row.step)
        {
        case Step::Clear: made.context->ClearRenderTargetView(made.view, colour); break;
        case Step::End: made.context->End(queries[row.query]); break;
        case Step::Flush: made.context->Flush(); break;
        case Step::Present: EXPECT_EQ(S_OK, made.swapChain->Present(0, 0)); break;
        case Step::PollNoFlush:
            answers.push_back(
                made.context->GetData(queries[row.query], &done, sizeof(done), D3D11_ASYNC_GETDATA_DONOTFLUSH));
            break;
        case Step::Poll: answers.push_back(made.context->GetData(queries[row.query], &done, sizeof(done), 0)); break;
        }
    }
    for (ID3D11Query* query : queries)
        if (query)
            query->Release();
    return answers;
}

TEST(DeviceLockstep, QueryPollsAnswerAsOnTheRecordingDevice)
{
    std::vector<HRESULT> vulkan;
    std::vector<HRESULT> recording;
    RunOnBothDevices(RunRows, vulkan, recording);
    std::vector<HRESULT> expected;
    for (const Row& row : kRows)
        if (row.step == Step::PollNoFlush || row.step == Step::Poll)
            expected.push_back(row.expected);
    EXPECT_EQ(expected, recording);
    EXPECT_EQ(expected, vulkan);
}
} // namespace
