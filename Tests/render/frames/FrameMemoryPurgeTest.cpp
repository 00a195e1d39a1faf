// The eviction asked for before frames that ran out of memory are submitted again: at least twice
// what they failed to get, never less than 32 MiB, device memory first when the device has a
// budget.

#include "render/FrameMemoryPurge.h"

#include <gtest/gtest.h>

namespace
{
constexpr int64_t kPurgeMiB = 0x100000;

TEST(FrameMemoryPurgeTest, AtLeastTwiceTheFailedBytesAndNeverBelowThirtyTwoMiB)
{
    struct Case
    {
        const char* name;
        int64_t general;
        int64_t device;
        bool budget;
        uint64_t expectedDevice;
        uint64_t expectedGeneral;
    };
    const Case cases[] = {
        {"nothing failed", 0, 0, false, 0, 32 * kPurgeMiB},
        {"small general failure", 1 * kPurgeMiB, 0, false, 0, 32 * kPurgeMiB},
        {"exactly half the minimum", 16 * kPurgeMiB, 0, false, 0, 32 * kPurgeMiB},
        {"large general failure", 20 * kPurgeMiB, 0, false, 0, 40 * kPurgeMiB},
        {"device bytes join general without a budget", 10 * kPurgeMiB, 10 * kPurgeMiB, false, 0, 40 * kPurgeMiB},
        {"device purged apart with a budget", 10 * kPurgeMiB, 50 * kPurgeMiB, true, 100 * kPurgeMiB, 32 * kPurgeMiB},
        {"budget and nothing failed", 0, 0, true, 32 * kPurgeMiB, 32 * kPurgeMiB},
        {"negative counts", -5, -7, true, 32 * kPurgeMiB, 32 * kPurgeMiB},
        {"huge counts do not wrap", INT64_MAX, 0, false, 0, static_cast<uint64_t>(INT64_MAX) * 2},
    };
    for (const Case& c : cases)
    {
        const FrameMemoryPurge purge = ComputeFrameMemoryPurge(c.general, c.device, c.budget);
        EXPECT_EQ(purge.mDeviceBytes, c.expectedDevice) << c.name;
        EXPECT_EQ(purge.mGeneralBytes, c.expectedGeneral) << c.name;
    }
}

TEST(FrameMemoryPurgeTest, AnEmptyHandBackStillEvictsThirtyTwoMiB)
{
    // No device in this test: no budget, so only general memory is asked for.
    const FrameMemoryPurge purge = PurgeMemoryForFailedFrames(0, 3 * kPurgeMiB);
    EXPECT_EQ(purge.mDeviceBytes, 0u);
    EXPECT_EQ(purge.mGeneralBytes, 32u * kPurgeMiB);
}
} // namespace
