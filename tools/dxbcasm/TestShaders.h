#pragma once

// Tiny named shaders as complete DXBC containers, for tests of the render device and for sample
// data: the smallest programs that exercise each kind of binding a shader can ask for.

#include "DxbcTokens.h"

#include <cstdint>
#include <vector>

namespace dxbcasm
{

enum class TestShader
{
    PassThroughVertex,   // vs_4_0: POSITION0 (float4) and TEXCOORD0 (float2) copied to SV_Position, TEXCOORD0
    ConstantColourPixel, // ps_4_0: SV_Target0 = (1, 0, 0, 1)
    TexturedPixel,       // ps_4_0: SV_Target0 = texture t0 sampled with s0 at TEXCOORD0
    ConstantBufferPixel, // ps_5_0: SV_Target0 = cb0[0]
    ThreadGroupCompute,  // cs_5_0: 64 x 1 x 1 threads that do nothing
    EmptyInputVertex,    // vs_4_0: no inputs; SV_Position = (0, 0, 0, 1), TEXCOORD0 = (0, 0)
};

struct TestShaderInfo
{
    TestShader shader;
    const char* name;
    Stage stage;
};

// Every named shader, in the order of the enumeration.
extern const TestShaderInfo kTestShaders[6];

std::vector<uint8_t> MakeTestShader(TestShader shader);

} // namespace dxbcasm
