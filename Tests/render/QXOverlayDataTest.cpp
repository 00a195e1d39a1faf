// A new overlay's values and those of its object records, and its set-object-name operation.

#include <gtest/gtest.h>

#include "core/text/String.h"
#include "meta/MetaClassDescription.h"
#include "render/QXOverlayData.h"

namespace
{
TEST(QXOverlayDataTest, ANewOverlayHasNoObjectsNoHandlesAndAHalfSecondFade)
{
    const QXOverlayData overlay;
    EXPECT_TRUE(overlay.mName.empty());
    EXPECT_EQ(overlay.mSpriteObjects.GetSize(), 0);
    EXPECT_EQ(overlay.mTextObjects.GetSize(), 0);
    EXPECT_TRUE(overlay.mParams.mhBackgroundTexture.IsNull());
    EXPECT_TRUE(overlay.mParams.mhChore.IsNull());
    EXPECT_EQ(overlay.mParams.mMinDisplayTime, 0.0f);
    EXPECT_EQ(overlay.mParams.mFadeTime, 0.5f);

    const QXOverlayObjectData_Sprite sprite;
    EXPECT_TRUE(sprite.mName.IsEmpty());
    EXPECT_TRUE(sprite.mParams.mhSprite.IsNull());
    EXPECT_EQ(sprite.mParams.mSize.x, 1.0f);
    EXPECT_EQ(sprite.mParams.mSize.y, 1.0f);
    EXPECT_EQ(sprite.mParams.mInitialPosition.x, 0.0f);
    EXPECT_EQ(sprite.mParams.mAnimationSpeed, 1.0f);
    EXPECT_FALSE(sprite.mParams.mFlags.Test(QXOverlaySpriteParams::eOverlaySprite_AnimationLoop));

    const QXOverlayObjectData_Text text;
    EXPECT_TRUE(text.mParams.mhFont.IsNull());
    EXPECT_TRUE(text.mParams.mhDlg.IsNull());
    EXPECT_TRUE(text.mParams.mText.empty());
    EXPECT_TRUE(text.mParams.mDlgNodeName.IsEmpty());
}

TEST(QXOverlayDataTest, SetObjectNameTakesTheTextAndAnswersOne)
{
    QXOverlayData overlay;
    String name("saving.overlay");
    EXPECT_EQ(QXOverlayData::MetaOperation_SetObjectName(&overlay, nullptr, nullptr, &name), eMetaOp_Succeed);
    EXPECT_EQ(overlay.mName, name);
    EXPECT_EQ(QXOverlayData::MetaOperation_SetObjectName(nullptr, nullptr, nullptr, &name), eMetaOp_Fail);
    EXPECT_EQ(QXOverlayData::MetaOperation_SetObjectName(&overlay, nullptr, nullptr, nullptr), eMetaOp_Fail);
    EXPECT_EQ(overlay.mName, name);
}
} // namespace
