#include "render/GPUModels.h"

#include "containers/DCArray.h"
#include "core/text/String.h"
#include "render/config/RenderDevice.h"
#include "render/config/RenderDeviceRecord.h"

#include <cstdlib>
#include <cstring>

namespace
{
// Kept in this order: the search takes the first row found, whatever a later row would have said.
constexpr GPUModelRow kGPUModels[] = {
    {"PowerVR SGX 544MP", 20},
    {"PowerVR SGX 543MP", 19},
    {"Tegra 3", 2},
    {"ULP GeForce", 2},
    {"Adreno 2", 3},
    {"Adreno (TM) 2", 3},
    {"Adreno 305", 4},
    {"Adreno (TM) 305", 4},
    {"Adreno 30", 6},
    {"Adreno (TM) 30", 6},
    {"Adreno 320", 5},
    {"Adreno (TM) 320", 5},
    {"Adreno 330", 7},
    {"Adreno (TM) 330", 7},
    {"Adreno 418", 8},
    {"Adreno (TM) 418", 8},
    {"Adreno 420", 9},
    {"Adreno (TM) 420", 9},
    {"Adreno 430", 10},
    {"Adreno (TM) 430", 10},
    {"Adreno 505", 11},
    {"Adreno (TM) 505", 11},
    {"Adreno 530", 30},
    {"Adreno (TM) 530", 30},
    {"Mali-400", 12},
    {"Mali-450", 13},
    {"Mali-450 MP", 13},
    {"Mali-T760", 14},
    {"Mali-T880", 31},
    {"PowerVR SGX 544", 21},
    {"PowerVR SGX 543", 18},
    {"PowerVR SGX 542", 17},
    {"PowerVR SGX 541", 16},
    {"PowerVR SGX 540", 15},
    {"PowerVR Rogue G6100", 22},
    {"PowerVR Rogue G6200", 23},
    {"PowerVR Rogue G6230", 24},
    {"PowerVR Rogue G6400", 25},
    {"PowerVR Rogue G6430", 26},
    {"PowerVR Rogue G6630", 27},
    {"GC1000", 1},
    {"NVIDIA X1", 38},
    {"Apple A7", 28},
    {"Apple A8", 32},
    {"Apple A8X", 33},
    {"Apple A9", 36},
    {"Apple A9X", 39},
    {"Apple A10", 40},
    {"NVIDIA GeForce GTX 970M", 59},
    {"NVIDIA GeForce GTX 980M", 60},
    {"Intel(R) HD Graphics Skylake", 53},
    {"Intel(R) HD Graphics Broadwell", 43},
    {"Intel(R) HD Graphics Haswell", 42},
    {"NVIDIA GeForce GTX 2XXM", 44},
    {"NVIDIA GeForce GTX 2XX", 45},
    {"NVIDIA GeForce GTX 3XX", 46},
    {"NVIDIA GeForce GTX 4XXM", 47},
    {"NVIDIA GeForce GTX 4XX", 48},
    {"NVIDIA GeForce GTX 5XXM", 49},
    {"NVIDIA GeForce GTX 5XX", 50},
    {"NVIDIA GeForce GTX 6XXM", 51},
    {"NVIDIA GeForce GTX 6XX", 54},
    {"NVIDIA GeForce GTX 7XXM", 55},
    {"NVIDIA GeForce GTX 7XX", 61},
    {"NVIDIA GeForce GTX 8XXM", 56},
    {"NVIDIA GeForce GTX 9XXM", 57},
    {"NVIDIA GeForce GTX 9XX", 62},
};
static_assert(sizeof(kGPUModels) / sizeof(kGPUModels[0]) == 67);

struct NumberRange
{
    int32_t first;
    int32_t last;
    int32_t mobileId;
    int32_t desktopId;
};

// GeForce model numbers by hundreds.
constexpr NumberRange kGeForceRanges[] = {
    {900, 999, 57, 62}, {800, 899, 56, 56}, {700, 799, 55, 61}, {600, 699, 51, 54},
    {500, 599, 49, 50}, {400, 499, 47, 48}, {300, 399, 46, 46}, {200, 299, 44, 45},
};

int32_t IntelHDGraphicsId(int32_t number)
{
    if (number >= 500 && number <= 599)
        return 53;
    if (number >= 5300 && number <= 6999)
        return 43;
    if (number >= 4200)
        return 42;
    return 0;
}

int32_t GeForceId(const String& modelWord)
{
    String model = modelWord;
    const bool mobile = !model.empty() && model[model.length() - 1] == 'M';
    if (mobile)
        model = String(model.c_str(), model.length() - 1);
    const int32_t number = std::atoi(model.c_str());
    for (const NumberRange& range : kGeForceRanges)
    {
        if (number >= range.first && number <= range.last)
            return mobile ? range.mobileId : range.desktopId;
    }
    return 0;
}
} // namespace

const GPUModelRow* GetGPUModelRows(size_t& count)
{
    count = sizeof(kGPUModels) / sizeof(kGPUModels[0]);
    return kGPUModels;
}

int32_t RenderDevice::DetectGPUModel(const String& description)
{
    for (const GPUModelRow& row : kGPUModels)
    {
        if (description.find(row.name) != String::npos)
        {
            GetRenderDeviceRecord().gpuId.store(row.gpuId, std::memory_order_relaxed);
            return row.gpuId;
        }
    }
    return GetGPUId();
}

int32_t ClassifyGPUByWords(const String& description)
{
    DCArray<String> words;
    String::Split(description.c_str(), words, " \t\n\r");
    if (words.GetSize() < 4)
        return 0;
    if (words[0] == "Intel(R)" && words[1] == "HD" && words[2] == "Graphics")
        return IntelHDGraphicsId(std::atoi(words[3].c_str()));
    if (words[0] == "NVIDIA" && words[1] == "GeForce")
        return GeForceId(words[3]);
    return 0;
}
