// The overlay and sprite-sheet resources as the engine describes and stores them: the blend mode's
// exact text forms and its refused stored values, the records' defaults, the stored form read
// back member for member, the resource extensions and the sheet's animation look-up.

#include <gtest/gtest.h>

#include <cstring>

#include "address/ResourceAddress.h"
#include "core/text/String.h"
#include "meta/MetaClassDescription.h"
#include "meta/MetaOperations.h"
#include "render/BlendMode.h"
#include "render/Font.h"
#include "render/ParticleSprite.h"
#include "render/QXOverlayData.h"
#include "render/QXTexture.h"
#include "support/MetaStreamTestSupport.h"

namespace
{
TEST(OverlayDataTest, BlendModeTextMatchesNamesExactly)
{
    struct Case
    {
        const char* text;
        bool found;
        int32_t value;
    };
    const Case cases[] = {
        {"Alpha Add", true, 8}, {"Alpha Test", true, 3},
        {"Default", true, -1},  {"Multiply Inverse Alpha Test", true, 14},
        {"alpha", false, 0},    {"Alpha ", false, 0},
        {"Alph", false, 0},     {"", false, 0},
    };
    MetaClassDescription* d = GetMetaClassDescription<BlendMode>();
    ASSERT_NE(d, nullptr);
    MetaOperation fromString = d->GetOperation(eMetaOpId_FromString);
    ASSERT_NE(fromString, nullptr);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        BlendMode mode;
        mode.mVal = 0;
        EXPECT_EQ(BlendModeFromText(c.text, mode), c.found);
        EXPECT_EQ(mode.mVal, c.value);
        BlendMode byMeta;
        String text(c.text);
        EXPECT_EQ(fromString(&byMeta, d, nullptr, &text) == eMetaOp_Succeed, c.found);
        EXPECT_EQ(byMeta.mVal, c.value);
    }
}

TEST(OverlayDataTest, BlendModeToTextHasNoFormOutsideTheTable)
{
    MetaClassDescription* d = GetMetaClassDescription<BlendMode>();
    MetaOperation toString = d->GetOperation(eMetaOpId_ToString);
    ASSERT_NE(toString, nullptr);
    BlendMode mode;
    mode.mVal = 8;
    String text;
    EXPECT_EQ(toString(&mode, d, nullptr, &text), eMetaOp_Succeed);
    EXPECT_EQ(text, String("Alpha Add"));
    EXPECT_STREQ(BlendModeToText(mode), "Alpha Add");
    for (int32_t outside : {15, -2, 1000})
    {
        SCOPED_TRACE(outside);
        mode.mVal = outside;
        String unchanged("kept");
        EXPECT_NE(toString(&mode, d, nullptr, &unchanged), eMetaOp_Succeed);
        EXPECT_EQ(unchanged, String("kept"));
        EXPECT_EQ(BlendModeToText(mode), nullptr);
    }
}

// The stored value is the bare int32; a value that is no mode does not read.
TEST(OverlayDataTest, StoredBlendModesOutsideTheTableAreRefused)
{
    StartSerialisation();
    for (int32_t stored : {-1, 0, 14, 15, -2, 0x7FFFFFFF})
    {
        SCOPED_TRACE(stored);
        BlendMode written;
        written.mVal = 6;
        int32_t result = 0;
        Bytes stream = WriteObject(written, &result);
        ASSERT_EQ(result, eMetaOp_Succeed);
        Bytes section = DefaultSection(stream);
        ASSERT_GE(section.size(), 4u);
        ASSERT_EQ(ReadU32(section, section.size() - 4), 6u);
        std::memcpy(section.data() + section.size() - 4, &stored, 4);
        BlendMode read;
        read.mVal = 3;
        const bool valid = BlendMode::IsValid(stored);
        EXPECT_EQ(ReadObject(MakeStream(section), read) == eMetaOp_Succeed, valid);
        EXPECT_EQ(read.mVal, valid ? stored : 3);
    }
}

TEST(OverlayDataTest, ANewSheetIsOneCellAlphaBlendedWithoutAnimations)
{
    const ParticleSprite sprite;
    EXPECT_EQ(sprite.mTextureX, 1);
    EXPECT_EQ(sprite.mTextureY, 1);
    EXPECT_EQ(sprite.mSpriteSize.x, 1.0f);
    EXPECT_EQ(sprite.mSpriteSize.y, 1.0f);
    EXPECT_EQ(sprite.mBlendMode.mVal, 1);
    EXPECT_EQ(sprite.mAnimations.GetSize(), 0);
    EXPECT_TRUE(sprite.mhTexture[0].IsNull());
}

TEST(OverlayDataTest, FindAnimationAnswersTheFirstOfTheNameOrMinusOne)
{
    ParticleSprite sprite;
    sprite.mAnimations.Push({Symbol("spin"), 0, 4});
    sprite.mAnimations.Push({Symbol("blink"), 4, 2});
    sprite.mAnimations.Push({Symbol("spin"), 6, 1});
    EXPECT_EQ(sprite.FindAnimation(Symbol("spin")), 0);
    EXPECT_EQ(sprite.FindAnimation(Symbol("blink")), 1);
    EXPECT_EQ(sprite.FindAnimation(Symbol("gone")), -1);
    EXPECT_EQ(ParticleSprite().FindAnimation(Symbol("spin")), -1);
}

TEST(OverlayDataTest, ResourcesAreFoundByTheirExtensions)
{
    EXPECT_EQ(FindMetaClassDescriptionByExtension("overlay"), GetMetaClassDescription<QXOverlayData>());
    EXPECT_EQ(FindMetaClassDescriptionByExtension("sprite"), GetMetaClassDescription<ParticleSprite>());
    for (const char* handle : {"Handle<QXOverlayData>", "Handle<ParticleSprite>", "Handle<BlendMode>"})
    {
        SCOPED_TRACE(handle);
        MetaClassDescription* d = FindMetaClassDescription(Symbol(handle));
        ASSERT_NE(d, nullptr);
        EXPECT_NE(d->GetOperation(eMetaOpId_CreateAnimMixer), nullptr);
    }
}

template <class T>
void SetName(Handle<T>& handle, const char* name)
{
    handle.SetObject(ResourceAddress(Symbol(name)), GetMetaClassDescription<T>());
}

QXOverlayData TwoObjectOverlay()
{
    QXOverlayData overlay;
    overlay.mName = "saving.overlay";
    QXOverlayObjectData_Sprite* sprite = overlay.mSpriteObjects.AddDefault();
    sprite->mName = Symbol("Spinner");
    SetName(sprite->mParams.mhSprite, "spinner.sprite");
    sprite->mParams.mInitialPosition = Vector2(0.9f, 0.85f);
    sprite->mParams.mSize = Vector2(0.5f, 0.25f);
    sprite->mParams.mAnimation = Symbol("spin");
    sprite->mParams.mAnimationSpeed = 12.0f;
    sprite->mParams.mFlags.Set(QXOverlaySpriteParams::eOverlaySprite_AnimationLoop);
    QXOverlayObjectData_Text* text = overlay.mTextObjects.AddDefault();
    text->mName = Symbol("Caption");
    SetName(text->mParams.mhFont, "default.font");
    text->mParams.mText = "Saving...";
    text->mParams.mDlgNodeName = Symbol("saving_line");
    text->mParams.mInitialPosition = Vector2(0.1f, 0.9f);
    SetName(overlay.mParams.mhBackgroundTexture, "black.d3dtx");
    overlay.mParams.mMinDisplayTime = 2.5f;
    overlay.mParams.mFadeTime = 0.25f;
    return overlay;
}

TEST(OverlayDataTest, AnOverlayReadsBackAsWritten)
{
    StartSerialisation();
    QXOverlayData written = TwoObjectOverlay();
    int32_t result = 0;
    const Bytes stream = WriteObject(written, &result);
    ASSERT_EQ(result, eMetaOp_Succeed);
    QXOverlayData read;
    ASSERT_EQ(ReadObject(stream, read), eMetaOp_Succeed);
    EXPECT_EQ(read.mName, written.mName);
    ASSERT_EQ(read.mSpriteObjects.GetSize(), 1);
    ASSERT_EQ(read.mTextObjects.GetSize(), 1);
    const QXOverlaySpriteParams& sprite = read.mSpriteObjects[0].mParams;
    EXPECT_EQ(read.mSpriteObjects[0].mName, Symbol("Spinner"));
    EXPECT_EQ(sprite.mhSprite.GetObjectName(), Symbol("spinner.sprite"));
    EXPECT_EQ(sprite.mInitialPosition.x, 0.9f);
    EXPECT_EQ(sprite.mSize.y, 0.25f);
    EXPECT_EQ(sprite.mAnimation, Symbol("spin"));
    EXPECT_EQ(sprite.mAnimationSpeed, 12.0f);
    EXPECT_TRUE(sprite.mFlags.Test(QXOverlaySpriteParams::eOverlaySprite_AnimationLoop));
    const QXOverlayTextParams& text = read.mTextObjects[0].mParams;
    EXPECT_EQ(read.mTextObjects[0].mName, Symbol("Caption"));
    EXPECT_EQ(text.mhFont.GetObjectName(), Symbol("default.font"));
    EXPECT_EQ(text.mText, String("Saving..."));
    EXPECT_EQ(text.mDlgNodeName, Symbol("saving_line"));
    EXPECT_EQ(text.mInitialPosition.y, 0.9f);
    EXPECT_EQ(read.mParams.mhBackgroundTexture.GetObjectName(), Symbol("black.d3dtx"));
    EXPECT_TRUE(read.mParams.mhChore.IsNull());
    EXPECT_EQ(read.mParams.mMinDisplayTime, 2.5f);
    EXPECT_EQ(read.mParams.mFadeTime, 0.25f);
}

TEST(OverlayDataTest, ASheetReadsBackAsWritten)
{
    StartSerialisation();
    ParticleSprite written;
    written.mName = "spinner.sprite";
    SetName(written.mhTexture[0], "spinner.d3dtx");
    written.mTextureX = 4;
    written.mTextureY = 2;
    written.mSpriteSize = Vector2(0.125f, 0.25f);
    written.mBlendMode.mVal = 8;
    written.mAnimations.Push({Symbol("spin"), 1, 6});
    int32_t result = 0;
    const Bytes stream = WriteObject(written, &result);
    ASSERT_EQ(result, eMetaOp_Succeed);
    ParticleSprite read;
    ASSERT_EQ(ReadObject(stream, read), eMetaOp_Succeed);
    EXPECT_EQ(read.mName, written.mName);
    EXPECT_EQ(read.mhTexture[0].GetObjectName(), Symbol("spinner.d3dtx"));
    EXPECT_EQ(read.mTextureX, 4);
    EXPECT_EQ(read.mTextureY, 2);
    EXPECT_EQ(read.mSpriteSize.x, 0.125f);
    EXPECT_EQ(read.mBlendMode.mVal, 8);
    ASSERT_EQ(read.mAnimations.GetSize(), 1);
    EXPECT_EQ(read.mAnimations[0].mName, Symbol("spin"));
    EXPECT_EQ(read.mAnimations[0].mStartFrame, 1);
    EXPECT_EQ(read.mAnimations[0].mFrameCount, 6);
}

// An animation count claiming more than the stream holds reads as a failure, not as a huge array.
TEST(OverlayDataTest, ASheetWhoseAnimationCountOutrunsTheBytesIsRefused)
{
    StartSerialisation();
    // The count is the one word that reads 1 in a sheet of one animation and 2 in one of two.
    ParticleSprite one;
    one.mAnimations.Push({Symbol("spin"), 1, 6});
    ParticleSprite two = one;
    two.mAnimations.Push({Symbol("spin"), 1, 6});
    Bytes section = DefaultSection(WriteObject(one));
    const Bytes longer = DefaultSection(WriteObject(two));
    size_t countAt = section.size();
    for (size_t at = 0; at + 4 <= section.size(); ++at)
    {
        if (ReadU32(section, at) == 1u && ReadU32(longer, at) == 2u)
        {
            countAt = at;
            break;
        }
    }
    ASSERT_LT(countAt, section.size());
    const uint32_t huge = 0x10000000;
    std::memcpy(section.data() + countAt, &huge, 4);
    ParticleSprite read;
    EXPECT_NE(ReadObject(MakeStream(section), read), eMetaOp_Succeed);
    EXPECT_LT(read.mAnimations.GetSize(), 0x10000);
}
} // namespace
