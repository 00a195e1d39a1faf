#pragma once

// Quads of markup text sorted by the texture they sample: glyphs of coverage fonts, glyphs of
// distance-field fonts and inline images, each kind by texture, written as 24-byte vertices with one
// draw batch record per texture. A pair holds the text's batch and its drop shadow's. Textures are
// ordered by their stable id, so the same text gives the same batches in every run.

#include "core/math/Color.h"
#include "render/Font.h"
#include "resources/Handle.h"

#include <cstdint>
#include <vector>

class QXTexture;

// x, y, z (z always 0), u, v, then red, green, blue, alpha bytes.
struct TextVertex
{
    float mX;
    float mY;
    float mZ;
    float mU;
    float mV;
    uint8_t mColor[4];
};
static_assert(sizeof(TextVertex) == 24, "text vertices are 24 bytes");

// One draw: the texture, 6 indices and 4 vertices per quad, and whether the glyphs are distance fields.
struct TextDrawBatch
{
    QXTexture* mpTexture = nullptr;
    uint32_t mIndexCount = 0;
    uint32_t mVertexCount = 0;
    uint8_t mbDistanceField = 0;
};

// Each channel clamped to 0..1, times 255, truncated toward zero.
void PackTextColor(const Color& color, uint8_t (&out)[4]);

// Fonts by resource record, each once.
using TextFontList = std::vector<Handle<Font>>;
void AddFontOnce(TextFontList& fonts, const Handle<Font>& font);

class TextQuadBatch
{
public:
    struct GlyphQuad
    {
        const Font::GlyphInfo* mpGlyph;
        float mFontHeight;
        float mX;
        float mY; // bottom of the font's line box
        float mSkew;
        Color mColor;
        float mScale;
    };
    struct ImageQuad
    {
        float mX;
        float mY;
        float mWidth; // unscaled texture size
        float mHeight;
        Color mColor;
        float mScale;
    };

    void AddGlyph(QXTexture* page, const Font::GlyphInfo& glyph, const Handle<Font>& font, float x, float y, float skew,
                  const Color& color, float scale);
    void AddImage(QXTexture* texture, float x, float y, float width, float height, const Color& color, float scale);

    // 4 per quad of every kind.
    uint32_t GetVertexCount() const;
    // Coverage glyphs, distance-field glyphs, images, each by texture; a batch record per texture
    // before its vertices. Answers the vertices written.
    uint32_t WriteVertices(TextVertex* out, std::vector<TextDrawBatch>& batches) const;

    const TextFontList& GetFonts() const { return mFonts; }
    // How many glyphs the batch expects, so that their first texture's list grows once.
    void ExpectGlyphs(size_t count) { mExpectedQuads = count; }

private:
    template <class Quad>
    struct Entry
    {
        QXTexture* mpTexture;
        uint64_t mOrder; // the texture's stable id; 0 for no texture
        std::vector<Quad> mQuads;
    };
    template <class Quad>
    static std::vector<Quad>& QuadsOf(std::vector<Entry<Quad>>& entries, QXTexture* texture, size_t expected);
    template <class Quad>
    static uint32_t CountOf(const std::vector<Entry<Quad>>& entries);

    TextFontList mFonts;
    std::vector<Entry<GlyphQuad>> mCoverageGlyphs;
    std::vector<Entry<GlyphQuad>> mDistanceFieldGlyphs;
    std::vector<Entry<ImageQuad>> mImages;
    size_t mExpectedQuads = 0;
    // The font of the last glyph, once found.
    const HandleObjectInfo* mpLastFontRecord = nullptr;
    bool mbLastFontDistanceField = false;
    float mLastFontHeight = 0.0f;
};

class TextQuadBatchPair
{
public:
    // The tables, indexed by character index, receive the texture drawn at each index (the caller
    // sizes and clears them; null leaves that layer's table unrecorded).
    TextQuadBatchPair(std::vector<QXTexture*>* mainTextures, std::vector<QXTexture*>* shadowTextures)
        : mpMainTextures(mainTextures), mpShadowTextures(shadowTextures)
    {
    }

    // Characters the pair expects; a shadow's batch expects as many once its first shadow comes.
    void ExpectGlyphs(size_t count)
    {
        mMain.ExpectGlyphs(count);
        mShadow.ExpectGlyphs(count);
    }
    // A shadow height above 0 puts a shadow copy at (x + height, y - height) in the shadow colour.
    void AddGlyph(int32_t index, QXTexture* page, const Font::GlyphInfo& glyph, const Handle<Font>& font, float x,
                  float y, float skew, const Color& color, float shadowHeight, const Color& shadowColor, float scale);
    void AddImage(int32_t index, QXTexture* texture, float x, float y, const Color& color, float shadowHeight,
                  const Color& shadowColor, float scale);

    uint32_t GetVertexCount() const { return mShadow.GetVertexCount() + mMain.GetVertexCount(); }
    // The shadow first, into its list, then the main batch right after it; `out` holds
    // GetVertexCount vertices. Answers the total written.
    uint32_t WriteVertices(TextVertex* out, std::vector<TextDrawBatch>& mainBatches,
                           std::vector<TextDrawBatch>& shadowBatches) const;
    // The main batch's fonts, then the shadow's.
    void CollectFonts(TextFontList& fonts) const;

    const TextQuadBatch& GetMain() const { return mMain; }
    const TextQuadBatch& GetShadow() const { return mShadow; }

private:
    static void Record(std::vector<QXTexture*>* table, int32_t index, QXTexture* texture);

    TextQuadBatch mMain;
    TextQuadBatch mShadow;
    std::vector<QXTexture*>* mpMainTextures;
    std::vector<QXTexture*>* mpShadowTextures;
};
