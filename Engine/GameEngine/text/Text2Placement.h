#pragma once

// Where a markup text stands on the screen: the confine margin that keeps it inside the screen, the
// virtual screen of the screen modes (the reference height, the width following the view's aspect),
// the test that it lies wholly outside that screen, and the render state its draws use.

#include "core/math/Vector2.h"
#include "core/math/Vector3.h"
#include "render/states/RenderStateBlock.h"

#include <cstdint>

// The share of the screen kept free at each edge by "Text Confine".
inline constexpr float kText2ConfineMargin = 0.025f;
// The share of the screen one layout unit takes when confining.
inline constexpr float kText2ConfineUnit = 0.001f;

// Raises the screen point (fractions from the left and from the bottom) to the lower bounds, then
// lowers it to the upper ones, so that the text of those extents at that scale stays inside the
// margin; the upper bound wins for a text larger than the screen. `flags` gives the horizontal
// alignment (the text object's bits).
void ConfineText2ScreenPoint(uint32_t flags, const Vector2& extentsMin, const Vector2& extentsMax, const Vector3& scale,
                             float aspect, float& sx, float& sy);

// The virtual screen's width: its height is the reference height, its aspect the view's.
float GetText2VirtualScreenWidth(float aspect, const Vector2& referenceSize);

// Whether the text of those extents, scaled and placed at (x, y), lies wholly outside the virtual
// screen of that size.
bool IsText2OutsideScreen(const Vector2& extentsMin, const Vector2& extentsMax, const Vector3& scale, float x, float y,
                          float screenWidth, float screenHeight);

// Alpha blended, depth compared "less or equal" but never written, all colours but alpha written;
// culled unless double sided; depth tested (and biased) only for a world text that asks for it.
QXRenderStateBlock MakeText2RenderState(bool doubleSided, bool worldDepthTest);
