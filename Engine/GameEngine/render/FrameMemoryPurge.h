#pragma once

// What the game thread evicts before it submits again the frames that the render thread handed
// back because their resource work ran out of memory: at least twice what the frames failed to
// get, and never less than 32 MiB, of device memory (when the device reports a budget) and of
// general memory (which takes the device bytes too when there is no device budget).

#include <cstdint>

struct FrameMemoryPurge
{
    uint64_t mDeviceBytes = 0; // 0 when the device reports no budget
    uint64_t mGeneralBytes = 0;
};

inline constexpr uint64_t kFrameMemoryPurgeMinimum = 0x2000000; // 32 MiB

// The amounts for the failed general and device bytes of the handed-back frames (negative counts
// are taken as 0).
FrameMemoryPurge ComputeFrameMemoryPurge(int64_t generalBytes, int64_t deviceBytes, bool deviceHasBudget);

// Evicts those amounts from the object cache (device memory first); answers what it asked for.
FrameMemoryPurge PurgeMemoryForFailedFrames(int64_t generalBytes, int64_t deviceBytes);
