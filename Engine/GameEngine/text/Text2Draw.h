#pragma once

// What one draw of a markup text object hands its geometry group (TextGeometryGroup::Draw): the
// pass, place, colours and the revealed characters, and the effect types the draws ask programs of.

#include "core/math/Color.h"
#include "core/math/Quaternion.h"
#include "core/math/Vector3.h"
#include "core/text/Symbol.h"
#include "render/states/RenderStateBlock.h"

#include <cstdint>

// Effect types of the text draws besides the plain and textured simple ones (render/frame/DebugDraw.h).
inline constexpr int32_t kEffectType_SceneText = 71;
inline constexpr int32_t kEffectType_SceneSimpleTextureAlphaOnly = 72;
// The static feature every glyph program is asked with: vertex colours.
inline constexpr uint64_t kText2GlyphStaticFeatures = uint64_t{1} << 6;
// Pass types: the scene's alpha pass, and the one after the post effects.
inline constexpr int32_t kText2PassAlpha = 6;
inline constexpr int32_t kText2PassAfterPostEffects = 8;

struct TextDrawParams
{
    Symbol mName; // the object's, for the draws' event names
    QXRenderStateBlock mRenderState;
    int32_t mPass = kText2PassAlpha;
    int32_t mRenderLayer = 0;
    Vector3 mPosition{0.0f, 0.0f, 0.0f};
    Quaternion mRotation;
    Vector3 mScale{1.0f, 1.0f, 1.0f};
    Color mColor{1.0f, 1.0f, 1.0f, 1.0f};
    Color mBackgroundColor{0.0f, 0.0f, 0.0f, 1.0f};
    float mAlphaMultiply = 1.0f;
    float mBackgroundAlphaMultiply = 1.0f;
    float mDistanceFieldSmoothness = 0.0f;
    // The revealed characters: from mFirstChar up to, not including, mLastChar.
    int32_t mFirstChar = 0;
    int32_t mLastChar = 0;
};
