#pragma once

// The drawable objects of an overlay instance: the full-screen background, sprites (cells of a
// sprite sheet) and texts, each with the fields the overlay's chore drives ("Overlay - Position" to
// "Overlay - Visible"). Bind and Unbind run on the main thread as the instance is activated and
// deactivated and hold the objects' resources; Draw runs on the render thread, through a draw sink
// (the overlay pass in the engine).

#include <cstdint>

#include "core/math/Color.h"
#include "core/math/Vector2.h"
#include "core/math/Vector3.h"
#include "core/text/String.h"
#include "core/text/Symbol.h"
#include "render/ParticleSprite.h"
#include "render/QXOverlayData.h"
#include "resources/HandleLock.h"

class AnimationValueInterfaceBase;
class Font;
class QXTexture;
struct DebugDrawParams;
struct QXRenderStateBlock;

// Where overlay objects draw: the three immediate draws of an overlay pass and the size of the back
// buffer they are drawn over.
class OverlayDrawSink
{
public:
    virtual ~OverlayDrawSink() = default;
    virtual void GetBackBufferSize(int32_t& width, int32_t& height) = 0;
    virtual void DrawScreenQuad(const DebugDrawParams& params, bool keepAspect, bool flip) = 0;
    virtual void DrawBillboard(const DebugDrawParams& params, const Vector2& position, const Vector2& size,
                               float angle) = 0;
    virtual void DrawString(const DebugDrawParams& params, const Vector2& position, const String& text) = 0;
};

// The overlay keys an object's chore agent animates, by index.
enum OverlayKey : int32_t
{
    eOverlayKey_Position = 0, // Vector3
    eOverlayKey_ScaleX,       // float
    eOverlayKey_ScaleY,       // float
    eOverlayKey_Scale,        // float
    eOverlayKey_Rotation,     // float, degrees
    eOverlayKey_Color,        // Color
    eOverlayKey_Alpha,        // float
    eOverlayKey_Visible,      // bool
    eOverlayKey_Count,
};
// The key's name ("Overlay - Position" ...); null outside 0..7.
const Symbol* GetOverlayKeyName(int32_t index);

// What one object draws with in one pass.
struct OverlayObjectDrawParams
{
    float mTime = 0.0f;
    Vector2 mPosition{0.0f, 0.0f};
    Vector2 mSize{1.0f, 1.0f};
    Color mColor{1.0f, 1.0f, 1.0f, 1.0f};
    float mAlpha = 1.0f;
    float mRotation = 0.0f;   // radians
    int32_t mTargetWidth = 0; // the back buffer, read once a pass
    int32_t mTargetHeight = 0;
};

// Culling, depth test and depth writes off (the comparison at less-or-equal), as text and sprites
// draw over the screen.
void SetOverlayRenderState(QXRenderStateBlock& state);

class QXOverlayObject
{
public:
    enum Kind : int32_t
    {
        eKind_Sprite = 0,
        eKind_Text = 1,
        eKind_Background = 2,
    };

    QXOverlayObject(Kind kind, Symbol name, const Vector2& initialPosition);
    virtual ~QXOverlayObject() = default;
    QXOverlayObject(const QXOverlayObject&) = delete;
    QXOverlayObject& operator=(const QXOverlayObject&) = delete;

    virtual void Bind() = 0;
    virtual void Unbind() = 0;
    virtual void Draw(OverlayDrawSink& sink, const OverlayObjectDrawParams& params) = 0;

    // Samples the present values at the chore time into the fields (contributions blend towards
    // the animated values, additive parts add); answers whether the object is visible.
    bool SampleValues(float choreTime);
    bool HasValues() const;
    // The draw parameters of the fields at the instance time.
    OverlayObjectDrawParams MakeDrawParams(float time) const;

    QXOverlayObject* mpPrev = nullptr;
    QXOverlayObject* mpNext = nullptr;
    Kind mKind;
    Symbol mName;
    AnimationValueInterfaceBase* mpValues[eOverlayKey_Count] = {};
    Vector3 mPosition;
    Color mColor{1.0f, 1.0f, 1.0f, 1.0f};
    float mRotation = 0.0f; // degrees
    float mScaleX = 1.0f;
    float mScaleY = 1.0f;
    float mScale = 1.0f;
    float mAlpha = 1.0f;
    bool mbVisible = true;
};

class QXOverlayObject_Background final : public QXOverlayObject
{
public:
    explicit QXOverlayObject_Background(const Handle<QXTexture>& texture);
    void Bind() override;
    void Unbind() override;
    void Draw(OverlayDrawSink& sink, const OverlayObjectDrawParams& params) override;

    Handle<QXTexture> mhTexture;
    HandleLock<QXTexture> mTextureLock; // held while bound
    QXTexture* mpTexture = nullptr;
};

// The texture rectangle of the cell a sprite shows at `time`: false (nothing to draw) for a sheet
// without cells, an animation index the sheet does not have or an animation without frames.
// Cells number across the sheet from the top-left, mTextureX to a row.
bool GetOverlaySpriteCell(const ParticleSprite& sheet, int32_t animation, const QXOverlaySpriteParams& params,
                          float time, Vector2& topLeft, Vector2& bottomRight);

class QXOverlayObject_Sprite final : public QXOverlayObject
{
public:
    QXOverlayObject_Sprite(Symbol name, const QXOverlaySpriteParams& params, int32_t animation);
    void Bind() override;
    void Unbind() override;
    void Draw(OverlayDrawSink& sink, const OverlayObjectDrawParams& params) override;

    QXOverlaySpriteParams mParams;
    HandleLock<ParticleSprite> mSpriteLock; // held while bound
    HandleLock<QXTexture> mTextureLock;     // the sheet's texture, held while bound
    ParticleSprite* mpSprite = nullptr;
    QXTexture* mpTexture = nullptr;
    int32_t mAnimation = 0;
};

class QXOverlayObject_Text final : public QXOverlayObject
{
public:
    QXOverlayObject_Text(Symbol name, const QXOverlayTextParams& params);
    void Bind() override;
    void Unbind() override;
    void Draw(OverlayDrawSink& sink, const OverlayObjectDrawParams& params) override;

    QXOverlayTextParams mParams;
    HandleLock<Font> mFontLock; // held while bound
    Font* mpFont = nullptr;
    String mDisplayText;
};
