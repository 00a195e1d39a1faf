#include "TestShaders.h"

#include "DxbcContainer.h"
#include "DxbcSignature.h"

namespace dxbcasm
{

const TestShaderInfo kTestShaders[6] = {
    {TestShader::PassThroughVertex, "PassThroughVertex", Stage::Vertex},
    {TestShader::ConstantColourPixel, "ConstantColourPixel", Stage::Pixel},
    {TestShader::TexturedPixel, "TexturedPixel", Stage::Pixel},
    {TestShader::ConstantBufferPixel, "ConstantBufferPixel", Stage::Pixel},
    {TestShader::ThreadGroupCompute, "ThreadGroupCompute", Stage::Compute},
    {TestShader::EmptyInputVertex, "EmptyInputVertex", Stage::Vertex},
};

namespace
{

// What a pixel shader receives from the pass-through vertex shader.
const std::vector<SignatureElement> kPixelInputs = {
    {"SV_Position", 0, kSystemValuePosition, kComponentFloat32, 0, kMaskXYZW, 0},
    {"TEXCOORD", 0, kSystemValueNone, kComponentFloat32, 1, kMaskXY, 0},
};
const std::vector<SignatureElement> kTargetOutput = {
    {"SV_Target", 0, kSystemValueNone, kComponentFloat32, 0, kMaskXYZW, 0},
};

std::vector<uint8_t> Assemble(const std::vector<SignatureElement>& inputs, const std::vector<SignatureElement>& outputs,
                              const TokenStream& program)
{
    return WriteContainer({{kInputSignature, WriteSignature(inputs)},
                           {kOutputSignature, WriteSignature(outputs)},
                           {program.ChunkCode(), program.Bytes()}});
}

std::vector<uint8_t> PassThroughVertex()
{
    TokenStream p(Stage::Vertex, 4, 0);
    p.Emit(kOpDclInput, 0, {MaskedRegister(kRegInput, kMaskXYZW, {0})});
    p.Emit(kOpDclInput, 0, {MaskedRegister(kRegInput, kMaskXY, {1})});
    p.Emit(kOpDclOutputSiv, 0, {MaskedRegister(kRegOutput, kMaskXYZW, {0})}, {kSystemValueTokenPosition});
    p.Emit(kOpDclOutput, 0, {MaskedRegister(kRegOutput, kMaskXY, {1})});
    p.Emit(kOpMov, 0, {MaskedRegister(kRegOutput, kMaskXYZW, {0}), SwizzledRegister(kRegInput, kSwizzleXYZW, {0})});
    p.Emit(kOpMov, 0, {MaskedRegister(kRegOutput, kMaskXY, {1}), SwizzledRegister(kRegInput, kSwizzleXYXX, {1})});
    p.Emit(kOpRet, 0, {});
    return Assemble({{"POSITION", 0, kSystemValueNone, kComponentFloat32, 0, kMaskXYZW, kMaskXYZW},
                     {"TEXCOORD", 0, kSystemValueNone, kComponentFloat32, 1, kMaskXY, kMaskXY}},
                    {{"SV_Position", 0, kSystemValuePosition, kComponentFloat32, 0, kMaskXYZW, 0},
                     {"TEXCOORD", 0, kSystemValueNone, kComponentFloat32, 1, kMaskXY, 0}},
                    p);
}

// Reads no input, so every input layout matches it; feeds what the pixel shaders here read.
std::vector<uint8_t> EmptyInputVertex()
{
    TokenStream p(Stage::Vertex, 4, 0);
    p.Emit(kOpDclOutputSiv, 0, {MaskedRegister(kRegOutput, kMaskXYZW, {0})}, {kSystemValueTokenPosition});
    p.Emit(kOpDclOutput, 0, {MaskedRegister(kRegOutput, kMaskXY, {1})});
    p.Emit(kOpMov, 0, {MaskedRegister(kRegOutput, kMaskXYZW, {0}), Immediate4(0.0f, 0.0f, 0.0f, 1.0f)});
    p.Emit(kOpMov, 0, {MaskedRegister(kRegOutput, kMaskXY, {1}), Immediate4(0.0f, 0.0f, 0.0f, 0.0f)});
    p.Emit(kOpRet, 0, {});
    return Assemble({},
                    {{"SV_Position", 0, kSystemValuePosition, kComponentFloat32, 0, kMaskXYZW, 0},
                     {"TEXCOORD", 0, kSystemValueNone, kComponentFloat32, 1, kMaskXY, 0}},
                    p);
}

std::vector<uint8_t> ConstantColourPixel()
{
    TokenStream p(Stage::Pixel, 4, 0);
    p.Emit(kOpDclOutput, 0, {MaskedRegister(kRegOutput, kMaskXYZW, {0})});
    p.Emit(kOpMov, 0, {MaskedRegister(kRegOutput, kMaskXYZW, {0}), Immediate4(1.0f, 0.0f, 0.0f, 1.0f)});
    p.Emit(kOpRet, 0, {});
    return Assemble(kPixelInputs, kTargetOutput, p);
}

std::vector<uint8_t> TexturedPixel()
{
    TokenStream p(Stage::Pixel, 4, 0);
    p.Emit(kOpDclSampler, 0, {PlainRegister(kRegSampler, 0)});
    p.Emit(kOpDclResource, kResourceTexture2D, {PlainRegister(kRegResource, 0)}, {kReturnTypeFloat4});
    p.Emit(kOpDclInputPs, kInterpolationLinear, {MaskedRegister(kRegInput, kMaskXY, {1})});
    p.Emit(kOpDclOutput, 0, {MaskedRegister(kRegOutput, kMaskXYZW, {0})});
    p.Emit(kOpSample, 0,
           {MaskedRegister(kRegOutput, kMaskXYZW, {0}), SwizzledRegister(kRegInput, kSwizzleXYXX, {1}),
            SwizzledRegister(kRegResource, kSwizzleXYZW, {0}), PlainRegister(kRegSampler, 0)});
    p.Emit(kOpRet, 0, {});
    std::vector<SignatureElement> inputs = kPixelInputs;
    inputs[1].readWriteMask = kMaskXY;
    return Assemble(inputs, kTargetOutput, p);
}

std::vector<uint8_t> ConstantBufferPixel()
{
    TokenStream p(Stage::Pixel, 5, 0);
    // cb0 of one 16-byte constant, indexed only by immediates.
    p.Emit(kOpDclConstantBuffer, 0, {SwizzledRegister(kRegConstantBuffer, kSwizzleXYZW, {0, 1})});
    p.Emit(kOpDclOutput, 0, {MaskedRegister(kRegOutput, kMaskXYZW, {0})});
    p.Emit(kOpMov, 0,
           {MaskedRegister(kRegOutput, kMaskXYZW, {0}), SwizzledRegister(kRegConstantBuffer, kSwizzleXYZW, {0, 0})});
    p.Emit(kOpRet, 0, {});
    return Assemble(kPixelInputs, kTargetOutput, p);
}

std::vector<uint8_t> ThreadGroupCompute()
{
    TokenStream p(Stage::Compute, 5, 0);
    p.Emit(kOpDclThreadGroup, 0, {}, {64, 1, 1});
    p.Emit(kOpRet, 0, {});
    return Assemble({}, {}, p);
}

} // namespace

std::vector<uint8_t> MakeTestShader(TestShader shader)
{
    switch (shader)
    {
    case TestShader::PassThroughVertex: return PassThroughVertex();
    case TestShader::ConstantColourPixel: return ConstantColourPixel();
    case TestShader::TexturedPixel: return TexturedPixel();
    case TestShader::ConstantBufferPixel: return ConstantBufferPixel();
    case TestShader::ThreadGroupCompute: return ThreadGroupCompute();
    case TestShader::EmptyInputVertex: return EmptyInputVertex();
    }
    return {};
}

} // namespace dxbcasm
