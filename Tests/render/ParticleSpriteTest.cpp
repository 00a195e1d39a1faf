// A new sprite sheet's values, and its set-object-name operation.

#include <gtest/gtest.h>

#include "core/text/String.h"
#include "meta/MetaClassDescription.h"
#include "render/ParticleSprite.h"

namespace
{
TEST(ParticleSpriteTest, ANewSheetIsOneCellOfSizeOneAlphaBlendedWithoutTextureOrAnimations)
{
    const ParticleSprite sprite;
    EXPECT_TRUE(sprite.mName.empty());
    EXPECT_TRUE(sprite.mhTexture[0].IsNull());
    EXPECT_EQ(sprite.mTextureX, 1);
    EXPECT_EQ(sprite.mTextureY, 1);
    EXPECT_EQ(sprite.mSpriteSize.x, 1.0f);
    EXPECT_EQ(sprite.mSpriteSize.y, 1.0f);
    EXPECT_EQ(sprite.mBlendMode.mVal, 1);
    EXPECT_EQ(sprite.mAnimations.GetSize(), 0);
}

TEST(ParticleSpriteTest, SetObjectNameTakesTheTextAndAnswersOne)
{
    ParticleSprite sprite;
    String name("smoke.sprite");
    EXPECT_EQ(ParticleSprite::MetaOperation_SetObjectName(&sprite, nullptr, nullptr, &name), eMetaOp_Succeed);
    EXPECT_EQ(sprite.mName, name);
    String other("fire.sprite");
    EXPECT_EQ(ParticleSprite::MetaOperation_SetObjectName(&sprite, nullptr, nullptr, &other), eMetaOp_Succeed);
    EXPECT_EQ(sprite.mName, other);
    // Nothing to name, or no text: refused, the name kept.
    EXPECT_EQ(ParticleSprite::MetaOperation_SetObjectName(nullptr, nullptr, nullptr, &name), eMetaOp_Fail);
    EXPECT_EQ(ParticleSprite::MetaOperation_SetObjectName(&sprite, nullptr, nullptr, nullptr), eMetaOp_Fail);
    EXPECT_EQ(sprite.mName, other);
}
} // namespace
