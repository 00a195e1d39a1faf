#include "dxbcasm/DxbcContainer.h"
#include "dxbcasm/DxbcSignature.h"
#include "dxbcasm/DxbcText.h"
#include "dxbcasm/TestShaders.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using namespace dxbcasm;

namespace
{

std::vector<uint8_t> Assemble(const std::string& text)
{
    std::vector<uint8_t> blob;
    std::string error;
    EXPECT_TRUE(AssembleText(text, &blob, &error)) << error << "\n" << text;
    return blob;
}

std::string Fault(const std::string& text)
{
    std::vector<uint8_t> blob{1, 2, 3};
    std::string error;
    EXPECT_FALSE(AssembleText(text, &blob, &error)) << text;
    EXPECT_TRUE(blob.empty());
    return error;
}

uint32_t Word(const std::vector<uint8_t>& bytes, size_t at)
{
    uint32_t v;
    std::memcpy(&v, bytes.data() + at, sizeof(v));
    return v;
}

// The same programs the token writer builds by hand, in the text form.
const struct
{
    TestShader shader;
    const char* text;
} kSameAsTokenWriter[] = {
    {TestShader::PassThroughVertex, R"(vs_4_0
.input  POSITION0    v0.xyzw
.input  TEXCOORD0    v1.xy
.output SV_Position0 o0.xyzw
.output TEXCOORD0    o1.xy
dcl_input v0.xyzw
dcl_input v1.xy
dcl_output_siv o0.xyzw, position
dcl_output o1.xy
mov o0.xyzw, v0.xyzw
mov o1.xy, v1.xyxx
ret
)"},
    {TestShader::ConstantColourPixel, R"(ps_4_0
.input  SV_Position0 v0.xyzw
.input  TEXCOORD0    v1.xy
.output SV_Target0   o0.xyzw
dcl_output o0.xyzw
mov o0.xyzw, l(1.0, 0.0, 0.0, 1.0)   // red
ret
)"},
    {TestShader::TexturedPixel, R"(ps_4_0
.input  SV_Position0 v0.xyzw
.input  TEXCOORD0    v1.xy
.output SV_Target0   o0.xyzw
dcl_sampler s0, mode_default
dcl_resource_texture2d (float,float,float,float) t0
dcl_input_ps linear v1.xy
dcl_output o0.xyzw
sample o0.xyzw, v1.xyxx, t0.xyzw, s0
ret
)"},
    {TestShader::ConstantBufferPixel, R"(# comment lines and blank lines are skipped

ps_5_0
.input  SV_Position0 v0.xyzw
.input  TEXCOORD0    v1.xy
.output SV_Target0   o0.xyzw
dcl_constantbuffer cb0[1], immediateIndexed
dcl_output o0.xyzw
mov o0.xyzw, cb0[0].xyzw
ret
)"},
    {TestShader::ThreadGroupCompute, "cs_5_0\ndcl_thread_group 64, 1, 1\nret\n"},
};

std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

// Every token, length, signature mask and the checksum equal what the hand-built writer makes.
TEST(DxbcText, AssemblesTheTokenWritersProgramsByteForByte)
{
    for (const auto& row : kSameAsTokenWriter)
    {
        const std::vector<uint8_t> expected = MakeTestShader(row.shader);
        EXPECT_EQ(Assemble(row.text), expected) << kTestShaders[int(row.shader)].name;
    }
}

// Instruction lengths are counted from the operands: each opcode token's length walks the program
// exactly to its end, and the program's length token counts every word.
TEST(DxbcText, CountsInstructionAndProgramLengths)
{
    const std::vector<uint8_t> blob = Assemble(R"(vs_5_0
.input POSITION0 v0.xyzw
.output SV_Position0 o0.xyzw
dcl_input v0.xyzw
dcl_output_siv o0.xyzw, position
dcl_temps 2
mad_sat r0.xyzw, v0.xyzw, l(2.0, 2.0, 2.0, 2.0), -v0.wzyx
dp4 r1.x, r0.xyzw, l(0.5, 0.5, 0.5, 0.5)
imul null, r1.y, r1.x, l(3)
mov o0.xyzw, r0.xyzw
ret
)");
    ParsedContainer parsed;
    std::string error;
    ASSERT_TRUE(ReadContainer(blob.data(), blob.size(), &parsed, &error)) << error;
    const Chunk* program = FindChunk(parsed, kShaderModel5);
    ASSERT_NE(program, nullptr);
    const std::vector<uint8_t>& words = program->data;
    EXPECT_EQ(Word(words, 0), (1u << 16) | (5u << 4)); // vertex, 5_0
    const uint32_t total = Word(words, 4);
    EXPECT_EQ(total * 4, words.size());
    // Opcode and length in words of each instruction, counted by hand: an operand is its token and
    // one word an index, a negated source one more, an immediate its token and values.
    const std::vector<std::pair<uint32_t, uint32_t>> expected = {
        {0x5f, 1 + 2},         {0x67, 1 + 2 + 1},         {0x68, 1 + 1},     {0x32, 1 + 2 + 2 + 5 + 3},
        {0x11, 1 + 2 + 2 + 5}, {0x26, 1 + 1 + 2 + 2 + 2}, {0x36, 1 + 2 + 2}, {0x3e, 1}};
    uint32_t at = 2;
    for (const auto& [opcode, length] : expected)
    {
        ASSERT_LT(at, total);
        const uint32_t token = Word(words, 4 * at);
        EXPECT_EQ(token & 0x7FF, opcode) << "at word " << at;
        EXPECT_EQ((token >> 24) & 0x7F, length) << "opcode " << opcode;
        if (opcode == 0x32)
        {
            EXPECT_NE(token & (1u << 13), 0u) << "_sat sets the saturate bit";
        }
        at += (token >> 24) & 0x7F;
    }
    EXPECT_EQ(at, total);
}

// A signature element's system value and component type follow from its name unless given.
TEST(DxbcText, SignatureElementsTakeTheirSystemValueAndTypeFromTheName)
{
    const std::vector<uint8_t> blob = Assemble(R"(vs_4_0
.input  SV_VertexID0 v0.x
.input  BLENDINDICES2 v1.xyzw uint
.output SV_Position0 o0.xyzw
.output COLOR1 o1.xyzw
dcl_input_sgv v0.x, vertex_id
dcl_output_siv o0.xyzw, position
dcl_output o1.xy
mov o0.xyzw, l(0, 0, 0, 0)
mov o1.xy, l(0, 0, 0, 0)
ret
)");
    ParsedContainer parsed;
    ASSERT_TRUE(ReadContainer(blob.data(), blob.size(), &parsed));
    std::vector<SignatureElement> inputs, outputs;
    ASSERT_TRUE(ReadSignature(FindChunk(parsed, kInputSignature)->data, &inputs));
    ASSERT_TRUE(ReadSignature(FindChunk(parsed, kOutputSignature)->data, &outputs));
    ASSERT_EQ(inputs.size(), 2u);
    EXPECT_EQ(inputs[0].semantic, "SV_VertexID");
    EXPECT_EQ(inputs[0].systemValue, 6u);
    EXPECT_EQ(inputs[0].componentType, uint32_t(kComponentUint32));
    EXPECT_EQ(inputs[0].mask, 0x1);
    EXPECT_EQ(inputs[0].readWriteMask, 0x1);
    EXPECT_EQ(inputs[1].semantic, "BLENDINDICES");
    EXPECT_EQ(inputs[1].semanticIndex, 2u);
    EXPECT_EQ(inputs[1].reg, 1u);
    EXPECT_EQ(inputs[1].componentType, uint32_t(kComponentUint32));
    EXPECT_EQ(inputs[1].readWriteMask, 0) << "declared by no dcl_input: never read";
    ASSERT_EQ(outputs.size(), 2u);
    EXPECT_EQ(outputs[0].systemValue, uint32_t(kSystemValuePosition));
    EXPECT_EQ(outputs[1].semanticIndex, 1u);
    EXPECT_EQ(outputs[1].componentType, uint32_t(kComponentFloat32));
    EXPECT_EQ(outputs[1].readWriteMask, 0xC) << "z and w are never written";
}

// Every fault names its line.
TEST(DxbcText, FaultsNameTheirLine)
{
    const struct
    {
        const char* text;
        const char* error;
    } kCases[] = {
        {"", "line 1: no shader model header"},
        {"// nothing\nmov r0, r1\n", "line 2: expected a shader model header (such as vs_4_0 or ps_5_0), found 'mov'"},
        {"xs_4_0\n", "line 1: expected a shader model header"},
        {"cs_4_0\n", "line 1: compute programs need shader model 5"},
        {"ps_4_0\n.output SV_Target0 o0.xyzw\ndcl_output o0.xyzw\ndcl_temps 1\n\n\nmov o0.xyzw, q0.xyzw\nret\n",
         "line 7: unknown register 'q0.xyzw'"},
        {"ps_4_0\nfoo r0, r1\n", "line 2: unknown instruction 'foo'"},
        {"ps_4_0\nmov r0.xyzw\n", "line 2: 'mov' takes 2 operands, found 1"},
        {"ps_4_0\nret r0\n", "line 2: 'ret' takes 0 operands, found 1"},
        {"ps_4_0\nmov r0.yx, r1\n", "line 2: bad mask '.yx'"},
        {"ps_4_0\nmov r0.x, r1.xq\n", "line 2: bad swizzle '.xq'"},
        {"ps_4_0\nmov l(1), r1\n", "line 2: an immediate cannot be written to"},
        {"ps_4_0\nmov r0, l(1, 2)\n", "line 2: an immediate holds 1 or 4 values, found 2"},
        {"ps_4_0\nmov r0, l(1.5x)\n", "line 2: bad number '1.5x'"},
        {"ps_4_0\nmov r0, l(1\n", "line 2: immediate 'l(1' has no closing parenthesis"},
        {"ps_4_0\nmov v0, r1\n", "line 2: register 'v0' cannot be written to"},
        {"ps_4_0\nmov r0, o1\n", "line 2: output 'o1' cannot be read"},
        {"ps_4_0\nmov r0, cb0\n", "line 2: constant buffer 'cb0' needs [element]"},
        {"ps_4_0\nmov -r0, r1\n", "line 2: only a source may be negated"},
        {"vs_4_0\nsample r0, r1, t0, s0\n", "line 2: 'sample' is not allowed in this stage"},
        {"ps_5_0\ndcl_thread_group 8, 8, 1\n", "line 2: 'dcl_thread_group' is not allowed in this stage"},
        {"cs_5_0\ndcl_thread_group 64, 32, 1\n", "line 2: a thread group holds at most 1024 threads"},
        {"cs_5_0\nmov vThreadID.x, r0.x\n", "line 2: register 'vThreadID.x' cannot be written to"},
        {"ps_5_0\nmov r0.x, vThreadID.x\n", "line 2: register 'vThreadID' exists in compute programs only"},
        {"ps_5_0\ndcl_constantbuffer cb0[1], sometimesIndexed\n",
         "line 2: expected immediateIndexed or dynamicIndexed"},
        {"ps_5_0\ndcl_constantbuffer cb0[0], immediateIndexed\n",
         "line 2: constant buffer 'cb0[0]' declared with no constants"},
        {"ps_5_0\ndcl_resource_texture9d (float,float,float,float) t0\n",
         "line 2: unknown declaration 'dcl_resource_texture9d'"},
        {"ps_5_0\ndcl_resource_texture2d (float,float,float) t0\n", "line 2: a return type names 4 components"},
        {"ps_5_0\ndcl_resource_texture2d (float,float,float,float) s0\n",
         "line 2: register 's0' does not fit this declaration"},
        {"ps_5_0\ndcl_sampler s0, mode_odd\n", "line 2: unknown sampler mode 'mode_odd'"},
        {"ps_5_0\ndcl_input_ps wobbly v1.xy\n", "line 2: unknown interpolation 'wobbly'"},
        {"ps_5_0\ndcl_output_siv o0.xyzw, elsewhere\n", "line 2: unknown system value 'elsewhere'"},
        {"ps_5_0\ndcl_output v0.xyzw\n", "line 2: register 'v0.xyzw' is not an output"},
        {"cs_5_0\ndcl_uav_structured u0, 6\n", "line 2: structure stride '6' must be a multiple of 4"},
        {"ps_5_0\n.input TEXCOORD0 v1.xy\n.input TEXCOORD0 v2.xy\n", "line 3: semantic 'TEXCOORD0' declared twice"},
        {"ps_5_0\n.input TEXCOORD0 o1.xy\n", "line 2: an input element needs a register v#, found 'o1.xy'"},
        {"ps_5_0\n.output SV_Target0 o0.xyzw half\n", "line 2: unknown component type 'half'"},
        {"ps_5_0\n.input 0 v0\n", "line 2: semantic '0' has no name"},
        {"ps_5_0\nmov r70000.x, r0.x\n", "line 2: unknown register 'r70000.x'"},
    };
    for (const auto& row : kCases)
    {
        const std::string error = Fault(row.text);
        EXPECT_EQ(error.rfind(row.error, 0), 0u) << "got \"" << error << "\" for:\n" << row.text;
    }
}

// Every text shader beside the assembler assembles into a container whose program is of the stage
// its header names.
TEST(DxbcText, TheShadersBesideTheAssemblerAssemble)
{
    size_t count = 0;
    for (const auto& file : std::filesystem::directory_iterator(ENGINE_TEST_DXBCASM_SHADERS))
    {
        if (file.path().extension() != ".asm")
            continue;
        ++count;
        const std::string text = ReadFile(file.path());
        std::vector<uint8_t> blob;
        std::string error;
        ASSERT_TRUE(AssembleText(text, &blob, &error)) << file.path() << ": " << error;
        ParsedContainer parsed;
        ASSERT_TRUE(ReadContainer(blob.data(), blob.size(), &parsed, &error)) << error;
        const Chunk* program = FindChunk(parsed, kShaderModel5);
        if (!program)
            program = FindChunk(parsed, kShaderModel4);
        ASSERT_NE(program, nullptr) << file.path();
        const uint32_t type = Word(program->data, 0) >> 16;
        std::istringstream lines(text);
        std::string header;
        while (std::getline(lines, header) && (header.empty() || header.rfind("//", 0) == 0))
        {
        }
        header = header.substr(0, 2);
        const uint32_t expected = header == "vs" ? 1 : header == "ps" ? 0 : 5;
        EXPECT_EQ(type, expected) << file.path();
    }
    EXPECT_GE(count, 6u);
}
