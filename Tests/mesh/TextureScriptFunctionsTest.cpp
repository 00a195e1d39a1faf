// The textures and photos category from scripts: a texture's mipmapping and its filtering switch
// (only the filtering bit of the sampler word changes), the fixed pixel and collision answers, and
// the photo functions that do nothing.

#include <string>

#include "MeshScriptTestSupport.h"
#include "render/states/SamplerStateBlock.h"

namespace
{
using TextureScriptFunctionsTest = meshtest::MeshScriptTest;

TEST_F(TextureScriptFunctionsTest, MipmappingIsMoreThanOneMipLevel)
{
    QXTexture* one = CacheTexture("one.d3dtx", "one.tga").GetObject();
    QXTexture* many = CacheTexture("many.d3dtx", "many.tga").GetObject();
    ASSERT_NE(one, nullptr);
    ASSERT_NE(many, nullptr);
    one->mNumMipLevels = 1;
    many->mNumMipLevels = 9;
    EXPECT_EQ(Run("return tostring(TextureGetMipMapping('one'))"), "false");
    EXPECT_EQ(Run("return tostring(TextureGetMipMapping('many.d3dtx'))"), "true");
    EXPECT_EQ(Run("return tostring(TextureGetMipMapping('missing'))"), "nil");
    EXPECT_EQ(Run("return tostring(TextureGetMipMapping(nil))"), "nil");
    EXPECT_EQ(mScriptErrors, 0);
}

TEST_F(TextureScriptFunctionsTest, FilteringChangesOnlyTheFilteringBitOfTheSamplerWord)
{
    QXTexture* texture = CacheTexture("stone.d3dtx", "stone.tga").GetObject();
    ASSERT_NE(texture, nullptr);
    struct Case
    {
        uint32_t before;
        const char* argument;
        uint32_t after;
    };
    const Case cases[] = {
        {0x111, "false", 0x011}, {0x011, "true", 0x111},    {0x3F3F, "false", 0x3E3F}, {0x3E3F, "true", 0x3F3F},
        {0x111, "nil", 0x011},   {0x011, "1", 0x111}, // Lua truth: any value but nil and false
        {0x000, "true", 0x100},  {0x2E22, "false", 0x2E22},
    };
    for (const Case& c : cases)
    {
        texture->mSamplerState.mData = c.before;
        Run(std::string("TextureSetFiltering('stone', ") + c.argument + ")");
        EXPECT_EQ(texture->mSamplerState.mData, c.after) << std::hex << c.before << " " << c.argument;
    }
    // Without the texture nothing is written anywhere.
    texture->mSamplerState.mData = 0x111;
    Run("TextureSetFiltering('missing', false)");
    EXPECT_EQ(texture->mSamplerState.mData, 0x111u);
}

TEST_F(TextureScriptFunctionsTest, PixelCollisionAndPhotoFunctionsAnswerFixedValues)
{
    CacheTexture("stone.d3dtx", "stone.tga");
    struct Case
    {
        const char* chunk;
        const char* result;
    };
    const Case cases[] = {
        {"local c = TextureGetPixel('stone', 3, 4) return c.r .. ',' .. c.g .. ',' .. c.b .. ',' .. c.a", "0,0,0,1"},
        {"local c = TextureGetPixel('missing', -1, 0/0) return c.r .. ',' .. c.g .. ',' .. c.b .. ',' .. c.a",
         "0,0,0,1"},
        {"return TextureTestCollision('stone', {x=0,y=0}, {x=1,y=1}, 'stone', {x=0,y=0}, {x=1,y=1})", "0"},
        {"return TextureTestCollision2('stone', 'stone', {x=2,y=3}, 5)", "0"},
        {"return tostring(Photo_IsSlotUsed(1))", "false"},
        {"return tostring(Photo_IsPhotoReady(1))", "false"},
        {"return tostring(Photo_GetPhotoTexture(1))", "nil"},
        {"return select('#', Photo_CapturePhoto(1))", "0"},
        {"return select('#', Photo_SavePhotos())", "0"},
        {"return select('#', Photo_LoadPhotos())", "0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Run(c.chunk), c.result) << c.chunk;
    EXPECT_EQ(mScriptErrors, 0);
}

TEST_F(TextureScriptFunctionsTest, ArgumentsOfTheWrongKindAreRefusedWithAScriptError)
{
    QXTexture* texture = CacheTexture("stone.d3dtx", "stone.tga").GetObject();
    ASSERT_NE(texture, nullptr);
    texture->mSamplerState.mData = 0x111;
    EXPECT_EQ(Run("return tostring(TextureGetMipMapping({}))"), "nil");
    Run("TextureSetFiltering(true, false)");
    EXPECT_EQ(mScriptErrors, 2);
    EXPECT_EQ(texture->mSamplerState.mData, 0x111u);
    // The pixel is the same whatever the arguments.
    EXPECT_EQ(Run("local c = TextureGetPixel({}, 'x') return c.r .. ',' .. c.a"), "0,1");
}

} // namespace
