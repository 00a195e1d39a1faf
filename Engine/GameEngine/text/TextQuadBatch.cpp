#include "text/TextQuadBatch.h"

#include "render/QXTexture.h"

#include <algorithm>

void PackTextColor(const Color& color, uint8_t (&out)[4])
{
    const float channels[4] = {color.r, color.g, color.b, color.a};
    for (int i = 0; i < 4; ++i)
    {
        // Written so that NaN lands at 0 too.
        const float c = channels[i] > 0.0f ? (channels[i] < 1.0f ? channels[i] : 1.0f) : 0.0f;
        out[i] = static_cast<uint8_t>(c * 255.0f);
    }
}

void AddFontOnce(TextFontList& fonts, const Handle<Font>& font)
{
    for (const Handle<Font>& held : fonts)
        if (held.GetHandleObjectInfo() == font.GetHandleObjectInfo())
            return;
    fonts.push_back(font);
}

template <class Quad>
std::vector<Quad>& TextQuadBatch::QuadsOf(std::vector<Entry<Quad>>& entries, QXTexture* texture, size_t expected)
{
    // A text samples a handful of textures: the last one used is nearly always the one asked.
    if (!entries.empty() && entries.back().mpTexture == texture)
        return entries.back().mQuads;
    for (Entry<Quad>& entry : entries)
        if (entry.mpTexture == texture)
            return entry.mQuads;
    const uint64_t order = texture != nullptr ? texture->GetStableId() : 0;
    const auto at =
        std::find_if(entries.begin(), entries.end(), [order](const Entry<Quad>& e) { return e.mOrder > order; });
    std::vector<Quad>& quads = entries.insert(at, Entry<Quad>{texture, order, {}})->mQuads;
    // The first texture of a text usually draws all of it: room for the expected quads at once.
    if (entries.size() == 1)
        quads.reserve(expected);
    return quads;
}

template <class Quad>
uint32_t TextQuadBatch::CountOf(const std::vector<Entry<Quad>>& entries)
{
    uint32_t count = 0;
    for (const Entry<Quad>& entry : entries)
        count += 4u * static_cast<uint32_t>(entry.mQuads.size());
    return count;
}

void TextQuadBatch::AddGlyph(QXTexture* page, const Font::GlyphInfo& glyph, const Handle<Font>& font, float x, float y,
                             float skew, const Color& color, float scale)
{
    // Glyphs come a font at a time: a font already found answers from the last lookup. A font
    // not found is looked up again at every glyph.
    if (mpLastFontRecord == nullptr || font.GetHandleObjectInfo() != mpLastFontRecord)
    {
        AddFontOnce(mFonts, font);
        const Font* object = font.GetObject();
        mbLastFontDistanceField = object != nullptr && object->mIsDistanceField;
        mLastFontHeight = object != nullptr ? object->mHeight : 0.0f;
        mpLastFontRecord = object != nullptr ? font.GetHandleObjectInfo() : nullptr;
    }
    QuadsOf(mbLastFontDistanceField ? mDistanceFieldGlyphs : mCoverageGlyphs, page, mExpectedQuads)
        .push_back(GlyphQuad{&glyph, mLastFontHeight, x, y, skew, color, scale});
}

void TextQuadBatch::AddImage(QXTexture* texture, float x, float y, float width, float height, const Color& color,
                             float scale)
{
    QuadsOf(mImages, texture, 0).push_back(ImageQuad{x, y, width, height, color, scale});
}

uint32_t TextQuadBatch::GetVertexCount() const
{
    return CountOf(mCoverageGlyphs) + CountOf(mDistanceFieldGlyphs) + CountOf(mImages);
}

namespace
{

void SetVertex(TextVertex& v, float x, float y, float u, float t, const uint8_t (&color)[4])
{
    v.mX = x;
    v.mY = y;
    v.mZ = 0.0f;
    v.mU = u;
    v.mV = t;
    v.mColor[0] = color[0];
    v.mColor[1] = color[1];
    v.mColor[2] = color[2];
    v.mColor[3] = color[3];
}

// The last colour packed: the quads of a text nearly all share one colour, packed once.
struct QuadBatchPackedColor
{
    const uint8_t (&Get(const Color& color))[4]
    {
        if (!mbValid || !(mColor == color))
        {
            PackTextColor(color, mPacked);
            mColor = color;
            mbValid = true;
        }
        return mPacked;
    }

    Color mColor;
    uint8_t mPacked[4] = {};
    bool mbValid = false;
};

TextVertex* WriteGlyph(TextVertex* out, const TextQuadBatch::GlyphQuad& q, QuadBatchPackedColor& packed)
{
    const Font::GlyphInfo& g = *q.mpGlyph;
    const float s = q.mScale;
    const float k = s * q.mSkew;
    const float top = q.mY + s * q.mFontHeight - s * g.mYOffset;
    const float bottom = top - s * g.mHeight;
    const float left = q.mX + s * g.mXOffset;
    const float right = left + s * g.mWidth;
    const uint8_t(&color)[4] = packed.Get(q.mColor);
    SetVertex(out[0], left + k, top, g.mGlyph.left, g.mGlyph.top, color);
    SetVertex(out[1], left - k, bottom, g.mGlyph.left, g.mGlyph.bottom, color);
    SetVertex(out[2], right - k, bottom, g.mGlyph.right, g.mGlyph.bottom, color);
    SetVertex(out[3], right + k, top, g.mGlyph.right, g.mGlyph.top, color);
    return out + 4;
}

TextVertex* WriteImage(TextVertex* out, const TextQuadBatch::ImageQuad& q, const QXTexture* texture)
{
    const float ou = texture != nullptr ? texture->mUVOffset.x : 0.0f;
    const float ov = texture != nullptr ? texture->mUVOffset.y : 0.0f;
    const float su = texture != nullptr ? texture->mUVScale.x : 1.0f;
    const float sv = texture != nullptr ? texture->mUVScale.y : 1.0f;
    const float w = q.mScale * q.mWidth;
    const float h = q.mScale * q.mHeight;
    uint8_t color[4];
    PackTextColor(q.mColor, color);
    SetVertex(out[0], q.mX, q.mY + h, ou, ov, color);
    SetVertex(out[1], q.mX, q.mY, ou, ov + sv, color);
    SetVertex(out[2], q.mX + w, q.mY, ou + su, ov + sv, color);
    SetVertex(out[3], q.mX + w, q.mY + h, ou + su, ov, color);
    return out + 4;
}

} // namespace

uint32_t TextQuadBatch::WriteVertices(TextVertex* out, std::vector<TextDrawBatch>& batches) const
{
    TextVertex* at = out;
    QuadBatchPackedColor packed;
    auto record = [&batches](QXTexture* texture, size_t quads, bool distanceField) {
        batches.push_back(TextDrawBatch{texture, 6u * static_cast<uint32_t>(quads), 4u * static_cast<uint32_t>(quads),
                                        static_cast<uint8_t>(distanceField ? 1 : 0)});
    };
    for (const auto* glyphs : {&mCoverageGlyphs, &mDistanceFieldGlyphs})
        for (const Entry<GlyphQuad>& entry : *glyphs)
        {
            record(entry.mpTexture, entry.mQuads.size(), glyphs == &mDistanceFieldGlyphs);
            for (const GlyphQuad& quad : entry.mQuads)
                at = WriteGlyph(at, quad, packed);
        }
    for (const Entry<ImageQuad>& entry : mImages)
    {
        record(entry.mpTexture, entry.mQuads.size(), false);
        for (const ImageQuad& quad : entry.mQuads)
            at = WriteImage(at, quad, entry.mpTexture);
    }
    return static_cast<uint32_t>(at - out);
}

void TextQuadBatchPair::Record(std::vector<QXTexture*>* table, int32_t index, QXTexture* texture)
{
    if (table != nullptr && index >= 0 && static_cast<size_t>(index) < table->size())
        (*table)[static_cast<size_t>(index)] = texture;
}

void TextQuadBatchPair::AddGlyph(int32_t index, QXTexture* page, const Font::GlyphInfo& glyph, const Handle<Font>& font,
                                 float x, float y, float skew, const Color& color, float shadowHeight,
                                 const Color& shadowColor, float scale)
{
    if (shadowHeight > 0.0f)
    {
        mShadow.AddGlyph(page, glyph, font, x + shadowHeight, y - shadowHeight, skew, shadowColor, scale);
        Record(mpShadowTextures, index, page);
    }
    mMain.AddGlyph(page, glyph, font, x, y, skew, color, scale);
    Record(mpMainTextures, index, page);
}

void TextQuadBatchPair::AddImage(int32_t index, QXTexture* texture, float x, float y, const Color& color,
                                 float shadowHeight, const Color& shadowColor, float scale)
{
    const float width = texture != nullptr ? static_cast<float>(texture->mWidth) : 0.0f;
    const float height = texture != nullptr ? static_cast<float>(texture->mHeight) : 0.0f;
    if (shadowHeight > 0.0f)
    {
        mShadow.AddImage(texture, x + shadowHeight, y - shadowHeight, width, height, shadowColor, scale);
        Record(mpShadowTextures, index, texture);
    }
    mMain.AddImage(texture, x, y, width, height, color, scale);
    Record(mpMainTextures, index, texture);
}

uint32_t TextQuadBatchPair::WriteVertices(TextVertex* out, std::vector<TextDrawBatch>& mainBatches,
                                          std::vector<TextDrawBatch>& shadowBatches) const
{
    const uint32_t shadow = mShadow.WriteVertices(out, shadowBatches);
    return shadow + mMain.WriteVertices(out + shadow, mainBatches);
}

void TextQuadBatchPair::CollectFonts(TextFontList& fonts) const
{
    for (const Handle<Font>& font : mMain.GetFonts())
        AddFontOnce(fonts, font);
    for (const Handle<Font>& font : mShadow.GetFonts())
        AddFontOnce(fonts, font);
}
