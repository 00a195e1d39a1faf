#include "RecordingDeviceFixture.h"

#include "d3d11/recording/MemoryObjects.h"
#include "d3d11/recording/Recorder.h"

#include <new>
#include <vector>

namespace
{
using d3d11test::RecordingDeviceTest;
using d3d11test::Ref;

// The recorder remembers which objects it found alive; whatever it remembers or has forgotten
// (more objects than it keeps answers for, several sharing a place), a live object is always
// accepted and a released one always refused.
TEST_F(RecordingDeviceTest, LiveChecksHoldWhateverTheCacheKeeps)
{
    constexpr size_t kCount = 10000; // more than the 8,192 answers the recorder keeps
    std::vector<Ref<ID3D11Buffer>> buffers;
    for (size_t i = 0; i < kCount; ++i)
        buffers.push_back(MakeBuffer(16, D3D11_USAGE_DYNAMIC, D3D11_BIND_VERTEX_BUFFER, D3D11_CPU_ACCESS_WRITE));
    auto mapsAndUnmaps = [&](ID3D11Buffer* buffer) {
        D3D11_MAPPED_SUBRESOURCE mapped{};
        if (mContext->Map(buffer, 0, D3D11_MAP_WRITE_DISCARD, 0, &mapped) != S_OK)
            return false;
        mContext->Unmap(buffer, 0);
        return true;
    };
    size_t accepted = 0;
    for (int round = 0; round < 2; ++round)
        for (const Ref<ID3D11Buffer>& buffer : buffers)
            accepted += mapsAndUnmaps(buffer.Get()) ? 1 : 0;
    EXPECT_EQ(2 * kCount, accepted);
    ExpectMessages(0);

    // The first was seen longest ago, the last most recently, one between: each is refused once
    // released (no other object takes their addresses meanwhile, nothing being made).
    ID3D11Buffer* const released[] = {buffers.front().Get(), buffers.back().Get(), buffers[kCount / 2].Get()};
    buffers.front().Reset();
    buffers.back().Reset();
    buffers[kCount / 2].Reset();
    for (ID3D11Buffer* buffer : released)
        EXPECT_FALSE(mapsAndUnmaps(buffer));
    ExpectMessages(3);
    EXPECT_EQ(3u, d3d11rec::GetCounters().refusedMaps);
    EXPECT_TRUE(mapsAndUnmaps(buffers[1].Get()));
    EXPECT_TRUE(mapsAndUnmaps(buffers[kCount - 2].Get()));
    ExpectMessages(0);
}

// A resource released and a new one made at its very address: the recorder refuses the released one
// and then judges the new one by its own facts, never by what it remembered of the old one. The
// memory device's buffers are placed by hand here, so that the address is reused for certain.
TEST_F(RecordingDeviceTest, ANewResourceAtAReleasedOnesAddressIsJudgedAsItself)
{
    alignas(d3d11rec::MemoryBuffer) unsigned char place[sizeof(d3d11rec::MemoryBuffer)];
    auto makeAtPlace = [&](D3D11_USAGE usage, UINT cpu) {
        const D3D11_BUFFER_DESC desc{64, usage, D3D11_BIND_CONSTANT_BUFFER, cpu, 0, 0};
        auto* buffer = new (place) d3d11rec::MemoryBuffer(desc);
        d3d11rec::Enroll(buffer, d3d11rec::ObjectKind::Buffer);
        return buffer;
    };
    auto maps = [&](ID3D11Buffer* buffer) {
        D3D11_MAPPED_SUBRESOURCE mapped{};
        if (mContext->Map(buffer, 0, D3D11_MAP_WRITE_DISCARD, 0, &mapped) != S_OK)
            return false;
        mContext->Unmap(buffer, 0);
        return true;
    };
    const uint8_t bytes[64] = {};

    // Seen alive twice, so that the recorder keeps its answer and the facts it learnt.
    d3d11rec::MemoryBuffer* dynamic = makeAtPlace(D3D11_USAGE_DYNAMIC, D3D11_CPU_ACCESS_WRITE);
    EXPECT_TRUE(maps(dynamic));
    EXPECT_TRUE(maps(dynamic));
    ExpectMessages(0);
    // Its last release is its destruction, which gives back its census token.
    dynamic->~MemoryBuffer();
    EXPECT_FALSE(maps(dynamic));
    ExpectMessages(1);
    EXPECT_EQ(1u, d3d11rec::GetCounters().refusedMaps);

    // A DEFAULT buffer where the DYNAMIC one lived: not mapped, but updated.
    d3d11rec::MemoryBuffer* fixed = makeAtPlace(D3D11_USAGE_DEFAULT, 0);
    ASSERT_EQ(static_cast<void*>(dynamic), static_cast<void*>(fixed));
    EXPECT_FALSE(maps(fixed));
    ExpectMessages(1);
    EXPECT_EQ(2u, d3d11rec::GetCounters().refusedMaps);
    mContext->UpdateSubresource(fixed, 0, nullptr, bytes, 0, 0);
    ExpectMessages(0);
    fixed->~MemoryBuffer();

    // And the other way round: a DYNAMIC buffer where a DEFAULT one was updated is mapped, not updated.
    d3d11rec::MemoryBuffer* again = makeAtPlace(D3D11_USAGE_DYNAMIC, D3D11_CPU_ACCESS_WRITE);
    EXPECT_TRUE(maps(again));
    ExpectMessages(0);
    mContext->UpdateSubresource(again, 0, nullptr, bytes, 0, 0);
    ExpectMessages(1);
    again->~MemoryBuffer();
}
} // namespace
