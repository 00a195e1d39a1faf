#include "RecordingDeviceFixture.h"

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
    constexpr size_t kCount = 6000; // more than the answers the recorder keeps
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
} // namespace
