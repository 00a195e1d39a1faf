#pragma once

// Font files from outline faces: the glyphs of the asked character ranges rasterised with FreeType
// at a pixel height, packed into square pages (coverage: white RGBA8 with the coverage in alpha;
// or distance fields in alpha), and the font written with the engine's own writer. The engine reads
// only these files, never the faces. Pages are made on the render device, which must exist.

#include "render/Font.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct MakeFontOptions
{
    std::string mFacePath;
    std::string mName; // the font's name; the face's file name without its folder when empty
    uint32_t mPixelHeight = 32;
    uint32_t mPageSize = 256; // pages are square
    bool mDistanceField = false;
    uint32_t mSpread = 4; // distance fields: pixels from the edge to the ends of the range
    // Every glyph's cell reaches from the line's top to its bottom (further where the glyph does),
    // padded with empty pixels, as the legacy text object needs: it sizes its background by the
    // glyphs' cell heights from the line's bottom.
    bool mLineCells = false;
    std::vector<std::pair<uint32_t, uint32_t>> mRanges{{32, 126}, {160, 255}}; // inclusive
};

// Fills `font` (which should be empty) from the face; false with a reason in `error`.
bool BuildFont(const MakeFontOptions& options, Font& font, std::string& error);
// The font as a file's bytes, its pages stored for sampling; empty when it cannot be written.
std::vector<uint8_t> WriteFontBytes(Font& font);
// A font read back from a file's bytes, which must outlive the font (its pages stream their pixels
// from them); false when they do not read.
bool ReadFontBytes(const std::vector<uint8_t>& bytes, Font& font);
// The sum of the advances of the text's characters (UTF-8 when the font is unicode).
float MeasureText(const Font& font, const std::string& text);
