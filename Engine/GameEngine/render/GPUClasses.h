#pragma once

// What an adapter is called and what it may hold: the GPU classes (ranges of GPU ids), the vendor
// ids and names, and the texture memory budget of an adapter's dedicated video memory.

#include <cstdint>

// GPU ids that the classification assigns without a model row.
constexpr int32_t kGPUIdGenericLowEndDesktop = 52;
constexpr int32_t kGPUIdGenericMediumStandard = 58;
constexpr int32_t kGPUIdGenericHighEndStandard = 63;

// The class name of a GPU id ("UnknownGPU" for 0 and below, "HighEndStandard" for 59 and above; the
// generic mobile ids 29, 34, 37 and 41 have names of their own).
const char* GetGPUClassName(int32_t gpuId);

// The vendor id of a PCI vendor id: 0x1002 gives 1, 0x10DE 2, 0x8086 5, anything else 0.
int32_t GetGPUVendorIdOfPCIVendor(uint32_t pciVendorId);
// The vendor name of a vendor id ("UnknownVendor" for one without a name).
const char* GetGPUVendorName(int32_t vendorId);

// min(max(v', 3 GiB), 4 GiB), where v' is v - 512 MiB for v above 512 MiB, else 0.
uint64_t GetTextureMemoryBudget(uint64_t dedicatedVideoMemory);
