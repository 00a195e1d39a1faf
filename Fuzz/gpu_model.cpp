// libFuzzer target of the adapter classification: the input is read as a UTF-8 adapter description
// and, its bytes taken as UTF-16 units, as the wide description an adapter hands out (turned into
// UTF-8 as device creation does). Each is searched in the GPU model table and read by the word
// rules: a hit must be a row of the table whose name occurs in the text, a miss must leave the GPU
// id as it was, and the word rules must give 0 or an id of their own ranges. With
// GPU_MODEL_FUZZ_SEEDS=<folder> set, seeds (every model name, and descriptions the word rules read)
// are first written there.

#include "FuzzSupport.h"
#include "core/text/Utf16Text.h"
#include "render/GPUClasses.h"
#include "render/GPUModels.h"
#include "render/config/RenderDevice.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{
constexpr int32_t kWordRuleIds[] = {0, 42, 43, 44, 45, 46, 47, 48, 49, 50, 51, 53, 54, 55, 56, 57, 61, 62};

void WriteGPUModelSeeds(const char* folder)
{
    size_t count = 0;
    const GPUModelRow* rows = GetGPUModelRows(count);
    int index = 0;
    auto write = [&](const std::string& text) {
        WriteSeedBytes(folder, index++, ".txt", std::vector<uint8_t>(text.begin(), text.end()));
    };
    for (size_t i = 0; i < count; ++i)
        write(rows[i].name);
    for (const char* text : {"Intel(R) HD Graphics 4600", "Intel(R) HD Graphics 530", "NVIDIA GeForce GTX 860M",
                             "NVIDIA GeForce GTX 1080", "AMD Radeon HD 7970", "Microsoft Basic Render Driver"})
        write(text);
}

// The id of the first row whose name occurs in the text, or -1.
int32_t FirstRowFound(const String& text)
{
    size_t count = 0;
    const GPUModelRow* rows = GetGPUModelRows(count);
    for (size_t i = 0; i < count; ++i)
    {
        if (std::strstr(text.c_str(), rows[i].name) != nullptr)
            return rows[i].gpuId;
    }
    return -1;
}

void Check(const String& text, int32_t before)
{
    const int32_t detected = RenderDevice::DetectGPUModel(text);
    const int32_t expected = FirstRowFound(text);
    if (detected != (expected < 0 ? before : expected) || RenderDevice::GetGPUId() != detected)
        std::abort();
    if (GetGPUClassName(detected) == nullptr)
        std::abort();
    const int32_t byWords = ClassifyGPUByWords(text);
    bool known = false;
    for (int32_t id : kWordRuleIds)
        known = known || id == byWords;
    if (!known)
        std::abort();
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    if (const char* folder = std::getenv("GPU_MODEL_FUZZ_SEEDS"))
        WriteGPUModelSeeds(folder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The description is a zero-terminated text: the input's bytes up to its first zero.
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    Check(String(bytes.c_str()), RenderDevice::DetectGPUModel(String(size % 2 ? "Adreno 530" : "GC1000")));

    std::vector<char16_t> wide(size / 2);
    for (size_t i = 0; i < wide.size(); ++i)
        wide[i] = static_cast<char16_t>(data[2 * i] | data[2 * i + 1] << 8);
    const String utf8 = Utf8FromUtf16(wide.data(), wide.size());
    Check(utf8, RenderDevice::GetGPUId());
    return 0;
}
