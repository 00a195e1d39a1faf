#include "RecordingDeviceFixture.h"

#include <future>
#include <thread>

namespace
{
using d3d11test::RecordingDeviceTest;
using d3d11test::Ref;

TEST_F(RecordingDeviceTest, BoundObjectsLiveUntilUnboundOrClearState)
{
    Ref<ID3D11Buffer> vertices = MakeBuffer(64, D3D11_USAGE_DEFAULT, D3D11_BIND_VERTEX_BUFFER, 0);
    Ref<ID3D11Buffer> constants =
        MakeBuffer(256, D3D11_USAGE_DYNAMIC, D3D11_BIND_CONSTANT_BUFFER, D3D11_CPU_ACCESS_WRITE);
    ID3D11Buffer* vertexBuffer = vertices.Get();
    ID3D11Buffer* constantBuffer = constants.Get();
    UINT stride = 16, offset = 0;
    mContext->IASetVertexBuffers(0, 1, &vertexBuffer, &stride, &offset);
    mContext->PSSetConstantBuffers(3, 1, &constantBuffer);
    vertices.Reset();
    constants.Reset();
    EXPECT_EQ(3u, d3d11rec::Census().size()) << "the context keeps what is bound";

    ID3D11Buffer* none = nullptr;
    mContext->PSSetConstantBuffers(3, 1, &none);
    EXPECT_EQ(2u, d3d11rec::Census().size()) << "unbinding lets the constant buffer go";
    mContext->ClearState();
    EXPECT_EQ(1u, d3d11rec::Census().size()) << "ClearState lets the vertex buffer go";
    d3d11rec::ContextSnapshot snapshot;
    ASSERT_TRUE(d3d11rec::Snapshot(mContext.Get(), snapshot));
    EXPECT_EQ(nullptr, snapshot.vertexBuffers[0]);
}

TEST_F(RecordingDeviceTest, AnObjectUsedAfterItsLastReleaseIsRefused)
{
    Ref<ID3D11Buffer> buffer = MakeBuffer(64, D3D11_USAGE_DEFAULT, D3D11_BIND_VERTEX_BUFFER, 0);
    ID3D11Buffer* dead = buffer.Get();
    buffer.Reset();
    UINT stride = 16, offset = 0;
    mContext->IASetVertexBuffers(0, 1, &dead, &stride, &offset);
    ExpectMessages(1);
    d3d11rec::ContextSnapshot snapshot;
    ASSERT_TRUE(d3d11rec::Snapshot(mContext.Get(), snapshot));
    EXPECT_EQ(nullptr, snapshot.vertexBuffers[0]);
}

TEST_F(RecordingDeviceTest, SlotsPastTheLimitsAreRefused)
{
    struct Case
    {
        const char* name;
        void (*bind)(ID3D11DeviceContext1*, UINT start);
        UINT lastSlot;
    };
    const Case cases[] = {
        {"constant buffers",
         [](ID3D11DeviceContext1* c, UINT s) {
             ID3D11Buffer* n = nullptr;
             c->VSSetConstantBuffers(s, 1, &n);
         },
         13},
        {"shader resources",
         [](ID3D11DeviceContext1* c, UINT s) {
             ID3D11ShaderResourceView* n = nullptr;
             c->PSSetShaderResources(s, 1, &n);
         },
         127},
        {"samplers",
         [](ID3D11DeviceContext1* c, UINT s) {
             ID3D11SamplerState* n = nullptr;
             c->GSSetSamplers(s, 1, &n);
         },
         15},
        {"unordered access",
         [](ID3D11DeviceContext1* c, UINT s) {
             ID3D11UnorderedAccessView* n = nullptr;
             c->CSSetUnorderedAccessViews(s, 1, &n, nullptr);
         },
         7},
    };
    for (const Case& c : cases)
    {
        c.bind(mContext.Get(), c.lastSlot);
        EXPECT_TRUE(d3d11rec::Messages().empty()) << c.name;
        c.bind(mContext.Get(), c.lastSlot + 1);
        EXPECT_EQ(1u, d3d11rec::Messages().size()) << c.name;
        d3d11rec::ClearMessages();
    }
}

TEST_F(RecordingDeviceTest, ConstantBuffersAreAtMost64KiBIn16ByteSteps)
{
    struct Case
    {
        UINT bytes;
        bool valid;
    };
    for (const Case& c : {Case{16, true}, Case{65536, true}, Case{100, false}, Case{65552, false}})
    {
        D3D11_BUFFER_DESC desc{c.bytes, D3D11_USAGE_DYNAMIC, D3D11_BIND_CONSTANT_BUFFER, D3D11_CPU_ACCESS_WRITE, 0, 0};
        Ref<ID3D11Buffer> buffer;
        EXPECT_EQ(c.valid ? S_OK : E_INVALIDARG, mDevice->CreateBuffer(&desc, nullptr, buffer.Out())) << c.bytes;
        EXPECT_EQ(c.valid, static_cast<bool>(buffer)) << c.bytes;
        ExpectMessages(c.valid ? 0 : 1);
    }
}

TEST_F(RecordingDeviceTest, CallLogKeepsNamesArgumentsAndThreadFromTheCursor)
{
    d3d11rec::CallCursor cursor;
    mContext->IASetPrimitiveTopology(D3D_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
    mContext->Draw(3, 6);
    std::vector<d3d11rec::CallRecord> calls = cursor.Take();
    ASSERT_EQ(2u, calls.size());
    EXPECT_STREQ("IASetPrimitiveTopology", calls[0].name);
    EXPECT_EQ(D3D_PRIMITIVE_TOPOLOGY_TRIANGLELIST, calls[0].arguments[0]);
    EXPECT_STREQ("Draw", calls[1].name);
    EXPECT_EQ(2u, calls[1].argumentCount);
    EXPECT_EQ(3u, calls[1].arguments[0]);
    EXPECT_EQ(6u, calls[1].arguments[1]);
    EXPECT_NE(0u, calls[1].thread);
    EXPECT_TRUE(cursor.Take().empty());
    EXPECT_EQ(1u, d3d11rec::GetCounters().draws);

    d3d11rec::SetLogMode(d3d11rec::LogMode::CountOnly);
    mContext->Draw(3, 0);
    EXPECT_TRUE(cursor.Take().empty());
    EXPECT_EQ(2u, d3d11rec::CallCount("Draw"));
}

// With no cursor to read them, calls are counted but not kept (a device running for hours would
// otherwise keep every call it was asked); every cursor reads what came after it was made, and the
// last one gone takes the kept calls with it.
TEST_F(RecordingDeviceTest, CallsAreKeptOnlyWhileACursorReadsThem)
{
    for (int i = 0; i < 100; ++i)
        mContext->Draw(3, 0);
    EXPECT_EQ(0u, d3d11rec::KeptCallRecords());
    EXPECT_EQ(100u, d3d11rec::CallCount("Draw"));
    {
        d3d11rec::CallCursor first;
        mContext->Draw(3, 1);
        d3d11rec::CallCursor second;
        mContext->Draw(3, 2);
        const std::vector<d3d11rec::CallRecord> both = first.Take();
        ASSERT_EQ(2u, both.size());
        EXPECT_EQ(1u, both[0].arguments[1]);
        EXPECT_EQ(2u, both[1].arguments[1]);
        const std::vector<d3d11rec::CallRecord> last = second.Take();
        ASSERT_EQ(1u, last.size());
        EXPECT_EQ(2u, last[0].arguments[1]);
    }
    EXPECT_EQ(0u, d3d11rec::KeptCallRecords());
    d3d11rec::CallCursor later;
    mContext->Draw(3, 3);
    const std::vector<d3d11rec::CallRecord> calls = later.Take();
    ASSERT_EQ(1u, calls.size());
    EXPECT_EQ(3u, calls[0].arguments[1]);
    EXPECT_EQ(103u, d3d11rec::CallCount("Draw"));
}

TEST_F(RecordingDeviceTest, SnapshotShowsWhatIsBound)
{
    Ref<ID3D11Buffer> indices = MakeBuffer(64, D3D11_USAGE_DEFAULT, D3D11_BIND_INDEX_BUFFER, 0);
    D3D11_SAMPLER_DESC samplerDesc{D3D11_FILTER_MIN_MAG_MIP_LINEAR,
                                   D3D11_TEXTURE_ADDRESS_WRAP,
                                   D3D11_TEXTURE_ADDRESS_WRAP,
                                   D3D11_TEXTURE_ADDRESS_CLAMP,
                                   0.0f,
                                   1,
                                   D3D11_COMPARISON_NEVER,
                                   {0, 0, 0, 0},
                                   0.0f,
                                   1000.0f};
    Ref<ID3D11SamplerState> sampler;
    ASSERT_EQ(S_OK, mDevice->CreateSamplerState(&samplerDesc, sampler.Out()));
    mContext->IASetIndexBuffer(indices.Get(), DXGI_FORMAT_R16_UINT, 8);
    ID3D11SamplerState* samplers[] = {sampler.Get()};
    mContext->PSSetSamplers(5, 1, samplers);
    D3D11_RECT scissor{1, 2, 3, 4};
    mContext->RSSetScissorRects(1, &scissor);
    d3d11rec::ContextSnapshot snapshot;
    ASSERT_TRUE(d3d11rec::Snapshot(mContext.Get(), snapshot));
    EXPECT_EQ(indices.Get(), snapshot.indexBuffer);
    EXPECT_EQ(DXGI_FORMAT_R16_UINT, snapshot.indexFormat);
    EXPECT_EQ(8u, snapshot.indexOffset);
    EXPECT_EQ(sampler.Get(), snapshot.samplers[d3d11rec::kPixelStage][5]);
    EXPECT_EQ(1u, snapshot.scissorCount);
    EXPECT_EQ(4, snapshot.scissors[0].bottom);
}

// Ends a query and asks whether it has completed, without flushing.
HRESULT PollQuery(ID3D11DeviceContext* context, ID3D11Query* query)
{
    BOOL done = FALSE;
    return context->GetData(query, &done, sizeof(done), D3D11_ASYNC_GETDATA_DONOTFLUSH);
}

Ref<ID3D11Query> MakeEventQuery(ID3D11Device* device)
{
    D3D11_QUERY_DESC desc{D3D11_QUERY_EVENT, 0};
    Ref<ID3D11Query> query;
    EXPECT_EQ(S_OK, device->CreateQuery(&desc, query.Out()));
    return query;
}

TEST_F(RecordingDeviceTest, FencesCompleteOnFlush)
{
    Ref<ID3D11Query> query = MakeEventQuery(mDevice.Get());
    mContext->Draw(3, 0);
    mContext->End(query.Get());
    EXPECT_EQ(S_FALSE, PollQuery(mContext.Get(), query.Get()));
    mContext->Flush();
    EXPECT_EQ(S_OK, PollQuery(mContext.Get(), query.Get()));
    // A GetData that may flush completes the work too.
    mContext->End(query.Get());
    BOOL done = FALSE;
    EXPECT_EQ(S_OK, mContext->GetData(query.Get(), &done, sizeof(done), 0));
    EXPECT_TRUE(done);
}

TEST_F(RecordingDeviceTest, FencesCompleteNPresentsLate)
{
    d3d11rec::SetFenceMode(d3d11rec::FenceMode::PresentsLate, 2);
    Ref<ID3D11Query> query = MakeEventQuery(mDevice.Get());
    mContext->End(query.Get());
    mContext->Flush();
    d3d11rec::NotePresent();
    EXPECT_EQ(S_FALSE, PollQuery(mContext.Get(), query.Get()));
    d3d11rec::NotePresent();
    EXPECT_EQ(S_FALSE, PollQuery(mContext.Get(), query.Get()));
    d3d11rec::NotePresent();
    EXPECT_EQ(S_OK, PollQuery(mContext.Get(), query.Get()));
    EXPECT_EQ(3u, d3d11rec::GetCounters().presents);
}

TEST_F(RecordingDeviceTest, ManualFencesCompleteUpToTheGivenQuery)
{
    d3d11rec::SetFenceMode(d3d11rec::FenceMode::Manual);
    Ref<ID3D11Query> queries[3] = {MakeEventQuery(mDevice.Get()), MakeEventQuery(mDevice.Get()),
                                   MakeEventQuery(mDevice.Get())};
    for (Ref<ID3D11Query>& query : queries)
    {
        mContext->Draw(3, 0);
        mContext->End(query.Get());
    }
    BOOL done = FALSE;
    EXPECT_EQ(S_FALSE, mContext->GetData(queries[0].Get(), &done, sizeof(done), 0)) << "flushing completes nothing";
    d3d11rec::CompleteQueriesUpTo(2);
    EXPECT_EQ(S_OK, PollQuery(mContext.Get(), queries[0].Get()));
    EXPECT_EQ(S_OK, PollQuery(mContext.Get(), queries[1].Get()));
    EXPECT_EQ(S_FALSE, PollQuery(mContext.Get(), queries[2].Get()));
}

TEST_F(RecordingDeviceTest, InjectedGetDataFailureAnswersTheGivenCode)
{
    Ref<ID3D11Query> query = MakeEventQuery(mDevice.Get());
    mContext->End(query.Get());
    d3d11rec::FailGetData(DXGI_ERROR_DEVICE_REMOVED, 1);
    EXPECT_EQ(DXGI_ERROR_DEVICE_REMOVED, PollQuery(mContext.Get(), query.Get()));
    EXPECT_EQ(S_OK, mContext->GetData(query.Get(), nullptr, 0, 0));
}

TEST_F(RecordingDeviceTest, DispatchPastTheGroupLimitIsRefused)
{
    mContext->Dispatch(2, 1, 1);
    mContext->Dispatch(65536, 1, 1);
    ExpectMessages(1);
    EXPECT_EQ(1u, d3d11rec::GetCounters().dispatches);
}

using RecordingDeviceDeathTest = RecordingDeviceTest;

TEST_F(RecordingDeviceDeathTest, TwoThreadsInTheImmediateContextAbortNamingBoth)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            d3d11rec::ClaimContext(mContext.Get());
            std::thread second([this] { mContext->Draw(3, 0); });
            second.join();
        },
        "two threads use the immediate context at once: thread [0-9]+ '.*' calls Draw while thread [0-9]+ '.*'");
}

// The thread that used the context last is still refused while another thread is inside a call.
TEST_F(RecordingDeviceDeathTest, TheLastHolderArrivingDuringAnotherThreadsCallAborts)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            mContext->Draw(3, 0);
            std::promise<void> claimed;
            std::promise<void> never;
            std::thread second([&] {
                d3d11rec::ClaimContext(mContext.Get());
                claimed.set_value();
                never.get_future().wait();
            });
            claimed.get_future().wait();
            mContext->Draw(3, 0);
            second.detach();
        },
        "two threads use the immediate context at once: thread [0-9]+ '.*' calls Draw while thread [0-9]+ '.*' is in "
        "\\(held by a test\\)");
}
} // namespace

namespace
{
using d3d11test::RecordingDeviceTest;
using d3d11test::Ref;

using RecordingDeviceThreadedTest = RecordingDeviceTest;

// Handing the immediate context from one thread to the next is no overlap; objects made on one
// thread may go on another.
TEST_F(RecordingDeviceThreadedTest, ContextHandedBetweenThreadsAndObjectsReleasedElsewhere)
{
    Ref<ID3D11Buffer> buffer;
    std::thread maker([&] {
        buffer = MakeBuffer(64, D3D11_USAGE_DEFAULT, D3D11_BIND_VERTEX_BUFFER, 0);
        mContext->Draw(3, 0);
    });
    maker.join();
    std::thread user([&] {
        mContext->Draw(3, 0);
        buffer.Reset();
    });
    user.join();
    EXPECT_EQ(2u, d3d11rec::GetCounters().draws);
    EXPECT_EQ(1u, d3d11rec::Census().size());
}
} // namespace
