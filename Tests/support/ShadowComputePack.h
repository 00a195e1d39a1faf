#pragma once

// The compute programs of the shadow passes as a shader pack holds them, for the sample game's pack
// and the tests that run them on a device, assembled from the text programs of
// tools/dxbcasm/shaders/: the key light's GPU cascades ("CS_ShadowCascades_Auto" with the view's
// measured depth range, "CS_ShadowCascades_Manual" without; one thread a group, a group per
// cascade) and the EVSM conversions of the shadow maps ("CS_EnvLightMakeEVSM_Blur0" and the
// horizontal and vertical blurs of radius 1 to 4; eight by eight threads a group, a thread per
// texel). Each program text says what it reads and writes and what the values mean.
//
// Every program is added at every effect quality under each static feature set the type allows
// there (the EVSM conversions' size and input flags change nothing in these programs), resolved as
// the engine looks them up; the conversions that may write the shadow cache, a texture array, come
// in two forms: the texture-array output under the sets with POST_TEXTURE_ARRAY, a 2D output under
// the others. Each shader's records name what it binds, in register order of their kind: uniform
// blocks (b), resources (t), unordered-access views (u).

#include "support/LightClusteringPack.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace ShadowComputePack
{
using Binding = LightClusteringPack::Binding;

// Which static feature sets a program serves.
enum class ArrayOutput : uint8_t
{
    Either,  // every set
    Without, // the sets without POST_TEXTURE_ARRAY
    With,    // the sets with it
};

struct ComputeProgram
{
    const char* effect;
    std::string file;
    uint32_t groupSize[3];
    ArrayOutput arrayOutput;
    std::vector<Binding> bindings;
};

inline std::vector<ComputeProgram> Programs()
{
    const Binding shadowBlock{"BufferShadow", 152, 0};
    std::vector<ComputeProgram> programs = {
        {"CS_ShadowCascades_Auto",
         "shadow_cascades_auto_cs.asm",
         {1, 1, 1},
         ArrayOutput::Either,
         {shadowBlock, {"sBufferDepthRange", 0, 0}, {"sBufferIndirectArgs", 0, 1}, {"sBufferShadowCascades", 0, 1}}},
        {"CS_ShadowCascades_Manual",
         "shadow_cascades_manual_cs.asm",
         {1, 1, 1},
         ArrayOutput::Either,
         {shadowBlock, {"sBufferIndirectArgs", 0, 1}, {"sBufferShadowCascades", 0, 1}}},
    };
    // Every conversion reads its input (the shadow map, or the horizontal pass's temporary) as the
    // first post-effect input and writes the first post-effect output.
    const std::vector<Binding> conversion = {
        shadowBlock, {"Sampler_sPostInput0", 0, 0}, {"Sampler_sPostOutput0", 0, 1}};
    programs.push_back({"CS_EnvLightMakeEVSM_Blur0", "evsm_blur0_cs.asm", {8, 8, 1}, ArrayOutput::Without, conversion});
    programs.push_back(
        {"CS_EnvLightMakeEVSM_Blur0", "evsm_blur0_array_cs.asm", {8, 8, 1}, ArrayOutput::With, conversion});
    // The effects' names are read where their programs are added, so they live as long as the table.
    static const char* const kHorizontal[4] = {"CS_EnvLightMakeEVSM_Blur1_H", "CS_EnvLightMakeEVSM_Blur2_H",
                                               "CS_EnvLightMakeEVSM_Blur3_H", "CS_EnvLightMakeEVSM_Blur4_H"};
    static const char* const kVertical[4] = {"CS_EnvLightMakeEVSM_Blur1_V", "CS_EnvLightMakeEVSM_Blur2_V",
                                             "CS_EnvLightMakeEVSM_Blur3_V", "CS_EnvLightMakeEVSM_Blur4_V"};
    for (int radius = 1; radius <= 4; ++radius)
    {
        const std::string stem = "evsm_blur" + std::to_string(radius);
        programs.push_back({kHorizontal[radius - 1], stem + "_h_cs.asm", {8, 8, 1}, ArrayOutput::Either, conversion});
        programs.push_back({kVertical[radius - 1], stem + "_v_cs.asm", {8, 8, 1}, ArrayOutput::Without, conversion});
        programs.push_back({kVertical[radius - 1], stem + "_v_array_cs.asm", {8, 8, 1}, ArrayOutput::With, conversion});
    }
    return programs;
}

// The static feature sets of the type at the quality that a program serving `output` is added under:
// every subset of what the type allows there, masked as the engine masks a wanted set, once each.
inline std::vector<StaticFeatureSet> FeatureSets(int32_t type, int32_t quality, ArrayOutput output)
{
    const EffectTypeDesc* desc = GetEffectTypeDesc(type);
    std::vector<StaticFeatureSet> sets;
    if (desc == nullptr)
        return sets;
    const StaticFeatureSet allowed = desc->mStaticAllowed[quality];
    int32_t arrayFeature = -1;
    for (int32_t feature = 0; feature < kEffectStaticFeatureCount; ++feature)
        if (const EffectFeatureDesc* f = GetEffectFeatureDesc(feature);
            f != nullptr && f->mMacro != nullptr && std::strcmp(f->mMacro, "POST_TEXTURE_ARRAY") == 0)
            arrayFeature = feature;
    const StaticFeatureSet arrayBit = arrayFeature >= 0 ? StaticFeatureSet(1) << arrayFeature : 0;
    // Walks the subsets of the allowed bits (at most a handful for these types).
    StaticFeatureSet subset = 0;
    do
    {
        const StaticFeatureSet masked = EffectFeatureKey::MaskForEffect(type, subset, quality);
        const bool hasArray = (masked & arrayBit) != 0;
        const bool wanted = output == ArrayOutput::Either || (output == ArrayOutput::With) == hasArray;
        if (wanted && std::find(sets.begin(), sets.end(), masked) == sets.end())
            sets.push_back(masked);
        subset = (subset - allowed) & allowed;
    } while (subset != 0);
    return sets;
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
            error = program.file + ": " + (error.empty() ? "cannot be read" : error);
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
            for (const StaticFeatureSet staticSet : FeatureSets(type, quality, program.arrayOutput))
            {
                const EffectFeatureKey features = EffectFeatureKey::FromParts(
                    staticSet, EffectFeatureKey::ResolveDynamic(type, staticSet, 0, quality, kRenderRunningPlatform));
                ShaderPackWriter::Program entryProgram;
                entryProgram.effectType = type;
                entryProgram.compute = true;
                std::memcpy(entryProgram.features, features.mWords, sizeof(entryProgram.features));
                entryProgram.quality = quality;
                ShaderPackWriter::Pass pass;
                std::copy(std::begin(program.groupSize), std::end(program.groupSize), pass.groupSize);
                pass.computeShader = shaderIndex;
                entryProgram.passes.push_back(pass);
                pack.programs.push_back(entryProgram);
            }
    }
    return true;
}
} // namespace ShadowComputePack
