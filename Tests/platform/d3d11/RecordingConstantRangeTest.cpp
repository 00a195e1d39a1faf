// Constant buffers bound by range on the recording device: ranges in steps of 16 constants, at most
// 4,096 constants, both arrays or neither.

#include "RecordingDeviceFixture.h"

namespace recording_constant_range_test
{
using d3d11test::RecordingDeviceTest;
using d3d11test::Ref;

TEST_F(RecordingDeviceTest, ConstantRangesAreBoundInStepsOfSixteenConstants)
{
    Ref<ID3D11Buffer> constants =
        MakeBuffer(65536, D3D11_USAGE_DYNAMIC, D3D11_BIND_CONSTANT_BUFFER, D3D11_CPU_ACCESS_WRITE);
    ID3D11Buffer* buffer = constants.Get();
    struct RangeCase
    {
        UINT first;
        UINT count;
        bool accepted;
    };
    const RangeCase cases[] = {
        {0, 16, true}, {32, 4096, true}, {8, 16, false}, {16, 20, false}, {0, 4112, false},
    };
    for (const RangeCase& c : cases)
    {
        mContext->ClearState();
        mContext->PSSetConstantBuffers1(2, 1, &buffer, &c.first, &c.count);
        ExpectMessages(c.accepted ? 0 : 1);
        d3d11rec::ContextSnapshot snapshot;
        ASSERT_TRUE(d3d11rec::Snapshot(mContext.Get(), snapshot));
        EXPECT_EQ(c.accepted ? buffer : nullptr, snapshot.constantBuffers[d3d11rec::kPixelStage][2])
            << c.first << " " << c.count;
    }
    // Without ranges the whole buffers are bound; one array without the other is refused.
    mContext->VSSetConstantBuffers1(0, 1, &buffer, nullptr, nullptr);
    ExpectMessages(0);
    const UINT first = 0;
    mContext->CSSetConstantBuffers1(0, 1, &buffer, &first, nullptr);
    ExpectMessages(1);
    mContext->GSSetConstantBuffers1(13, 2, &buffer, nullptr, nullptr);
    ExpectMessages(1);
    mContext->ClearState();
}
} // namespace recording_constant_range_test
