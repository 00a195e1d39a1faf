#include "dxbcasm/DxbcContainer.h"
#include "dxbcasm/DxbcText.h"
#include "vulkan/ShaderTranslator.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

using vkshader::DescriptorKind;
using vkshader::RegisterClass;
using vkshader::ShaderTranslator;
using vkshader::TranslatedShader;

namespace
{

std::vector<uint8_t> AssembleFile(const char* name)
{
    std::ifstream in(std::filesystem::path(ENGINE_TEST_DXBCASM_SHADERS) / name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    std::vector<uint8_t> blob;
    std::string error;
    EXPECT_TRUE(dxbcasm::AssembleText(text.str(), &blob, &error)) << name << ": " << error;
    return blob;
}

std::vector<uint8_t> AssembleText(const char* text)
{
    std::vector<uint8_t> blob;
    std::string error;
    EXPECT_TRUE(dxbcasm::AssembleText(text, &blob, &error)) << error;
    return blob;
}

// The little-endian word at a byte offset of a blob.
uint32_t ReadWordAt(const std::vector<uint8_t>& blob, size_t at)
{
    uint32_t word = 0;
    std::memcpy(&word, &blob[at], 4);
    return word;
}

// spirv-val's verdict on the words, or skipped (true) when it is not installed.
bool SpirvValAccepts(const std::vector<uint32_t>& words, std::string* output)
{
#ifndef ENGINE_TEST_SPIRV_VAL
    (void)words;
    (void)output;
    return true;
#else
    char path[] = "/tmp/shader-translator-XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0)
        return false;
    const size_t bytes = words.size() * 4;
    const bool written = write(fd, words.data(), bytes) == ssize_t(bytes);
    close(fd);
    const std::string log = std::string(path) + ".log";
    const std::string command =
        std::string(ENGINE_TEST_SPIRV_VAL) + " --target-env vulkan1.0 " + path + " >" + log + " 2>&1";
    const int status = written ? std::system(command.c_str()) : -1;
    std::ifstream in(log);
    std::stringstream text;
    text << in.rdbuf();
    *output = text.str();
    std::remove(path);
    std::remove(log.c_str());
    return status == 0;
#endif
}

// The (set, binding) decorations of the module's variables.
std::set<std::pair<uint32_t, uint32_t>> DecoratedBindings(const std::vector<uint32_t>& words)
{
    constexpr uint32_t kOpDecorate = 71, kDecorationBinding = 33, kDecorationDescriptorSet = 34;
    std::map<uint32_t, uint32_t> sets, bindings;
    for (size_t at = 5; at < words.size();)
    {
        const uint32_t count = words[at] >> 16;
        if (count == 0)
            break;
        if ((words[at] & 0xFFFF) == kOpDecorate && count >= 4)
        {
            if (words[at + 2] == kDecorationBinding)
                bindings[words[at + 1]] = words[at + 3];
            else if (words[at + 2] == kDecorationDescriptorSet)
                sets[words[at + 1]] = words[at + 3];
        }
        at += count;
    }
    std::set<std::pair<uint32_t, uint32_t>> out;
    for (const auto& [id, binding] : bindings)
        out.insert({sets.count(id) ? sets[id] : ~0u, binding});
    return out;
}

// The lines a call writes to stderr.
template <typename Call>
std::vector<std::string> StderrLines(Call call)
{
    testing::internal::CaptureStderr();
    call();
    std::istringstream text(testing::internal::GetCapturedStderr());
    std::vector<std::string> lines;
    for (std::string line; std::getline(text, line);)
        lines.push_back(line);
    return lines;
}

const char* kCbTextureSamplerPixel = R"(ps_5_0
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
)";

} // namespace

// The assembled pass-through vertex and constant colour programs translate into modules spirv-val
// accepts; one flipped checksum byte is refused with one line naming the checksum, and nothing kept.
TEST(ShaderTranslator, TranslatesAssembledProgramsAndRefusesAFlippedChecksum)
{
    ShaderTranslator translator;
    const struct
    {
        const char* file;
        dxbc::ProgramType stage;
    } kPair[] = {{"passthrough_vs.asm", dxbc::ProgramType::Vertex}, {"constant_ps.asm", dxbc::ProgramType::Pixel}};
    for (const auto& row : kPair)
    {
        const std::vector<uint8_t> blob = AssembleFile(row.file);
        const TranslatedShader* shader = nullptr;
        std::string why;
        ASSERT_EQ(translator.Translate(row.stage, blob.data(), blob.size(), &shader, &why), S_OK)
            << row.file << ": " << why;
        ASSERT_NE(shader, nullptr);
        EXPECT_EQ(shader->spirv.front(), 0x07230203u);
        std::string output;
        EXPECT_TRUE(SpirvValAccepts(shader->spirv, &output)) << row.file << ": " << output;

        for (size_t byte : {size_t(4), size_t(19)})
        {
            std::vector<uint8_t> flipped = blob;
            flipped[byte] ^= 0x01;
            const TranslatedShader* refused = &*shader;
            HRESULT result = S_OK;
            const std::vector<std::string> lines = StderrLines(
                [&] { result = translator.Translate(row.stage, flipped.data(), flipped.size(), &refused, &why); });
            EXPECT_EQ(result, E_INVALIDARG);
            EXPECT_EQ(refused, nullptr);
            EXPECT_NE(why.find("checksum"), std::string::npos) << why;
            ASSERT_EQ(lines.size(), 1u);
            EXPECT_NE(lines[0].find("checksum"), std::string::npos) << lines[0];
        }
    }
    EXPECT_EQ(translator.CachedCount(), 2u);
}

// Every text shader beside the assembler translates for the stage its program names.
TEST(ShaderTranslator, EveryTextShaderTranslates)
{
    ShaderTranslator translator;
    const struct
    {
        const char* file;
        dxbc::ProgramType stage;
    } kShaders[] = {
        {"passthrough_vs.asm", dxbc::ProgramType::Vertex},
        {"fullscreen_vs.asm", dxbc::ProgramType::Vertex},
        {"colour_cb_ps.asm", dxbc::ProgramType::Pixel},
        {"constant_ps.asm", dxbc::ProgramType::Pixel},
        {"textured_ps.asm", dxbc::ProgramType::Pixel},
        {"times_three_cs.asm", dxbc::ProgramType::Compute},
        {"simple_texture_vs.asm", dxbc::ProgramType::Vertex},
        {"simple_texture_ps.asm", dxbc::ProgramType::Pixel},
        {"mesh_vs.asm", dxbc::ProgramType::Vertex},
        {"vertex_colour_ps.asm", dxbc::ProgramType::Pixel},
        {"lit_vertex_colour_ps.asm", dxbc::ProgramType::Pixel},
        {"null_vs.asm", dxbc::ProgramType::Vertex},
        {"null_ps.asm", dxbc::ProgramType::Pixel},
        {"light_clustering_cs.asm", dxbc::ProgramType::Compute},
        {"light_depth_parameters_cs.asm", dxbc::ProgramType::Compute},
        {"apply_skinning_cs.asm", dxbc::ProgramType::Compute},
        {"clear_indirect_draw_cs.asm", dxbc::ProgramType::Compute},
        {"line_generation_cs.asm", dxbc::ProgramType::Compute},
        {"cull_shadow_casters_cs.asm", dxbc::ProgramType::Compute},
        {"hls_movie_ps.asm", dxbc::ProgramType::Pixel},
        {"shadow_cascades_auto_cs.asm", dxbc::ProgramType::Compute},
        {"shadow_cascades_manual_cs.asm", dxbc::ProgramType::Compute},
        {"shadow_caster_vs.asm", dxbc::ProgramType::Vertex},
        {"shadow_caster_ps.asm", dxbc::ProgramType::Pixel},
        {"evsm_blur0_cs.asm", dxbc::ProgramType::Compute},
        {"evsm_blur0_array_cs.asm", dxbc::ProgramType::Compute},
        {"evsm_blur1_h_cs.asm", dxbc::ProgramType::Compute},
        {"evsm_blur1_v_cs.asm", dxbc::ProgramType::Compute},
        {"evsm_blur1_v_array_cs.asm", dxbc::ProgramType::Compute},
        {"evsm_blur2_h_cs.asm", dxbc::ProgramType::Compute},
        {"evsm_blur2_v_cs.asm", dxbc::ProgramType::Compute},
        {"evsm_blur2_v_array_cs.asm", dxbc::ProgramType::Compute},
        {"evsm_blur3_h_cs.asm", dxbc::ProgramType::Compute},
        {"evsm_blur3_v_cs.asm", dxbc::ProgramType::Compute},
        {"evsm_blur3_v_array_cs.asm", dxbc::ProgramType::Compute},
        {"evsm_blur4_h_cs.asm", dxbc::ProgramType::Compute},
        {"evsm_blur4_v_cs.asm", dxbc::ProgramType::Compute},
        {"evsm_blur4_v_array_cs.asm", dxbc::ProgramType::Compute},
        {"mesh_world_vs.asm", dxbc::ProgramType::Vertex},
        {"lit_key_shadow_ps.asm", dxbc::ProgramType::Pixel},
        {"scene_simple_vs.asm", dxbc::ProgramType::Vertex},
        {"scene_simple_ps.asm", dxbc::ProgramType::Pixel},
        {"text_vs.asm", dxbc::ProgramType::Vertex},
        {"text_texture_ps.asm", dxbc::ProgramType::Pixel},
        {"text_alpha_only_ps.asm", dxbc::ProgramType::Pixel},
        {"text_distance_field_ps.asm", dxbc::ProgramType::Pixel},
        {"particle_vs.asm", dxbc::ProgramType::Vertex},
        {"particle_ps.asm", dxbc::ProgramType::Pixel},
    };
    size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(ENGINE_TEST_DXBCASM_SHADERS))
        files += entry.path().extension() == ".asm";
    EXPECT_EQ(files, std::size(kShaders)) << "a text shader without a row here";
    for (const auto& row : kShaders)
    {
        const std::vector<uint8_t> blob = AssembleFile(row.file);
        const TranslatedShader* shader = nullptr;
        std::string why;
        ASSERT_EQ(translator.Translate(row.stage, blob.data(), blob.size(), &shader, &why), S_OK)
            << row.file << ": " << why;
        EXPECT_EQ(shader->stage, row.stage);
        std::string output;
        EXPECT_TRUE(SpirvValAccepts(shader->spirv, &output)) << row.file << ": " << output;
    }
}

// cb0, t0 and s0 each get their class's binding in the pixel stage's set, in the description and
// in the module's decorations, and no two share one.
TEST(ShaderTranslator, BindingsFollowTheRegisterClasses)
{
    ShaderTranslator translator;
    const std::vector<uint8_t> blob = AssembleText(kCbTextureSamplerPixel);
    const TranslatedShader* shader = nullptr;
    std::string why;
    ASSERT_EQ(translator.Translate(dxbc::ProgramType::Pixel, blob.data(), blob.size(), &shader, &why), S_OK) << why;
    const uint32_t set = vkshader::DescriptorSetOf(dxbc::ProgramType::Pixel);
    EXPECT_EQ(shader->descriptorSet, set);
    ASSERT_EQ(shader->bindings.size(), 3u);
    EXPECT_EQ(shader->bindings[0].registerClass, RegisterClass::ConstantBuffer);
    EXPECT_EQ(shader->bindings[0].kind, DescriptorKind::DynamicUniformBuffer);
    EXPECT_EQ(shader->bindings[0].binding, vkshader::kConstantBufferBindingBase);
    EXPECT_EQ(shader->bindings[0].constantBufferBytes, 32u) << "cb0[2]: two 16-byte constants";
    EXPECT_EQ(shader->bindings[1].registerClass, RegisterClass::ShaderResource);
    EXPECT_EQ(shader->bindings[1].kind, DescriptorKind::SampledImage);
    EXPECT_EQ(shader->bindings[1].binding, vkshader::kShaderResourceBindingBase);
    EXPECT_EQ(shader->bindings[2].registerClass, RegisterClass::Sampler);
    EXPECT_EQ(shader->bindings[2].kind, DescriptorKind::Sampler);
    EXPECT_EQ(shader->bindings[2].binding, vkshader::kSamplerBindingBase);
    const std::set<std::pair<uint32_t, uint32_t>> expected = {{set, vkshader::kConstantBufferBindingBase},
                                                              {set, vkshader::kShaderResourceBindingBase},
                                                              {set, vkshader::kSamplerBindingBase}};
    EXPECT_EQ(DecoratedBindings(shader->spirv), expected);
    std::string output;
    EXPECT_TRUE(SpirvValAccepts(shader->spirv, &output)) << output;

    // The stages' sets differ, and the classes' ranges do not overlap.
    std::set<uint32_t> sets;
    for (dxbc::ProgramType stage : {dxbc::ProgramType::Vertex, dxbc::ProgramType::Hull, dxbc::ProgramType::Domain,
                                    dxbc::ProgramType::Geometry, dxbc::ProgramType::Pixel})
        sets.insert(vkshader::DescriptorSetOf(stage));
    EXPECT_EQ(sets.size(), size_t(vkshader::kGraphicsDescriptorSets));
    EXPECT_LT(vkshader::BindingOf(RegisterClass::ConstantBuffer, vkshader::kConstantBufferSlots - 1),
              vkshader::BindingOf(RegisterClass::ShaderResource, 0));
    EXPECT_LT(vkshader::BindingOf(RegisterClass::ShaderResource, vkshader::kShaderResourceSlots - 1),
              vkshader::BindingOf(RegisterClass::Sampler, 0));
    EXPECT_LT(vkshader::BindingOf(RegisterClass::Sampler, vkshader::kSamplerSlots - 1),
              vkshader::BindingOf(RegisterClass::UnorderedAccess, 0));
    EXPECT_LT(vkshader::BindingOf(RegisterClass::UnorderedAccess, vkshader::kUavSlots - 1),
              vkshader::BindingOf(RegisterClass::UavCounter, 0));
}

// The compute program's typed buffer UAV is a storage texel buffer in set 0; a typed UAV that is
// loaded from is refused with a message naming it.
TEST(ShaderTranslator, TypedUavStoresBindAndTypedUavLoadsAreRefused)
{
    ShaderTranslator translator;
    const std::vector<uint8_t> compute = AssembleFile("times_three_cs.asm");
    const TranslatedShader* shader = nullptr;
    std::string why;
    ASSERT_EQ(translator.Translate(dxbc::ProgramType::Compute, compute.data(), compute.size(), &shader, &why), S_OK)
        << why;
    ASSERT_EQ(shader->bindings.size(), 1u);
    EXPECT_EQ(shader->bindings[0].registerClass, RegisterClass::UnorderedAccess);
    EXPECT_EQ(shader->bindings[0].kind, DescriptorKind::StorageTexelBuffer);
    EXPECT_EQ(DecoratedBindings(shader->spirv),
              (std::set<std::pair<uint32_t, uint32_t>>{{0u, vkshader::BindingOf(RegisterClass::UnorderedAccess, 0)}}));

    const std::vector<uint8_t> loads = AssembleText(R"(cs_5_0
dcl_uav_typed_buffer (uint,uint,uint,uint) u0
dcl_uav_typed_buffer (uint,uint,uint,uint) u1
dcl_input vThreadID.x
dcl_temps 1
dcl_thread_group 64, 1, 1
ld_uav_typed r0.xyzw, vThreadID.xxxx, u1.xyzw
store_uav_typed u0.xyzw, vThreadID.xxxx, r0.xxxx
ret
)");
    HRESULT result = S_OK;
    const std::vector<std::string> lines = StderrLines(
        [&] { result = translator.Translate(dxbc::ProgramType::Compute, loads.data(), loads.size(), &shader, &why); });
    EXPECT_EQ(result, E_INVALIDARG);
    EXPECT_EQ(shader, nullptr);
    EXPECT_NE(why.find("typed UAV u1"), std::string::npos) << why;
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("typed UAV u1"), std::string::npos);
    EXPECT_EQ(translator.CachedCount(), 1u);
}

// The same bytes find the same translation, wherever they lie; other bytes are translated anew; a
// blob created as another stage is refused without a translation.
TEST(ShaderTranslator, KeepsOneTranslationPerBlob)
{
    ShaderTranslator translator;
    const std::vector<uint8_t> pixel = AssembleFile("textured_ps.asm");
    const std::vector<uint8_t> copy = pixel;
    const TranslatedShader* first = nullptr;
    const TranslatedShader* again = nullptr;
    ASSERT_EQ(translator.Translate(dxbc::ProgramType::Pixel, pixel.data(), pixel.size(), &first), S_OK);
    ASSERT_EQ(translator.Translate(dxbc::ProgramType::Pixel, copy.data(), copy.size(), &again), S_OK);
    EXPECT_EQ(first, again);
    EXPECT_EQ(translator.TranslationCount(), 1u);
    EXPECT_EQ(translator.CachedCount(), 1u);

    const std::vector<uint8_t> other = AssembleFile("constant_ps.asm");
    const TranslatedShader* second = nullptr;
    ASSERT_EQ(translator.Translate(dxbc::ProgramType::Pixel, other.data(), other.size(), &second), S_OK);
    EXPECT_NE(second, first);
    EXPECT_EQ(translator.TranslationCount(), 2u);

    // Same checksum words, other bytes: a different blob (the key is only where the search starts).
    std::vector<uint8_t> forged = pixel;
    forged[forged.size() - 1] ^= 0x10;
    const TranslatedShader* refused = nullptr;
    const std::vector<std::string> forgedLines = StderrLines([&] {
        EXPECT_EQ(translator.Translate(dxbc::ProgramType::Pixel, forged.data(), forged.size(), &refused), E_INVALIDARG);
    });
    EXPECT_EQ(forgedLines.size(), 1u);
    EXPECT_EQ(translator.TranslationCount(), 3u);

    std::string why;
    const std::vector<std::string> lines = StderrLines([&] {
        EXPECT_EQ(translator.Translate(dxbc::ProgramType::Vertex, pixel.data(), pixel.size(), &refused, &why),
                  E_INVALIDARG);
    });
    EXPECT_EQ(refused, nullptr);
    EXPECT_NE(why.find("pixel program"), std::string::npos) << why;
    EXPECT_EQ(lines.size(), 1u);
    EXPECT_EQ(translator.TranslationCount(), 3u);
    EXPECT_EQ(translator.CachedCount(), 2u);
}

// Input locations are the vertex shader's input registers, by semantic name and index.
TEST(ShaderTranslator, ReadsTheVertexInputSignature)
{
    const std::vector<uint8_t> blob = AssembleFile("passthrough_vs.asm");
    std::vector<vkshader::SignatureInput> inputs;
    std::string why;
    ASSERT_TRUE(vkshader::ParseInputSignature(blob.data(), blob.size(), &inputs, &why)) << why;
    ASSERT_EQ(inputs.size(), 2u);
    EXPECT_EQ(inputs[0].semantic, "POSITION");
    EXPECT_EQ(inputs[0].semanticIndex, 0u);
    EXPECT_EQ(inputs[0].reg, 0u);
    EXPECT_EQ(inputs[1].semantic, "TEXCOORD");
    EXPECT_EQ(inputs[1].reg, 1u);
    EXPECT_EQ(inputs[1].mask, 0xF);

    ShaderTranslator translator;
    const TranslatedShader* shader = nullptr;
    ASSERT_EQ(translator.Translate(dxbc::ProgramType::Vertex, blob.data(), blob.size(), &shader), S_OK);
    ASSERT_EQ(shader->inputs.size(), 2u);
    EXPECT_EQ(shader->inputs[1].semantic, "TEXCOORD");

    const std::vector<uint8_t> fullscreen = AssembleFile("fullscreen_vs.asm");
    ASSERT_TRUE(vkshader::ParseInputSignature(fullscreen.data(), fullscreen.size(), &inputs, &why)) << why;
    ASSERT_EQ(inputs.size(), 1u);
    EXPECT_EQ(inputs[0].semantic, "SV_VertexID");
    EXPECT_NE(inputs[0].systemValue, 0u) << "made by the input assembler, fed by no layout element";

    std::vector<uint8_t> broken = blob;
    broken.resize(40);
    EXPECT_FALSE(vkshader::ParseInputSignature(broken.data(), broken.size(), &inputs, &why));
    EXPECT_TRUE(inputs.empty());
}

// Short and empty blobs are refused, never read past their end.
TEST(ShaderTranslator, RefusesBlobsThatAreNoContainer)
{
    ShaderTranslator translator;
    const TranslatedShader* shader = nullptr;
    const std::vector<uint8_t> blob = AssembleFile("constant_ps.asm");
    for (size_t length : {size_t(0), size_t(8), size_t(31), blob.size() - 4})
    {
        const std::vector<uint8_t> cut(blob.begin(), blob.begin() + ptrdiff_t(length));
        std::string why;
        const std::vector<std::string> lines = StderrLines([&] {
            EXPECT_EQ(translator.Translate(dxbc::ProgramType::Pixel, cut.data(), cut.size(), &shader, &why),
                      E_INVALIDARG);
        });
        EXPECT_EQ(shader, nullptr);
        EXPECT_FALSE(why.empty());
        EXPECT_EQ(lines.size(), 1u) << length;
    }
    EXPECT_EQ(translator.CachedCount(), 0u);
}

// Programs that would stop vkd3d-shader rather than be refused by it are refused before it sees
// them, each with its reason and one line.
TEST(ShaderTranslator, RefusesMalformedProgramsBeforeTranslation)
{
    const char* kHeader = "ps_5_0\n.input SV_Position0 v0.xyzw\n.input TEXCOORD0 v1.xyzw\n.output SV_Target0 o0.xyzw\n"
                          "dcl_output o0.xyzw\n";
    const struct
    {
        const char* body;
        const char* reason; // null: translated
    } kCases[] = {
        {"dcl_temps 1\nmov r1.xyzw, l(0, 0, 0, 0)\nmov o0.xyzw, r1.xyzw\nret\n", "temporary register beyond"},
        {"mov o0.xyzw, r0.xyzw\nret\n", "temporary register beyond"},
        {"dcl_temps 2\ndcl_temps 1\nmov o0.xyzw, l(0, 0, 0, 0)\nret\n", "twice"},
        {"dcl_input_ps linear v40.xyzw\nmov o0.xyzw, l(0, 0, 0, 0)\nret\n", "beyond 32"},
        {"ilt null, l(1), l(2)\nmov o0.xyzw, l(0, 0, 0, 0)\nret\n", "null where a result is needed"},
        {"dcl_temps 1\nimul null, r0.x, l(2), l(3)\nmov o0.xyzw, r0.xxxx\nret\n", nullptr},
        {"dcl_temps 1\nmov r0.x, l(2)\nimul r0.x, null, r0.x, l(3)\nmov o0.xyzw, r0.xxxx\nret\n", nullptr},
        {"dcl_sampler s0, mode_default\ndcl_resource_texture2d (float,float,float,float) t0\n"
         "sample o0.xyzw, v1.xyxx, t1.xyzw, s0\nret\n",
         "used but not declared"},
        {"mov o0.xyzw, cb0[0].xyzw\nret\n", "used but not declared"},
        {"dcl_sampler s0, mode_default\ndcl_resource_texture2d (float,float,float,float) t0\n"
         "sample o0.xyzw, v1.xyxx, v1.xyzw, s0\nret\n",
         "operand of another kind of register"},
        {"dcl_sampler s0, mode_default\ndcl_resource_texture2d (float,float,float,float) t0\n"
         "sample o0.xyzw, v1.xyxx, t0.xyzw, t0\nret\n",
         "operand of another kind of register"},
        // Sources select their components by a swizzle; only results may not.
        {"dcl_temps 1\nmov r0.xyzw, l(1, 2, 3, 4)\nmov o0.xyzw, r0.wzyx\nret\n", nullptr},
        // An attribute is evaluated from an input register: an immediate there once stopped the
        // process inside the translator.
        {"eval_centroid o0.xyzw, l(1.0, 0.0, 0.0, 1.0)\nret\n", "evaluated from no input register"},
        {"eval_sample_index o0.xyzw, l(1.0, 0.0, 0.0, 1.0), l(0)\nret\n", "evaluated from no input register"},
        {"dcl_input_ps linear v1.xyzw\neval_centroid o0.xyzw, v1.xyzw\nret\n", nullptr},
        {"dcl_input_ps linear v1.xyzw\neval_sample_index o0.xyzw, v1.xyzw, l(0)\nret\n", nullptr},
    };
    ShaderTranslator translator;
    for (const auto& row : kCases)
    {
        const std::vector<uint8_t> blob = AssembleText((std::string(kHeader) + row.body).c_str());
        const TranslatedShader* shader = nullptr;
        std::string why;
        HRESULT result = S_OK;
        const std::vector<std::string> lines = StderrLines(
            [&] { result = translator.Translate(dxbc::ProgramType::Pixel, blob.data(), blob.size(), &shader, &why); });
        if (!row.reason)
        {
            EXPECT_EQ(result, S_OK) << row.body << why;
            continue;
        }
        EXPECT_EQ(result, E_INVALIDARG) << row.body;
        EXPECT_NE(why.find(row.reason), std::string::npos) << why;
        EXPECT_EQ(lines.size(), 1u);
    }

    // A declared output whose mask selects no component, its checksum made right again.
    std::vector<uint8_t> blob = AssembleText((std::string(kHeader) + "mov o0.xyzw, l(0, 0, 0, 0)\nret\n").c_str());
    const uint32_t outputXyzw = 0x001020F2u; // o0.xyzw: four components, mask xyzw, one index
    size_t patched = 0;
    for (size_t at = 0; at + 4 <= blob.size(); at += 4)
    {
        uint32_t word;
        std::memcpy(&word, &blob[at], 4);
        if (word == outputXyzw && patched++ == 0)
        {
            word &= ~0xF0u;
            std::memcpy(&blob[at], &word, 4);
        }
    }
    ASSERT_GE(patched, 1u);
    uint32_t checksum[4];
    dxbcasm::ComputeChecksum(blob.data(), uint32_t(blob.size()), checksum);
    std::memcpy(&blob[4], checksum, sizeof(checksum));
    const TranslatedShader* shader = nullptr;
    std::string why;
    HRESULT result = S_OK;
    StderrLines(
        [&] { result = translator.Translate(dxbc::ProgramType::Pixel, blob.data(), blob.size(), &shader, &why); });
    EXPECT_EQ(result, E_INVALIDARG);
    EXPECT_NE(why.find("empty component mask"), std::string::npos) << why;
    EXPECT_EQ(translator.CachedCount(), 5u)
        << "the two programs that discard a result into null, the swizzled source, the two evaluations of an input";
}

// Programs that pass the container and checksum checks but once stopped the process inside
// vkd3d-shader (or left it leaking): each is refused first, naming the fault, with nothing kept.
TEST(ShaderTranslator, RefusesProgramsThatOnceStoppedTheTranslator)
{
    constexpr uint32_t kInput = 1; // the register type of v#
    const struct
    {
        const char* file;
        uint32_t declaration;         // this declaration's register becomes an input register...
        uint32_t signatureType = ~0u; // ...or, when set: TEXCOORD0's component type in the input signature
        const char* reason;
    } kCases[] = {
        // A declaration on a register of another kind: vkd3d-shader refused it but leaked.
        {"textured_ps.asm", 0x5a, ~0u, "declared on a register of another kind"},    // dcl_sampler
        {"textured_ps.asm", 0x58, ~0u, "declared on a register of another kind"},    // dcl_resource
        {"colour_cb_ps.asm", 0x59, ~0u, "declared on a register of another kind"},   // dcl_constantbuffer
        {"times_three_cs.asm", 0x9c, ~0u, "declared on a register of another kind"}, // dcl_uav_typed
        // An input whose component type is none of float, int and uint: an assertion in the
        // translator's type table.
        {"textured_ps.asm", 0, 0, "component type"},
        {"textured_ps.asm", 0, 4, "component type"},
    };
    for (const auto& row : kCases)
    {
        std::vector<uint8_t> blob = AssembleFile(row.file);
        bool patched = false;
        const uint32_t chunks = ReadWordAt(blob, 28);
        for (uint32_t c = 0; c < chunks && !patched; ++c)
        {
            const uint32_t at = ReadWordAt(blob, 32 + 4 * c);
            const size_t data = at + 8, end = data + ReadWordAt(blob, at + 4);
            if (row.signatureType != ~0u && std::memcmp(&blob[at], "ISGN", 4) == 0)
            {
                // Count, first element's offset, then elements of 24 bytes (name offset, semantic
                // index, system value, component type, ...).
                for (uint32_t e = 0; e < ReadWordAt(blob, data); ++e)
                {
                    const size_t element = data + ReadWordAt(blob, data + 4) + 24 * e;
                    if (std::strcmp(reinterpret_cast<const char*>(&blob[data + ReadWordAt(blob, element)]),
                                    "TEXCOORD") == 0)
                    {
                        std::memcpy(&blob[element + 12], &row.signatureType, 4);
                        patched = true;
                    }
                }
            }
            else if (row.signatureType == ~0u && std::memcmp(&blob[at], "SHEX", 4) == 0)
            {
                // Instructions after the version and length tokens, each its length in bits 24-30.
                for (size_t pos = data + 8; pos + 8 <= end && !patched;)
                {
                    const uint32_t token = ReadWordAt(blob, pos);
                    const uint32_t length = (token >> 24) & 0x7F;
                    if ((token & 0x7FF) == row.declaration)
                    {
                        const uint32_t operand = (ReadWordAt(blob, pos + 4) & ~0xFF000u) | (kInput << 12);
                        std::memcpy(&blob[pos + 4], &operand, 4);
                        patched = true;
                    }
                    if (length == 0)
                        break;
                    pos += 4 * length;
                }
            }
        }
        ASSERT_TRUE(patched) << row.file << " " << row.reason;
        uint32_t checksum[4];
        dxbcasm::ComputeChecksum(blob.data(), uint32_t(blob.size()), checksum);
        std::memcpy(&blob[4], checksum, sizeof(checksum));

        const dxbc::ProgramType stage = row.declaration == 0x9c ? dxbc::ProgramType::Compute : dxbc::ProgramType::Pixel;
        ShaderTranslator translator;
        const TranslatedShader* shader = nullptr;
        std::string why;
        HRESULT result = S_OK;
        const std::vector<std::string> lines =
            StderrLines([&] { result = translator.Translate(stage, blob.data(), blob.size(), &shader, &why); });
        EXPECT_EQ(result, E_INVALIDARG) << row.file << " " << row.reason;
        EXPECT_EQ(shader, nullptr);
        EXPECT_NE(why.find(row.reason), std::string::npos) << row.file << ": " << why;
        EXPECT_EQ(lines.size(), 1u);
        EXPECT_EQ(translator.CachedCount(), 0u);
    }
}

// Inputs the container fuzz target found to stop (or leak inside) vkd3d-shader, kept as it wrote
// them: a first byte choosing the stage (and whether the header's size and checksum are made right),
// then the container. Each is refused before translation, naming its fault.
TEST(ShaderTranslator, RefusesTheFuzzTargetsFindings)
{
    const struct
    {
        const char* file;
        const char* reason;
    } kCases[] = {
        {"signature_type_void.bin", "component type"},
        {"output_type_void.bin", "component type"},
        {"opcode_high_bits_mask.bin", "unknown opcode"},
        {"opcode_high_bits_mask2.bin", "unknown opcode"},
        {"sampler_on_temp.bin", "declared on a register of another kind"},
        {"resource_on_immediate.bin", "declared on a register of another kind"},
        {"resource_on_immediate64.bin", "declared on a register of another kind"},
        {"uav_on_input_leak.bin", "declared on a register of another kind"},
        {"input_without_components.bin", "declared with no components"},
        {"output_one_component.bin", "declared without its four components"},
        {"operand_index_imm64.bin", "operand index of an unknown form"},
        {"function_body_register.bin", "unknown register type"},
        {"stage_declarations_in_pixel.bin", "another stage's programs"},
        {"result_by_swizzle.bin", "otherwise than by a mask"},
        {"input_with_no_components.bin", "declared with no components"},
        {"hull_phase_in_pixel.bin", "another stage's programs"},
        {"resource_without_index.bin", "named without its indices"},
        {"input_by_swizzle.bin", "declared otherwise than by a mask"},
        {"result_into_immediate_buffer.bin", "cannot be written"},
        {"resource_of_no_shape.bin", "of no known shape"},
        {"output_declaration_too_long.bin", "declaration of the wrong length"},
        {"constant_buffer_declaration_too_long.bin", "constant buffer declaration of the wrong length"},
        {"shared_memory_on_input.bin", "thread-group shared memory declared on a register of another kind"},
        {"index_range_of_imm64.bin", "index range over registers that are no inputs or outputs"},
        {"index_range_of_unknown_type.bin", "index range over registers that are no inputs or outputs"},
        {"eval_of_immediate.bin", "evaluated from no input register"},
        // The walk itself once read one word past such a program.
        {"output_index_at_the_end.bin", "runs past its instruction"},
    };
    constexpr dxbc::ProgramType kStages[] = {dxbc::ProgramType::Vertex, dxbc::ProgramType::Pixel,
                                             dxbc::ProgramType::Geometry, dxbc::ProgramType::Compute};
    for (const auto& row : kCases)
    {
        std::ifstream in(std::filesystem::path(ENGINE_TEST_TRANSLATOR_REGRESSIONS) / row.file, std::ios::binary);
        std::vector<uint8_t> input((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ASSERT_GT(input.size(), 1u + 32u) << row.file;
        const uint8_t mode = input[0];
        std::vector<uint8_t> blob(input.begin() + 1, input.end());
        if (mode != 0)
        {
            const uint32_t size = uint32_t(blob.size());
            std::memcpy(&blob[24], &size, 4);
            uint32_t checksum[4];
            dxbcasm::ComputeChecksum(blob.data(), size, checksum);
            std::memcpy(&blob[4], checksum, sizeof(checksum));
        }
        ShaderTranslator translator;
        const TranslatedShader* shader = nullptr;
        std::string why;
        HRESULT result = S_OK;
        const std::vector<std::string> lines = StderrLines(
            [&] { result = translator.Translate(kStages[mode % 4], blob.data(), blob.size(), &shader, &why); });
        EXPECT_EQ(result, E_INVALIDARG) << row.file;
        EXPECT_EQ(shader, nullptr);
        EXPECT_NE(why.find(row.reason), std::string::npos) << row.file << ": " << why;
        EXPECT_EQ(lines.size(), 1u);
        EXPECT_EQ(translator.CachedCount(), 0u);
    }
}

// The compute identifiers reach their SPIR-V built-ins.
TEST(ShaderTranslator, ComputeIdentifiersBecomeTheirBuiltIns)
{
    const std::vector<uint8_t> blob = AssembleText(R"(cs_5_0
dcl_uav_typed_buffer (uint,uint,uint,uint) u0
dcl_input vThreadIDInGroupFlattened.x
dcl_input vThreadGroupID.x
dcl_temps 1
dcl_thread_group 64, 1, 1
iadd r0.x, vThreadIDInGroupFlattened.x, vThreadGroupID.x
store_uav_typed u0.xyzw, r0.xxxx, r0.xxxx
ret
)");
    ShaderTranslator translator;
    const TranslatedShader* shader = nullptr;
    std::string why;
    ASSERT_EQ(translator.Translate(dxbc::ProgramType::Compute, blob.data(), blob.size(), &shader, &why), S_OK) << why;
    constexpr uint32_t kOpDecorate = 71, kDecorationBuiltIn = 11, kLocalInvocationIndex = 29, kWorkgroupId = 26;
    std::set<uint32_t> builtIns;
    for (size_t at = 5; at < shader->spirv.size();)
    {
        const uint32_t count = shader->spirv[at] >> 16;
        if (count == 0)
            break;
        if ((shader->spirv[at] & 0xFFFF) == kOpDecorate && count >= 4 && shader->spirv[at + 2] == kDecorationBuiltIn)
            builtIns.insert(shader->spirv[at + 3]);
        at += count;
    }
    EXPECT_EQ(builtIns.count(kLocalInvocationIndex), 1u);
    EXPECT_EQ(builtIns.count(kWorkgroupId), 1u);
}
