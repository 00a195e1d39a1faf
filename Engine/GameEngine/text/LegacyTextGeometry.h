#pragma once

// The legacy text object's draw plan and frame shape: the glyph draws that show the revealed
// prefix of each texture page's quads, sliced so that no draw passes the quad index buffer's 16-bit
// vertex range, and the twelve vertices of the bevelled background frame.

#include "core/math/Vector2.h"
#include "text/LegacyText.h"

#include <cstdint>
#include <vector>

// Six 16-bit indices per quad must stay within 65,535.
inline constexpr int32_t kLegacyTextMostQuadsPerDraw = 10922;

struct LegacyGlyphDraw
{
    int32_t mTexturePage = 0;
    int32_t mFirstQuad = 0; // quads before it in the page's vertices
    int32_t mQuadCount = 0;
};

// For texture pages 0-3: the page's revealed quads from where the previous page's indices end, in
// slices of at most kLegacyTextMostQuadsPerDraw; nothing for a page without quads or revealed glyphs.
std::vector<LegacyGlyphDraw> PlanLegacyGlyphDraws(const int32_t (&pageIndexEnds)[4], const int32_t (&visible)[4]);

// The frame rectangle widened by ex on each side and by ey above and below, corners cut.
void WriteLegacyTextFrame(RenderObject_Text::FrameVertex (&out)[12], float l, float r, float b, float t, float ex,
                          float ey);

// The virtual screen a text is placed on: the reference height, and the reference width stretched
// by the view's aspect against the reference aspect.
Vector2 GetLegacyTextVirtualScreen(float viewWidth, float viewHeight, const Vector2& reference);

// Keeps a screen position (fractions, y from the bottom) inside 0.025-0.975 of the screen by the
// alignment: the line width (font units, 0.001 of the screen each) keeps a line inside
// horizontally; vertically the limits move by half the block offset, as the vertical alignment
// places the block (each upper limit is applied last and wins when the limits cross).
void ConfineLegacyText(uint32_t flags, float lineWidth, float blockOffset, float& sx, float& sy);
