#include "dxbcasm/DxbcContainer.h"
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

// The translator checks the container's checksum itself: it accepts ours at every length of the
// last block's tail (a leading chunk of 0 to 60 bytes moves it through all sixteen), and refuses the
// container once a byte it covers has changed.
TEST(DxbcVkd3d, TranslatorAgreesWithTheChecksumAtEveryTailLength)
{
#ifndef ENGINE_TEST_HAVE_VKD3D_SHADER
    GTEST_SKIP() << "vkd3d-shader (libvkd3d-dev) is not installed";
#else
    const std::vector<uint8_t> blob = MakeTestShader(TestShader::TexturedPixel);
    ParsedContainer parsed;
    ASSERT_TRUE(ReadContainer(blob.data(), blob.size(), &parsed));
    for (uint32_t lead = 0; lead < 64; lead += 4)
    {
        std::vector<Chunk> chunks = {{FourCC('L', 'E', 'A', 'D'), std::vector<uint8_t>(lead, 0xA5)}};
        chunks.insert(chunks.end(), parsed.chunks.begin(), parsed.chunks.end());
        std::vector<uint8_t> container = WriteContainer(chunks);
        std::string messages;
        EXPECT_TRUE(TranslatesToSpirV(container, &messages)) << "lead " << lead << ": " << messages;
        container[container.size() - 8] ^= 0x40;
        EXPECT_FALSE(TranslatesToSpirV(container, &messages)) << "lead " << lead;
    }
#endif
}
