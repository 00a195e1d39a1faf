#pragma once

// The drawing settings a piece of markup text carries: its font, three colours, spacing and scales.
// The layout builds a base style; the markup parser copies it into every span and changes the
// current one at each style tag; boxes and quad batches draw with the style their span carried.

#include "core/math/Color.h"
#include "render/Font.h"
#include "resources/Handle.h"

struct TextStyle
{
    Handle<Font> mhFont;
    Color mColor{1.0f, 1.0f, 1.0f, 1.0f};
    Color mImageColor{1.0f, 1.0f, 1.0f, 1.0f};
    Color mShadowColor{0.0f, 0.0f, 0.0f, 1.0f};
    float mKerning = 1.0f;      // multiplier of every glyph advance
    float mLeading = 0.0f;      // the layout's leading, copied in by the layout; no tag sets it
    float mSkew = 0.0f;         // horizontal slant of glyph quads, in unscaled glyph units
    float mShadowHeight = 0.0f; // drop shadow offset (right and down); drawn only above 0
    float mGlyphScale = 1.0f;   // glyph metrics, advances and line heights
    float mImageScale = 1.0f;   // inline images and their vertical offsets

    // The same object, or fonts naming the same one and each of the eighteen floats equal.
    bool operator==(const TextStyle& other) const;
    bool operator!=(const TextStyle& other) const { return !(*this == other); }
};

// Both empty, the same resource record, or records holding the same object.
bool FontHandlesEqual(const Handle<Font>& a, const Handle<Font>& b);

// The style's font, loaded when it is not (null when it cannot be).
Font* GetStyleFont(const TextStyle& style);
