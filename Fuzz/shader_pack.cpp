// libFuzzer target of shader packs: the input is read through a container stream by LoadShaderPack
// into a fresh effect cache. A pack that loads registers only Released programs whose counts fit
// their 8 bits, whose effect types and qualities are inside their tables, whose override slots name
// texture parameters and whose passes name only shaders of the cache's shader list; a refused pack
// registers nothing. At exit, packs loaded and refused. With SHADER_PACK_FUZZ_SEEDS=<folder> set,
// packs of the tests' writer holding the test shaders are written there first.

#include "FuzzSupport.h"
#include "dxbcasm/TestShaders.h"
#include "properties/PropertiesStartUp.h"
#include "render/effects/EffectTechniqueTables.h"
#include "render/effects/QXEffectCache.h"
#include "render/effects/ShaderPack.h"
#include "support/CompiledShaderWriter.h"
#include "support/ShaderPackWriter.h"

#include <set>
#include <vector>

namespace
{
uint64_t gLoaded = 0;
uint64_t gRefused = 0;

ShaderPackWriter::Shader PackedShader(dxbcasm::TestShader test, uint32_t stage)
{
    CompiledShaderWriter::Shader shader;
    shader.vertex = stage == 0;
    shader.vertexInputMask = 0x41;
    shader.bytecode = dxbcasm::MakeTestShader(test);
    ShaderPackWriter::Shader out;
    out.stage = stage;
    out.mask[0] = 0x3;
    out.bytes = CompiledShaderWriter::Write(shader);
    return out;
}

void WriteShaderPackSeeds(const char* folder)
{
    ShaderPackWriter::Pack pack;
    pack.shaders = {PackedShader(dxbcasm::TestShader::PassThroughVertex, 0),
                    PackedShader(dxbcasm::TestShader::ConstantColourPixel, 1),
                    PackedShader(dxbcasm::TestShader::ThreadGroupCompute, 3)};
    ShaderPackWriter::Program mesh;
    ShaderPackWriter::Pass pass;
    pass.shaders[0] = 0;
    pass.shaders[1] = 1;
    mesh.passes = {pass, pass};
    mesh.overrides = {{5, 1, 1}};
    ShaderPackWriter::Program variant = mesh;
    variant.features[1] = 1u << 14; // the first dynamic feature
    variant.quality = 3;
    pack.programs = {mesh, variant};
    WriteSeedBytes(folder, 0, ".qxfxpack", ShaderPackWriter::Write(pack));
    pack.programs.resize(1);
    WriteSeedBytes(folder, 1, ".qxfxpack", ShaderPackWriter::Write(pack));
}

void PrintShaderPackOutcomes()
{
    std::fprintf(stderr, "shader packs: %llu loaded, %llu refused\n", (unsigned long long)gLoaded,
                 (unsigned long long)gRefused);
}

int32_t RegisteredPrograms(const QXEffectCache& cache)
{
    int32_t count = 0;
    for (int32_t state = 0; state < kEffectProgramStateCount; ++state)
        count += cache.GetStateList(state).mCount;
    return count;
}

void CheckPrograms(const QXEffectCache& cache)
{
    std::set<const QXEffectShader*> shaders;
    for (const QXEffectShader* shader = cache.GetShaderList().mpHead; shader != nullptr; shader = shader->mpNext)
        shaders.insert(shader);
    if (static_cast<int32_t>(shaders.size()) != cache.GetShaderList().mCount)
        std::abort();
    for (int32_t state = 0; state < kEffectProgramStateCount; ++state)
        for (const QXEffectProgram* p = cache.GetStateList(state).mpHead; p != nullptr; p = p->mpNext)
        {
            const QXEffectVariantSet* set = p->mpSet;
            if (state != eEffectProgramState_Released || set == nullptr || set->mEffectType >= kEffectTypeCount ||
                set->mQuality < 0 || set->mQuality > 3)
                std::abort();
            for (uint32_t i = 0; i < p->mSamplerOverrideCount; ++i)
                if (p->mpSamplerOverrides[i].mTextureSlot > kShaderPackMaxTextureSlot)
                    std::abort();
            for (uint32_t i = 0; i < p->mPassCount; ++i)
            {
                if (p->IsCompute())
                {
                    const QXEffectShader* shader = p->mpComputePasses[i].mpShader;
                    if (shader != nullptr && shaders.count(shader) == 0)
                        std::abort();
                    continue;
                }
                for (const QXEffectShader* shader : p->mpPasses[i].mpShaders)
                    if (shader != nullptr && shaders.count(shader) == 0)
                        std::abort();
            }
        }
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    if (const char* folder = std::getenv("SHADER_PACK_FUZZ_SEEDS"))
        WriteShaderPackSeeds(folder);
    StartFuzzEngine(&StartUpToProperties);
    BuildRenderTechniqueTables();
    std::atexit(&PrintShaderPackOutcomes);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QXEffectCache::Destroy();
    RequireFuzzSetUp(QXEffectCache::CreateEffectCache(), "effect cache");
    const QXEffectCache& cache = *QXEffectCache::Get();
    const bool loaded = LoadShaderPack(FuzzInputStream(data, size));
    if (loaded)
        ++gLoaded;
    else
    {
        ++gRefused;
        if (RegisteredPrograms(cache) != 0 || cache.GetShaderList().mCount != 0)
            std::abort();
    }
    CheckPrograms(cache);
    return 0;
}
