#include "dxbcasm/DxbcContainer.h"
#include "dxbcasm/DxbcSignature.h"
#include "dxbcasm/TestShaders.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace dxbcasm;

namespace
{

std::string DescribeElements(const std::vector<SignatureElement>& elements)
{
    std::string text;
    for (const SignatureElement& e : elements)
        text += e.semantic + std::to_string(e.semanticIndex) + " sv" + std::to_string(e.systemValue) + " t" +
                std::to_string(e.componentType) + " r" + std::to_string(e.reg) + " m" + std::to_string(e.mask) + " rw" +
                std::to_string(e.readWriteMask) + ";";
    return text;
}

} // namespace

TEST(DxbcSignature, NamedBlobsListTheirElements)
{
    struct Case
    {
        TestShader shader;
        const char* inputs;
        const char* outputs;
    };
    const Case cases[] = {
        {TestShader::PassThroughVertex, "POSITION0 sv0 t3 r0 m15 rw15;TEXCOORD0 sv0 t3 r1 m3 rw3;",
         "SV_Position0 sv1 t3 r0 m15 rw0;TEXCOORD0 sv0 t3 r1 m3 rw0;"},
        {TestShader::ConstantColourPixel, "SV_Position0 sv1 t3 r0 m15 rw0;TEXCOORD0 sv0 t3 r1 m3 rw0;",
         "SV_Target0 sv0 t3 r0 m15 rw0;"},
        {TestShader::TexturedPixel, "SV_Position0 sv1 t3 r0 m15 rw0;TEXCOORD0 sv0 t3 r1 m3 rw3;",
         "SV_Target0 sv0 t3 r0 m15 rw0;"},
        {TestShader::ConstantBufferPixel, "SV_Position0 sv1 t3 r0 m15 rw0;TEXCOORD0 sv0 t3 r1 m3 rw0;",
         "SV_Target0 sv0 t3 r0 m15 rw0;"},
        {TestShader::ThreadGroupCompute, "", ""},
    };
    for (const Case& c : cases)
    {
        const std::vector<uint8_t> blob = MakeTestShader(c.shader);
        ParsedContainer parsed;
        ASSERT_TRUE(ReadContainer(blob.data(), blob.size(), &parsed));
        const Chunk* inputs = FindChunk(parsed, kInputSignature);
        const Chunk* outputs = FindChunk(parsed, kOutputSignature);
        ASSERT_NE(nullptr, inputs);
        ASSERT_NE(nullptr, outputs);
        std::vector<SignatureElement> elements;
        std::string error;
        ASSERT_TRUE(ReadSignature(inputs->data, &elements, &error)) << error;
        EXPECT_EQ(c.inputs, DescribeElements(elements));
        ASSERT_TRUE(ReadSignature(outputs->data, &elements, &error)) << error;
        EXPECT_EQ(c.outputs, DescribeElements(elements));
    }
}

TEST(DxbcSignature, ElementsAndNamesStayInsideTheChunk)
{
    const std::vector<uint8_t> good = WriteSignature({{"TEXCOORD", 3, 0, kComponentFloat32, 2, 0x3, 0x1}});
    std::vector<SignatureElement> elements;
    ASSERT_TRUE(ReadSignature(good, &elements));
    ASSERT_EQ(1u, elements.size());
    EXPECT_EQ("TEXCOORD", elements[0].semantic);
    EXPECT_EQ(3u, elements[0].semanticIndex);

    struct Case
    {
        const char* what;
        size_t at;
        uint8_t value;
    };
    const Case cases[] = {
        {"count beyond", 0, 2},
        {"first element beyond", 4, 0xF0},
        {"name beyond", 8, 0xF0},
    };
    for (const Case& c : cases)
    {
        std::vector<uint8_t> bytes = good;
        bytes[c.at] = c.value;
        std::string error;
        EXPECT_FALSE(ReadSignature(bytes, &elements, &error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
    }
    std::vector<uint8_t> unterminated = good;
    unterminated.resize(good.size() - 4); // "TEXCOORD" ends with the chunk, its terminator cut off
    EXPECT_FALSE(ReadSignature(unterminated, &elements));
    EXPECT_FALSE(ReadSignature(std::vector<uint8_t>(4, 0), &elements));
}
