#include "render/GPUClasses.h"

#include <algorithm>

namespace
{
struct GPUClassRow
{
    int32_t lastId;
    const char* name;
};

// Searched in order: the first row whose last id is not below the GPU id names it.
constexpr GPUClassRow kGPUClasses[] = {
    {0, "UnknownGPU"},
    {28, "LowEndMobile"},
    {29, "GenericLowEndMobile"},
    {33, "MediumMobile"},
    {34, "GenericMediumMobile"},
    {36, "HighEndMobile"},
    {37, "GenericHighEndMobile"},
    {40, "UltraHighEndMobile"},
    {41, "GenericUltraHighEndMobile"},
    {52, "LowEndDesktop"},
    {58, "MediumStandard"},
};

constexpr const char* kVendorNames[] = {"UnknownVendor", "AMD",     "NVIDIA",   "ARM",  "Imagination",
                                        "Intel",         "Vivante", "Qualcomm", "Apple"};

constexpr uint64_t kMiB = 1ull << 20;
constexpr uint64_t kGiB = 1ull << 30;
} // namespace

const char* GetGPUClassName(int32_t gpuId)
{
    for (const GPUClassRow& row : kGPUClasses)
    {
        if (gpuId <= row.lastId)
            return row.name;
    }
    return "HighEndStandard";
}

int32_t GetGPUVendorIdOfPCIVendor(uint32_t pciVendorId)
{
    switch (pciVendorId)
    {
    case 0x1002: return 1;
    case 0x10DE: return 2;
    case 0x8086: return 5;
    default: return 0;
    }
}

const char* GetGPUVendorName(int32_t vendorId)
{
    const int32_t count = static_cast<int32_t>(sizeof(kVendorNames) / sizeof(kVendorNames[0]));
    return vendorId > 0 && vendorId < count ? kVendorNames[vendorId] : kVendorNames[0];
}

uint64_t GetTextureMemoryBudget(uint64_t dedicatedVideoMemory)
{
    const uint64_t above = dedicatedVideoMemory > 512 * kMiB ? dedicatedVideoMemory - 512 * kMiB : 0;
    return std::min(std::max(above, 3 * kGiB), 4 * kGiB);
}
