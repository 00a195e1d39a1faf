// Creating a shader from bytes already translated: the Vulkan device's translator finds its kept
// translation (its key read from the container's checksum words, then every byte compared) beside
// the least any cache by the bytes must do, hashing the bytes and comparing them with a kept copy.

#include "dxbcasm/DxbcText.h"
#include "vulkan/ShaderTranslator.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <functional>
#include <string_view>
#include <vector>

namespace
{

// A pixel program of the size effects use: a constant buffer, a texture and a sampler.
const std::vector<uint8_t>& Blob()
{
    static const std::vector<uint8_t> blob = [] {
        std::vector<uint8_t> out;
        std::string error;
        dxbcasm::AssembleText(R"(ps_5_0
.input  SV_Position0 v0.xyzw
.input  TEXCOORD0    v1.xyzw
.output SV_Target0   o0.xyzw
dcl_constantbuffer cb0[2], immediateIndexed
dcl_sampler s0, mode_default
dcl_resource_texture2d (float,float,float,float) t0
dcl_input_ps linear v1.xy
dcl_output o0.xyzw
dcl_temps 1
sample r0.xyzw, v1.xyxx, t0.xyzw, s0
mad o0.xyzw, r0.xyzw, cb0[0].xyzw, cb0[1].xyzw
ret
)",
                              &out, &error);
        return out;
    }();
    return blob;
}

void BM_ShaderTranslationHit_Engine(benchmark::State& state)
{
    const std::vector<uint8_t> blob = Blob();
    vkshader::ShaderTranslator translator;
    const vkshader::TranslatedShader* shader = nullptr;
    if (translator.Translate(dxbc::ProgramType::Pixel, blob.data(), blob.size(), &shader) != S_OK)
    {
        state.SkipWithError("the program does not translate");
        return;
    }
    for (auto _ : state)
    {
        translator.Translate(dxbc::ProgramType::Pixel, blob.data(), blob.size(), &shader);
        benchmark::DoNotOptimize(shader);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(blob.size()));
}
BENCHMARK(BM_ShaderTranslationHit_Engine);

void BM_ShaderTranslationHit_HashAndCompare(benchmark::State& state)
{
    const std::vector<uint8_t> blob = Blob();
    const std::vector<uint8_t> kept = blob;
    const size_t keptHash =
        std::hash<std::string_view>()(std::string_view(reinterpret_cast<const char*>(kept.data()), kept.size()));
    for (auto _ : state)
    {
        const size_t hash =
            std::hash<std::string_view>()(std::string_view(reinterpret_cast<const char*>(blob.data()), blob.size()));
        const bool same =
            hash == keptHash && blob.size() == kept.size() && std::memcmp(blob.data(), kept.data(), blob.size()) == 0;
        benchmark::DoNotOptimize(same);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(blob.size()));
}
BENCHMARK(BM_ShaderTranslationHit_HashAndCompare);

} // namespace
