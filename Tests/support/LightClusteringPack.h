#pragma once

// The compute programs of light clustering as a shader pack holds them, for the sample game's pack
// and the tests that run the GPU clustering pass: "CS_LightClustering" and "CS_LightDepthParameters",
// each one pass of one thread a group, assembled from the text programs of tools/dxbcasm/shaders/,
// at every effect quality under the features the engine looks them up by. Each shader's records name
// what it reads and writes: the clustering reads "BufferLightEnv" (cb0), binds the light table
// "BufferLightEnvData_High" (cb1), and writes the grid through
// "Sampler_sPostOutput0" (u0); the depth parameters read "sBufferDepthRange" (t0) and write
// "sLightEnvDepthParameters" (u0).

#include "dxbcasm/DxbcText.h"
#include "render/config/RenderDevice.h"
#include "render/effects/EffectFeatureKey.h"
#include "render/effects/EffectParameterNames.h"
#include "render/effects/EffectQuality.h"
#include "render/effects/EffectTechniqueTables.h"
#include "support/CompiledShaderWriter.h"
#include "support/ShaderPackWriter.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace LightClusteringPack
{
struct Binding
{
    const char* parameter; // the effect parameter type's name
    uint16_t words;        // uniform blocks: their size in words
    uint8_t unorderedAccess;
};

struct ComputeProgram
{
    const char* effect;
    const char* file;
    std::vector<Binding> bindings; // in register order of their kind
};

inline std::vector<ComputeProgram> Programs()
{
    return {
        {"CS_LightClustering",
         "light_clustering_cs.asm",
         {{"BufferLightEnv", 152, 0}, {"BufferLightEnvData_High", 3072, 0}, {"Sampler_sPostOutput0", 0, 1}}},
        {"CS_LightDepthParameters",
         "light_depth_parameters_cs.asm",
         {{"sBufferDepthRange", 0, 0}, {"sLightEnvDepthParameters", 0, 1}}},
    };
}

inline int32_t EffectTypeNamed(const char* name)
{
    for (int32_t type = 0; type < kEffectTypeCount; ++type)
        if (const char* typeName = GetEffectTypeName(type); typeName != nullptr && std::strcmp(typeName, name) == 0)
            return type;
    return -1;
}

// Appends the shaders and their programs to the pack (the technique tables and the parameter tables
// must be built); false with the reason when a program does not assemble or names what the engine
// does not know.
inline bool AddTo(ShaderPackWriter::Pack& pack, const std::string& shaderFolder, std::string& error)
{
    for (const ComputeProgram& program : Programs())
    {
        const int32_t type = EffectTypeNamed(program.effect);
        if (type < 0)
        {
            error = std::string("no effect type ") + program.effect;
            return false;
        }
        std::ifstream in(shaderFolder + "/" + program.file, std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        CompiledShaderWriter::Shader compiled;
        if (text.empty() || !dxbcasm::AssembleText(text, &compiled.bytecode, &error))
        {
            error = std::string(program.file) + ": " + (error.empty() ? "cannot be read" : error);
            return false;
        }
        ShaderPackWriter::Shader entry;
        entry.stage = 3;
        // Registers count per kind: uniform blocks (b), resources (t) and unordered-access views (u).
        uint8_t blocks = 0, resources = 0, views = 0;
        for (const Binding& binding : program.bindings)
        {
            const int32_t parameter = FindEffectParameterType(binding.parameter);
            if (parameter < 0)
            {
                error = std::string("no effect parameter ") + binding.parameter;
                return false;
            }
            const uint8_t slot = binding.unorderedAccess ? views++ : binding.words != 0 ? blocks++ : resources++;
            compiled.records.push_back({uint16_t(parameter), binding.words, slot, 255, binding.unorderedAccess});
            entry.mask[parameter / 32] |= 1u << (parameter % 32);
        }
        entry.bytes = CompiledShaderWriter::Write(compiled);
        pack.shaders.push_back(std::move(entry));
        const int32_t shaderIndex = int32_t(pack.shaders.size()) - 1;
        for (int32_t quality = 0; quality < kEffectQualityCount; ++quality)
        {
            const StaticFeatureSet staticSet = EffectFeatureKey::MaskForEffect(type, 0, quality);
            const EffectFeatureKey features = EffectFeatureKey::FromParts(
                staticSet, EffectFeatureKey::ResolveDynamic(type, staticSet, 0, quality, kRenderRunningPlatform));
            ShaderPackWriter::Program entryProgram;
            entryProgram.effectType = type;
            entryProgram.compute = true;
            std::memcpy(entryProgram.features, features.mWords, sizeof(entryProgram.features));
            entryProgram.quality = quality;
            ShaderPackWriter::Pass pass;
            pass.groupSize[0] = pass.groupSize[1] = pass.groupSize[2] = 1;
            pass.computeShader = shaderIndex;
            entryProgram.passes.push_back(pass);
            pack.programs.push_back(entryProgram);
        }
    }
    return true;
}
} // namespace LightClusteringPack
