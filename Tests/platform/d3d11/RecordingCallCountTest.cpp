#include "RecordingDeviceFixture.h"

#include <functional>
#include <thread>
#include <utility>

namespace
{
using d3d11test::RecordingDeviceTest;
using d3d11test::Ref;

// Each call is counted under its own name, in either log mode, and all of them together are the
// device calls; a name never logged counts nothing, and a reset starts every count again.
TEST_F(RecordingDeviceTest, EachCallIsCountedUnderItsOwnName)
{
    ID3D11SamplerState* noSampler = nullptr;
    struct Case
    {
        const char* name;
        uint32_t times;
        std::function<void()> call;
    };
    const Case cases[] = {
        {"Draw", 3, [&] { mContext->Draw(3, 0); }},
        {"PSSetSamplers", 2, [&] { mContext->PSSetSamplers(0, 1, &noSampler); }},
        {"VSSetSamplers", 1, [&] { mContext->VSSetSamplers(0, 1, &noSampler); }},
        {"Flush", 1, [&] { mContext->Flush(); }},
        {"CreateBuffer", 1, [&] { MakeBuffer(64, D3D11_USAGE_DEFAULT, D3D11_BIND_VERTEX_BUFFER, 0); }},
    };
    d3d11rec::ResetRecording();
    for (d3d11rec::LogMode mode : {d3d11rec::LogMode::Full, d3d11rec::LogMode::CountOnly})
    {
        d3d11rec::SetLogMode(mode);
        for (const Case& c : cases)
            for (uint32_t i = 0; i < c.times; ++i)
                c.call();
    }
    uint32_t total = 0;
    for (const Case& c : cases)
    {
        EXPECT_EQ(2 * c.times, d3d11rec::CallCount(c.name)) << c.name;
        total += 2 * c.times;
    }
    EXPECT_EQ(0u, d3d11rec::CallCount("DrawIndexed"));
    EXPECT_EQ(0u, d3d11rec::CallCount("NoSuchCall"));
    EXPECT_EQ(total, d3d11rec::GetCounters().deviceCalls);
    EXPECT_EQ(6u, d3d11rec::GetCounters().draws);

    d3d11rec::ResetRecording();
    for (const Case& c : cases)
        EXPECT_EQ(0u, d3d11rec::CallCount(c.name)) << c.name;
    EXPECT_EQ(0u, d3d11rec::GetCounters().deviceCalls);
    EXPECT_EQ(0u, d3d11rec::GetCounters().draws);
}

Ref<ID3D11SamplerState> MakeSampler(ID3D11Device1& device)
{
    D3D11_SAMPLER_DESC desc{D3D11_FILTER_MIN_MAG_MIP_POINT,
                            D3D11_TEXTURE_ADDRESS_CLAMP,
                            D3D11_TEXTURE_ADDRESS_CLAMP,
                            D3D11_TEXTURE_ADDRESS_CLAMP,
                            0.0f,
                            1,
                            D3D11_COMPARISON_NEVER,
                            {0, 0, 0, 0},
                            0.0f,
                            1000.0f};
    Ref<ID3D11SamplerState> sampler;
    EXPECT_EQ(S_OK, device.CreateSamplerState(&desc, sampler.Out()));
    return sampler;
}

// An object the context already found alive, used again after its last release, is refused all the
// same: having seen it alive once is no licence to skip the census.
TEST_F(RecordingDeviceTest, AnObjectSeenAliveIsRefusedAfterItsLastRelease)
{
    Ref<ID3D11SamplerState> sampler = MakeSampler(*mDevice.Get());
    ID3D11SamplerState* object = sampler.Get();
    ID3D11SamplerState* none = nullptr;
    mContext->PSSetSamplers(0, 1, &object);
    mContext->PSSetSamplers(1, 1, &object);
    mContext->PSSetSamplers(0, 1, &none);
    mContext->PSSetSamplers(1, 1, &none);
    ExpectMessages(0);
    sampler.Reset();
    ASSERT_EQ(1u, d3d11rec::Census().size()) << "only the device is left";

    mContext->PSSetSamplers(2, 1, &object);
    ExpectMessages(1);
    d3d11rec::ContextSnapshot snapshot;
    ASSERT_TRUE(d3d11rec::Snapshot(mContext.Get(), snapshot));
    EXPECT_EQ(nullptr, snapshot.samplers[d3d11rec::kPixelStage][2]);

    // An object made afterwards (perhaps where the released one lived) is accepted.
    Ref<ID3D11SamplerState> fresh = MakeSampler(*mDevice.Get());
    ID3D11SamplerState* freshObject = fresh.Get();
    mContext->PSSetSamplers(2, 1, &freshObject);
    ExpectMessages(0);
    ASSERT_TRUE(d3d11rec::Snapshot(mContext.Get(), snapshot));
    EXPECT_EQ(freshObject, snapshot.samplers[d3d11rec::kPixelStage][2]);
    mContext->ClearState();
}

// A map of a released resource is refused after maps of it passed, as is an unmap of what is not
// mapped; a subresource mapped and unmapped may be mapped again.
TEST_F(RecordingDeviceTest, MapsOfAResourceSeenAliveAreRefusedAfterItsLastRelease)
{
    Ref<ID3D11Buffer> buffer = MakeBuffer(64, D3D11_USAGE_DYNAMIC, D3D11_BIND_CONSTANT_BUFFER, D3D11_CPU_ACCESS_WRITE);
    ID3D11Buffer* object = buffer.Get();
    D3D11_MAPPED_SUBRESOURCE mapped{};
    for (int round = 0; round < 2; ++round)
    {
        ASSERT_EQ(S_OK, mContext->Map(object, 0, D3D11_MAP_WRITE_DISCARD, 0, &mapped));
        mContext->Unmap(object, 0);
    }
    mContext->Unmap(object, 0);
    ExpectMessages(1);
    EXPECT_EQ(2u, d3d11rec::GetCounters().maps);

    buffer.Reset();
    EXPECT_EQ(E_INVALIDARG, mContext->Map(object, 0, D3D11_MAP_WRITE_DISCARD, 0, &mapped));
    ExpectMessages(1);
    EXPECT_EQ(1u, d3d11rec::GetCounters().refusedMaps);
}

// What a resource's first map or update learnt of it answers its later ones: each resource is
// asked twice, and both times allowed or refused by its own usage and access.
TEST_F(RecordingDeviceTest, LaterMapsAndUpdatesOfAResourceAreJudgedByItsOwnFacts)
{
    struct Case
    {
        D3D11_USAGE usage;
        UINT bind;
        UINT cpu;
        bool discardAllowed;
        bool readAllowed;
        bool updateAllowed;
    };
    const Case cases[] = {
        {D3D11_USAGE_DYNAMIC, D3D11_BIND_VERTEX_BUFFER, D3D11_CPU_ACCESS_WRITE, true, false, false},
        {D3D11_USAGE_DEFAULT, D3D11_BIND_VERTEX_BUFFER, 0, false, false, true},
        {D3D11_USAGE_STAGING, 0, D3D11_CPU_ACCESS_READ, false, true, false},
    };
    const uint8_t bytes[64] = {};
    for (const Case& c : cases)
    {
        Ref<ID3D11Buffer> buffer = MakeBuffer(64, c.usage, c.bind, c.cpu);
        ASSERT_TRUE(buffer);
        for (int round = 0; round < 2; ++round)
        {
            size_t refusals = 0;
            for (auto [type, allowed] :
                 {std::pair{D3D11_MAP_WRITE_DISCARD, c.discardAllowed}, std::pair{D3D11_MAP_READ, c.readAllowed}})
            {
                D3D11_MAPPED_SUBRESOURCE mapped{};
                const HRESULT result = mContext->Map(buffer.Get(), 0, type, 0, &mapped);
                EXPECT_EQ(allowed ? S_OK : E_INVALIDARG, result) << c.usage << " map " << type << " round " << round;
                if (result == S_OK)
                    mContext->Unmap(buffer.Get(), 0);
                refusals += allowed ? 0 : 1;
            }
            mContext->UpdateSubresource(buffer.Get(), 0, nullptr, bytes, 0, 0);
            refusals += c.updateAllowed ? 0 : 1;
            ExpectMessages(refusals);
        }
    }
}

using RecordingDeviceThreadedTest = RecordingDeviceTest;

// Maps, unmaps and updates are counted once each in the count-only log, whichever thread holds the
// context, as the context passes from thread to thread and back.
TEST_F(RecordingDeviceThreadedTest, MapsAndUpdatesAreCountedWhicheverThreadHoldsTheContext)
{
    Ref<ID3D11Buffer> dynamic = MakeBuffer(64, D3D11_USAGE_DYNAMIC, D3D11_BIND_CONSTANT_BUFFER, D3D11_CPU_ACCESS_WRITE);
    Ref<ID3D11Buffer> fixed = MakeBuffer(64, D3D11_USAGE_DEFAULT, D3D11_BIND_VERTEX_BUFFER, 0);
    const uint8_t bytes[64] = {};
    d3d11rec::ResetRecording();
    d3d11rec::SetLogMode(d3d11rec::LogMode::CountOnly);
    auto work = [&](uint32_t pairs) {
        for (uint32_t i = 0; i < pairs; ++i)
        {
            D3D11_MAPPED_SUBRESOURCE mapped{};
            if (mContext->Map(dynamic.Get(), 0, D3D11_MAP_WRITE_DISCARD, 0, &mapped) == S_OK)
                mContext->Unmap(dynamic.Get(), 0);
            mContext->UpdateSubresource(fixed.Get(), 0, nullptr, bytes, 0, 0);
        }
    };
    work(3);
    std::thread first([&] { work(5); });
    first.join();
    work(7);
    std::thread second([&] { work(11); });
    second.join();
    EXPECT_EQ(26u, d3d11rec::CallCount("Map"));
    EXPECT_EQ(26u, d3d11rec::CallCount("Unmap"));
    EXPECT_EQ(26u, d3d11rec::CallCount("UpdateSubresource"));
    EXPECT_EQ(26u, d3d11rec::GetCounters().maps);
    ExpectMessages(0);
}

// The context's thread saw the object alive; another thread lets it go; the context's next use of
// it is refused.
TEST_F(RecordingDeviceThreadedTest, AnObjectReleasedOnAnotherThreadIsRefusedAfterward)
{
    Ref<ID3D11SamplerState> sampler = MakeSampler(*mDevice.Get());
    ID3D11SamplerState* object = sampler.Get();
    ID3D11SamplerState* none = nullptr;
    std::thread render([&] {
        mContext->PSSetSamplers(0, 1, &object);
        mContext->PSSetSamplers(0, 1, &none);
    });
    render.join();
    std::thread releaser([&] { sampler.Reset(); });
    releaser.join();
    std::thread renderAgain([&] { mContext->PSSetSamplers(0, 1, &object); });
    renderAgain.join();
    ExpectMessages(1);
}
} // namespace
