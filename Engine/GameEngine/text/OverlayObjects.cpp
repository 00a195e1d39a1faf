#include "text/OverlayObjects.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "animation/AnimatedValueInterface.h"
#include "animation/AnimationValueInterfaceBase.h"
#include "render/Font.h"
#include "render/QXTexture.h"
#include "render/frame/DebugDraw.h"
#include "render/states/RenderStateBlock.h"
#include "text/DlgNodeTextLookup.h"

namespace
{
constexpr float kDegreesToRadians = 0.017453292f;

DebugDrawParams BackBufferParams(const OverlayObjectDrawParams& object)
{
    DebugDrawParams params;
    params.mTargetWidth = object.mTargetWidth;
    params.mTargetHeight = object.mTargetHeight;
    return params;
}

template <class T>
bool Sample(AnimationValueInterfaceBase* value, float time, ComputedValue<T>& output)
{
    if (value == nullptr)
        return false;
    const float full = 1.0f;
    value->ComputeValue(&output, nullptr, time, &full);
    return true;
}

void BlendFloat(AnimationValueInterfaceBase* value, float time, float& field)
{
    ComputedValue<float> out;
    if (Sample(value, time, out))
        field = field + (out.mValue - field) * out.mContribution + out.mAdditiveValue;
}
} // namespace

void SetOverlayRenderState(QXRenderStateBlock& state)
{
    QXRenderStateBlock::SetField(state, eRSField_CullMode, 0);
    QXRenderStateBlock::SetField(state, eRSField_DepthTest, 0);
    QXRenderStateBlock::SetField(state, eRSField_DepthWrite, 0);
    QXRenderStateBlock::SetField(state, eRSField_DepthFunc, 3);
}

const Symbol* GetOverlayKeyName(int32_t index)
{
    static const Symbol kKeys[eOverlayKey_Count] = {
        Symbol("Overlay - Position"), Symbol("Overlay - ScaleX"),   Symbol("Overlay - ScaleY"),
        Symbol("Overlay - Scale"),    Symbol("Overlay - Rotation"), Symbol("Overlay - Color"),
        Symbol("Overlay - Alpha"),    Symbol("Overlay - Visible"),
    };
    return index >= 0 && index < eOverlayKey_Count ? &kKeys[index] : nullptr;
}

QXOverlayObject::QXOverlayObject(Kind kind, Symbol name, const Vector2& initialPosition)
    : mKind(kind), mName(name), mPosition(initialPosition.x, initialPosition.y, 0.0f)
{
}

bool QXOverlayObject::HasValues() const
{
    for (const AnimationValueInterfaceBase* value : mpValues)
    {
        if (value != nullptr)
            return true;
    }
    return false;
}

bool QXOverlayObject::SampleValues(float choreTime)
{
    ComputedValue<bool> visible;
    if (Sample(mpValues[eOverlayKey_Visible], choreTime, visible) && visible.mContribution >= 0.5f)
        mbVisible = visible.mValue;
    if (!mbVisible)
        return false;
    ComputedValue<Vector3> position;
    if (Sample(mpValues[eOverlayKey_Position], choreTime, position))
    {
        mPosition.x =
            mPosition.x + (position.mValue.x - mPosition.x) * position.mContribution + position.mAdditiveValue.x;
        mPosition.y =
            mPosition.y + (position.mValue.y - mPosition.y) * position.mContribution + position.mAdditiveValue.y;
        mPosition.z =
            mPosition.z + (position.mValue.z - mPosition.z) * position.mContribution + position.mAdditiveValue.z;
    }
    BlendFloat(mpValues[eOverlayKey_ScaleX], choreTime, mScaleX);
    BlendFloat(mpValues[eOverlayKey_ScaleY], choreTime, mScaleY);
    BlendFloat(mpValues[eOverlayKey_Scale], choreTime, mScale);
    BlendFloat(mpValues[eOverlayKey_Rotation], choreTime, mRotation);
    BlendFloat(mpValues[eOverlayKey_Alpha], choreTime, mAlpha);
    ComputedValue<Color> color;
    if (Sample(mpValues[eOverlayKey_Color], choreTime, color))
    {
        const float w = color.mContribution;
        mColor = Color(mColor.r + (color.mValue.r - mColor.r) * w, mColor.g + (color.mValue.g - mColor.g) * w,
                       mColor.b + (color.mValue.b - mColor.b) * w, mColor.a + (color.mValue.a - mColor.a) * w);
    }
    return true;
}

OverlayObjectDrawParams QXOverlayObject::MakeDrawParams(float time) const
{
    OverlayObjectDrawParams params;
    params.mTime = time;
    params.mPosition = Vector2(mPosition.x, mPosition.y);
    params.mSize = Vector2(mScale * mScaleX, mScale * mScaleY);
    params.mColor = mColor;
    params.mAlpha = mColor.a * mAlpha;
    params.mRotation = mRotation * kDegreesToRadians;
    return params;
}

// ---- background ---------------------------------------------------------------------------------

QXOverlayObject_Background::QXOverlayObject_Background(const Handle<QXTexture>& texture)
    : QXOverlayObject(eKind_Background, Symbol("Background"), Vector2(0.0f, 0.0f)), mhTexture(texture)
{
}

void QXOverlayObject_Background::Bind()
{
    mTextureLock = mhTexture;
    mpTexture = mhTexture.GetObject();
}

void QXOverlayObject_Background::Unbind()
{
    mpTexture = nullptr;
    mTextureLock.Clear();
}

// The picture keeps its shape, centred and filling the height, and fades to black rather than to
// transparency.
void QXOverlayObject_Background::Draw(OverlayDrawSink& sink, const OverlayObjectDrawParams& params)
{
    DebugDrawParams draw = BackBufferParams(params);
    draw.SetBlendMode(0);
    draw.mBlendMode = 0;
    draw.mpTexture = mpTexture;
    draw.mColor =
        Color(params.mColor.r * params.mAlpha, params.mColor.g * params.mAlpha, params.mColor.b * params.mAlpha, 1.0f);
    sink.DrawScreenQuad(draw, true, false);
}

// ---- sprite -------------------------------------------------------------------------------------

bool GetOverlaySpriteCell(const ParticleSprite& sheet, int32_t animation, const QXOverlaySpriteParams& params,
                          float time, Vector2& topLeft, Vector2& bottomRight)
{
    if (sheet.mTextureX < 1 || sheet.mTextureY < 1 || animation < 0 || animation >= sheet.mAnimations.GetSize())
        return false;
    const ParticleSprite::Animation& run = sheet.mAnimations[animation];
    const int32_t frames = run.mFrameCount;
    if (frames < 1)
        return false;
    const double steps = std::trunc(static_cast<double>(params.mAnimationSpeed) * static_cast<double>(time));
    if (!std::isfinite(steps))
        return false;
    const auto t = static_cast<int32_t>(std::clamp(steps, -2147483648.0, 2147483647.0));
    int32_t frame = 0;
    if (params.mFlags.Test(QXOverlaySpriteParams::eOverlaySprite_AnimationLoop))
    {
        frame = t % frames;
        if (frame < 0)
            frame += frames;
    }
    else
        frame = std::clamp(t, 0, frames - 1);
    const int64_t cell64 = static_cast<int64_t>(run.mStartFrame) + frame;
    if (cell64 < 0 || cell64 > INT32_MAX)
        return false;
    // One division gives both the column and the row.
    const auto cell = static_cast<int32_t>(cell64);
    const int32_t row = cell / sheet.mTextureX;
    const int32_t column = cell - row * sheet.mTextureX;
    const float width = 1.0f / static_cast<float>(sheet.mTextureX);
    const float height = 1.0f / static_cast<float>(sheet.mTextureY);
    topLeft = Vector2(static_cast<float>(column) * width, static_cast<float>(row) * height);
    bottomRight = Vector2(topLeft.x + width, topLeft.y + height);
    return true;
}

QXOverlayObject_Sprite::QXOverlayObject_Sprite(Symbol name, const QXOverlaySpriteParams& params, int32_t animation)
    : QXOverlayObject(eKind_Sprite, name, params.mInitialPosition), mParams(params), mAnimation(animation)
{
}

void QXOverlayObject_Sprite::Bind()
{
    mSpriteLock = mParams.mhSprite;
    mpSprite = mParams.mhSprite.GetObject();
    if (mpSprite == nullptr)
        return;
    mTextureLock = mpSprite->mhTexture[0];
    mpTexture = mTextureLock.GetObject();
}

void QXOverlayObject_Sprite::Unbind()
{
    mpSprite = nullptr;
    mpTexture = nullptr;
    mTextureLock.Clear();
    mSpriteLock.Clear();
}

void QXOverlayObject_Sprite::Draw(OverlayDrawSink& sink, const OverlayObjectDrawParams& params)
{
    Vector2 topLeft;
    Vector2 bottomRight;
    if (mpSprite == nullptr ||
        !GetOverlaySpriteCell(*mpSprite, mAnimation, mParams, params.mTime, topLeft, bottomRight))
        return;
    DebugDrawParams draw = BackBufferParams(params);
    draw.SetBlendMode(mpSprite->mBlendMode.mVal);
    draw.mBlendMode = mpSprite->mBlendMode.mVal;
    SetOverlayRenderState(draw.mRenderState);
    draw.mpTexture = mpTexture;
    draw.mUVOffset = topLeft;
    draw.mUVScale = Vector2(bottomRight.x - topLeft.x, bottomRight.y - topLeft.y);
    draw.mColor = params.mColor;
    const Vector2 size(
        params.mSize.x * mParams.mSize.x * mpSprite->mSpriteSize.x * static_cast<float>(draw.mTargetWidth),
        params.mSize.y * mParams.mSize.y * mpSprite->mSpriteSize.y * static_cast<float>(draw.mTargetHeight));
    sink.DrawBillboard(draw, params.mPosition, size, params.mRotation);
}

// ---- text ---------------------------------------------------------------------------------------

QXOverlayObject_Text::QXOverlayObject_Text(Symbol name, const QXOverlayTextParams& params)
    : QXOverlayObject(eKind_Text, name, params.mInitialPosition), mParams(params)
{
}

void QXOverlayObject_Text::Bind()
{
    mFontLock = mParams.mhFont;
    mpFont = mParams.mhFont.GetObject();
    if (mpFont != nullptr)
        mpFont->RequestResident();
    // Literal text wins; otherwise the line the dialog reaches from the node, kept from the last
    // activation when the dialog cannot be had or reaches no text node.
    if (!mParams.mText.empty())
        mDisplayText = mParams.mText;
    else if (!mParams.mDlgNodeName.IsEmpty())
        LookUpDlgNodeText(mParams.mhDlg, mParams.mDlgNodeName, mDisplayText);
}

void QXOverlayObject_Text::Unbind()
{
    mpFont = nullptr;
    mFontLock.Clear();
}

void QXOverlayObject_Text::Draw(OverlayDrawSink& sink, const OverlayObjectDrawParams& params)
{
    if (mDisplayText.empty() || mpFont == nullptr)
        return;
    DebugDrawParams draw = BackBufferParams(params);
    draw.SetBlendMode(1);
    draw.mBlendMode = 1;
    SetOverlayRenderState(draw.mRenderState);
    draw.mpFont = mpFont;
    draw.mColor = params.mColor;
    sink.DrawString(draw, params.mPosition, mDisplayText);
}
