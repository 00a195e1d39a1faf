#include "dxbcasm/TestShaders.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#ifdef ENGINE_TEST_HAVE_VKD3D_SHADER
#include <vkd3d_shader.h>
#endif

using namespace dxbcasm;

namespace
{

#ifdef ENGINE_TEST_HAVE_VKD3D_SHADER
// Translates a container to SPIR-V with vkd3d; true when it is accepted and yields a SPIR-V module.
bool TranslatesToSpirV(const std::vector<uint8_t>& blob, std::string* messagesOut)
{
    vkd3d_shader_compile_info info = {};
    info.type = VKD3D_SHADER_STRUCTURE_TYPE_COMPILE_INFO;
    info.source.code = blob.data();
    info.source.size = blob.size();
    info.source_type = VKD3D_SHADER_SOURCE_DXBC_TPF;
    info.target_type = VKD3D_SHADER_TARGET_SPIRV_BINARY;
    info.log_level = VKD3D_SHADER_LOG_WARNING;
    vkd3d_shader_code spirv = {};
    char* messages = nullptr;
    const int result = vkd3d_shader_compile(&info, &spirv, &messages);
    if (messages)
        *messagesOut = messages;
    vkd3d_shader_free_messages(messages);
    uint32_t magic = 0;
    if (result == 0 && spirv.size >= 4)
        std::memcpy(&magic, spirv.code, 4);
    if (result == 0)
        vkd3d_shader_free_shader_code(&spirv);
    return result == 0 && magic == 0x07230203u;
}
#endif

} // namespace

// A real translator accepts each named blob: the containers, signatures and token streams are
// well formed, not merely self-consistent.
TEST(DxbcVkd3d, EachNamedBlobTranslatesToSpirV)
{
#ifndef ENGINE_TEST_HAVE_VKD3D_SHADER
    GTEST_SKIP() << "vkd3d-shader (libvkd3d-dev) is not installed";
#else
    for (const TestShaderInfo& info : kTestShaders)
    {
        std::string messages;
        EXPECT_TRUE(TranslatesToSpirV(MakeTestShader(info.shader), &messages)) << info.name << ": " << messages;
    }
#endif
}
