#pragma once

// The compute programs of the mesh render objects as a shader pack holds them, for the sample game's
// pack and the tests that run them on a device, assembled from the text programs of
// tools/dxbcasm/shaders/, one pass each at every effect quality under the features the engine looks
// them up by: "CS_ApplySkinning" (a thread per vertex), "CS_ClearIndirectDraw" (a thread per batch),
// "CS_LineGeneration" (a thread per triangle) and "CS_CullShadowCasters" (a thread per shadow batch).
// Each shader's records name what it reads and writes, in register order of their kind: uniform
// blocks (b), resources (t), unordered-access views (u); each program's text says what it does with
// them.

#include "support/LightClusteringPack.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace MeshComputePack
{
using Binding = LightClusteringPack::Binding;

struct ComputeProgram
{
    const char* effect;
    const char* file;
    uint32_t groupSize; // threads a group along x, as the program declares
    std::vector<Binding> bindings;
};

inline std::vector<ComputeProgram> Programs()
{
    return {
        {"CS_ApplySkinning",
         "apply_skinning_cs.asm",
         64,
         {{"BufferMesh", 20, 0}, {"sBuffer0VertexIn", 0, 0}, {"sSkinningBuffer", 0, 0}, {"sBufferVertexOut", 0, 1}}},
        {"CS_ClearIndirectDraw", "clear_indirect_draw_cs.asm", 1, {{"sBufferIndirectArgs", 0, 1}}},
        {"CS_LineGeneration",
         "line_generation_cs.asm",
         64,
         {{"BufferMesh", 20, 0},
          {"BufferMeshBatch", 4, 0},
          {"BufferMeshDynamicBatch", 4, 0},
          {"sBuffer0VertexIn", 0, 0},
          {"sBufferIndices", 0, 0},
          {"sBufferVertexOut", 0, 1},
          {"sBufferIndirectArgs", 0, 1}}},
        {"CS_CullShadowCasters",
         "cull_shadow_casters_cs.asm",
         1,
         {{"BufferCamera", 164, 0},
          {"BufferObject", 48, 0},
          {"sBufferMeshBounds", 0, 0},
          {"sBufferIndirectArgs", 0, 1}}},
    };
}

// Appends the shaders and their programs to the pack (the technique tables and the parameter tables
// must be built); false with the reason when a program does not assemble or names what the engine
// does not know.
inline bool AddTo(ShaderPackWriter::Pack& pack, const std::string& shaderFolder, std::string& error)
{
    for (const ComputeProgram& program : Programs())
    {
        const int32_t type = LightClusteringPack::EffectTypeNamed(program.effect);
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
            pass.groupSize[0] = program.groupSize;
            pass.groupSize[1] = pass.groupSize[2] = 1;
            pass.computeShader = shaderIndex;
            entryProgram.passes.push_back(pass);
            pack.programs.push_back(entryProgram);
        }
    }
    return true;
}
} // namespace MeshComputePack
