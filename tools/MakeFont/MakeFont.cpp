#include "MakeFont.h"

#include "address/ResourceAddress.h"
#include "core/text/Symbol.h"
#include "render/QXTexture.h"
#include "streams/DataStream.h"
#include "streams/MemoryStreams.h"
#include "streams/MetaStream.h"
#include "text/UTF8.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

namespace
{

// One rasterised glyph: its coverage bitmap (already a distance field when asked) and metrics.
struct Raster
{
    uint32_t mCode = 0;
    uint32_t mWidth = 0;
    uint32_t mHeight = 0;
    std::vector<uint8_t> mAlpha;
    float mXOffset = 0.0f;
    float mYOffset = 0.0f;
    float mAdvance = 0.0f;
    bool mBlank = false;
};

struct FaceLibrary
{
    FT_Library mLibrary = nullptr;
    FT_Face mFace = nullptr;
    ~FaceLibrary()
    {
        if (mFace != nullptr)
            FT_Done_Face(mFace);
        if (mLibrary != nullptr)
            FT_Done_FreeType(mLibrary);
    }
};

// Distance to the nearest pixel of the other side, within the spread, mapped to 0..255 with the
// edge at 128 (inside above).
std::vector<uint8_t> DistanceField(const std::vector<uint8_t>& coverage, uint32_t width, uint32_t height,
                                   uint32_t spread, uint32_t& outWidth, uint32_t& outHeight)
{
    outWidth = width + 2 * spread;
    outHeight = height + 2 * spread;
    auto inside = [&](int64_t x, int64_t y) {
        x -= spread;
        y -= spread;
        return x >= 0 && y >= 0 && x < width && y < height && coverage[static_cast<size_t>(y * width + x)] >= 128;
    };
    std::vector<uint8_t> out(static_cast<size_t>(outWidth) * outHeight);
    const int64_t s = spread;
    for (int64_t y = 0; y < outHeight; ++y)
        for (int64_t x = 0; x < outWidth; ++x)
        {
            const bool in = inside(x, y);
            float nearest = static_cast<float>(s);
            for (int64_t dy = -s; dy <= s; ++dy)
                for (int64_t dx = -s; dx <= s; ++dx)
                    if (inside(x + dx, y + dy) != in)
                        nearest = std::min(nearest, std::sqrt(static_cast<float>(dx * dx + dy * dy)));
            const float signedDistance = in ? nearest : -nearest;
            const float value = 0.5f + 0.5f * signedDistance / static_cast<float>(s);
            out[static_cast<size_t>(y * outWidth + x)] =
                static_cast<uint8_t>(std::lround(std::clamp(value, 0.0f, 1.0f) * 255.0f));
        }
    return out;
}

bool Rasterise(FT_Face face, uint32_t code, bool byIndex, const MakeFontOptions& options, float ascender, Raster& out)
{
    const FT_UInt index = byIndex ? 0 : FT_Get_Char_Index(face, code);
    if (!byIndex && index == 0)
        return false; // the face lacks it
    if (FT_Load_Glyph(face, index, FT_LOAD_RENDER) != 0)
        return false;
    const FT_GlyphSlot slot = face->glyph;
    const FT_Bitmap& bitmap = slot->bitmap;
    out.mCode = code;
    out.mAdvance = static_cast<float>(slot->advance.x) / 64.0f;
    std::vector<uint8_t> coverage(static_cast<size_t>(bitmap.width) * bitmap.rows);
    for (uint32_t row = 0; row < bitmap.rows; ++row)
        std::memcpy(coverage.data() + static_cast<size_t>(row) * bitmap.width,
                    bitmap.buffer + static_cast<ptrdiff_t>(row) * bitmap.pitch, bitmap.width);
    float left = static_cast<float>(slot->bitmap_left);
    float top = static_cast<float>(slot->bitmap_top);
    if (bitmap.width == 0 || bitmap.rows == 0)
    {
        // A blank glyph keeps a cell of one transparent pixel: an empty rectangle would count as
        // missing, and a glyph without width would not move the pen.
        out.mBlank = true;
        out.mWidth = out.mHeight = 1;
        out.mAlpha.assign(1, 0);
        out.mXOffset = 0.0f;
        out.mYOffset = 0.0f;
        return true;
    }
    if (options.mDistanceField)
    {
        out.mAlpha = DistanceField(coverage, bitmap.width, bitmap.rows, options.mSpread, out.mWidth, out.mHeight);
        left -= static_cast<float>(options.mSpread);
        top += static_cast<float>(options.mSpread);
    }
    else
    {
        out.mAlpha = std::move(coverage);
        out.mWidth = bitmap.width;
        out.mHeight = bitmap.rows;
    }
    out.mXOffset = left;
    out.mYOffset = ascender - top;
    return true;
}

// Pads the glyph's rows so that its cell covers the line, from its top (offset 0) to the line height.
void ExtendToLine(Raster& r, float lineHeight)
{
    const auto offset = static_cast<int64_t>(std::floor(r.mYOffset));
    const int64_t top = std::min<int64_t>(0, offset);
    const int64_t bottom = std::max<int64_t>(static_cast<int64_t>(std::ceil(lineHeight)), offset + r.mHeight);
    const auto above = static_cast<size_t>(offset - top);
    const auto rows = static_cast<uint32_t>(bottom - top);
    std::vector<uint8_t> alpha(static_cast<size_t>(rows) * r.mWidth, 0);
    std::copy(r.mAlpha.begin(), r.mAlpha.end(), alpha.begin() + static_cast<ptrdiff_t>(above * r.mWidth));
    r.mAlpha = std::move(alpha);
    r.mHeight = rows;
    r.mYOffset -= static_cast<float>(above);
}

// A page on the device, white with the given alpha, ready to be written.
bool MakePage(QXTexture& page, const std::vector<uint8_t>& alpha, uint32_t size, const std::string& name)
{
    page.mName = String(name.c_str());
    page.mSurfaceFormat = eSurface_RGBA8;
    page.mWidth = page.mHeight = size;
    page.mNumMipLevels = 1;
    page.mResourceUsage = eResourceUsage_System;
    page.mSurfaceGamma = eSurfaceGamma_Linear;
    if (!page.CreateD3DTexture(nullptr, 0))
        return false;
    page.mNumSurfacesLoaded = page.mNumSurfacesRequested = page.mNumSurfacesRequired = 1;
    QXTextureLockParams request;
    request.mUpload = true;
    QXTextureLockedRegion region;
    auto* data = static_cast<uint8_t*>(page.Lock(region, request));
    if (data == nullptr)
        return false;
    for (uint32_t y = 0; y < size; ++y)
    {
        uint8_t* row = data + static_cast<size_t>(y) * region.mRowPitch;
        for (uint32_t x = 0; x < size; ++x)
        {
            row[4 * x + 0] = row[4 * x + 1] = row[4 * x + 2] = 255;
            row[4 * x + 3] = alpha[static_cast<size_t>(y) * size + x];
        }
    }
    page.Unlock(region);
    return true;
}

} // namespace

bool BuildFont(const MakeFontOptions& options, Font& font, std::string& error)
{
    FaceLibrary ft;
    if (FT_Init_FreeType(&ft.mLibrary) != 0)
    {
        error = "FreeType did not start";
        return false;
    }
    if (FT_New_Face(ft.mLibrary, options.mFacePath.c_str(), 0, &ft.mFace) != 0)
    {
        error = "cannot open the face " + options.mFacePath;
        return false;
    }
    if (options.mPixelHeight == 0 || FT_Set_Pixel_Sizes(ft.mFace, 0, options.mPixelHeight) != 0)
    {
        error = "the face has no size " + std::to_string(options.mPixelHeight);
        return false;
    }
    const FT_Size_Metrics& metrics = ft.mFace->size->metrics;
    const float ascender = static_cast<float>(metrics.ascender) / 64.0f;
    const float lineHeight = static_cast<float>(metrics.height) / 64.0f;

    std::vector<Raster> rasters;
    Raster notdef;
    if (Rasterise(ft.mFace, 0, true, options, ascender, notdef))
        rasters.push_back(std::move(notdef)); // code 0: what missing characters show
    for (const auto& [first, last] : options.mRanges)
        for (uint32_t code = std::max(first, 1u); code <= last && code >= first; ++code)
        {
            Raster raster;
            if (Rasterise(ft.mFace, code, false, options, ascender, raster))
                rasters.push_back(std::move(raster));
            if (code == UINT32_MAX)
                break;
        }

    if (options.mLineCells)
        for (Raster& raster : rasters)
            ExtendToLine(raster, lineHeight);

    // Shelves, tallest glyphs first, one pixel apart so that filtering never reaches a neighbour.
    std::vector<size_t> order(rasters.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return rasters[a].mHeight > rasters[b].mHeight; });
    const uint32_t size = options.mPageSize;
    std::vector<std::vector<uint8_t>> pages;
    uint32_t penX = 1;
    uint32_t penY = 1;
    uint32_t shelf = 0;
    const float scale = 1.0f / static_cast<float>(size);
    for (size_t i : order)
    {
        const Raster& r = rasters[i];
        if (r.mWidth + 2 > size || r.mHeight + 2 > size)
        {
            error = "a glyph does not fit a page of " + std::to_string(size);
            return false;
        }
        if (pages.empty() || penX + r.mWidth + 1 > size)
        {
            penX = 1;
            penY += shelf + 1;
            shelf = 0;
        }
        if (pages.empty() || penY + r.mHeight + 1 > size)
        {
            pages.emplace_back(static_cast<size_t>(size) * size, 0);
            penX = penY = 1;
            shelf = 0;
        }
        std::vector<uint8_t>& page = pages.back();
        for (uint32_t y = 0; y < r.mHeight; ++y)
            std::memcpy(page.data() + static_cast<size_t>(penY + y) * size + penX,
                        r.mAlpha.data() + static_cast<size_t>(y) * r.mWidth, r.mWidth);
        Font::GlyphInfo glyph;
        glyph.mTexturePage = static_cast<int32_t>(pages.size() - 1);
        glyph.mChannel = 0;
        glyph.mGlyph.left = static_cast<float>(penX) * scale;
        glyph.mGlyph.right = static_cast<float>(penX + r.mWidth) * scale;
        glyph.mGlyph.top = static_cast<float>(penY) * scale;
        glyph.mGlyph.bottom = static_cast<float>(penY + r.mHeight) * scale;
        glyph.mWidth = r.mBlank ? std::max(1.0f, r.mAdvance) : static_cast<float>(r.mWidth);
        glyph.mHeight = static_cast<float>(r.mHeight);
        glyph.mXOffset = r.mXOffset;
        glyph.mYOffset = r.mYOffset;
        glyph.mXAdvance = r.mAdvance;
        font.mGlyphInfo[r.mCode] = glyph;
        penX += r.mWidth + 1;
        shelf = std::max(shelf, r.mHeight);
    }

    std::string name = options.mName;
    if (name.empty())
    {
        name = options.mFacePath.substr(options.mFacePath.find_last_of('/') + 1);
        name = name.substr(0, name.find_last_of('.'));
    }
    font.mName = String(name.c_str());
    font.mbUnicode = true;
    font.mHeight = lineHeight;
    font.mBase = ascender;
    font.mIsDistanceField = options.mDistanceField;
    for (size_t i = 0; i < pages.size(); ++i)
    {
        QXTexture page;
        if (!MakePage(page, pages[i], size, name + "_page" + std::to_string(i)))
        {
            error = "the render device made no page";
            return false;
        }
        font.mTexturePages.Push(page);
    }
    font.BuildGlyphTable();
    return true;
}

namespace
{

// Pages are made as system-memory textures so that the writer can read them back; a page to be
// sampled must be stored as static, so each page's stored usage is changed after: the members from
// the mip count to the usage are consecutive 32-bit words, found by the page's own values.
bool StorePagesForSampling(const Font& font, std::vector<uint8_t>& bytes)
{
    size_t from = 0;
    for (int32_t i = 0; i < font.mTexturePages.GetSize(); ++i)
    {
        const QXTexture& page = font.mTexturePages[i];
        const uint32_t members[] = {page.mNumMipLevels,
                                    page.mWidth,
                                    page.mHeight,
                                    page.mDepth,
                                    page.mArraySize,
                                    static_cast<uint32_t>(page.mSurfaceFormat),
                                    static_cast<uint32_t>(page.mTextureLayout),
                                    static_cast<uint32_t>(page.mSurfaceGamma),
                                    static_cast<uint32_t>(page.mSurfaceMultisample),
                                    static_cast<uint32_t>(page.mResourceUsage)};
        uint8_t pattern[sizeof(members)];
        for (size_t m = 0; m < std::size(members); ++m)
            for (int b = 0; b < 4; ++b)
                pattern[4 * m + b] = static_cast<uint8_t>(members[m] >> (8 * b));
        const auto found = std::search(bytes.begin() + static_cast<ptrdiff_t>(from), bytes.end(), std::begin(pattern),
                                       std::end(pattern));
        if (found == bytes.end())
            return false;
        const size_t usage = static_cast<size_t>(found - bytes.begin()) + sizeof(pattern) - 4;
        const uint32_t stat = eResourceUsage_Static;
        for (int b = 0; b < 4; ++b)
            bytes[usage + static_cast<size_t>(b)] = static_cast<uint8_t>(stat >> (8 * b));
        from = usage + 4;
    }
    return true;
}

std::vector<uint8_t> AllBytes(const Ptr<DataStream>& stream)
{
    std::vector<uint8_t> bytes(static_cast<size_t>(stream->GetSize()));
    DataStreamOp op;
    op.mpBuffer = bytes.data();
    op.mSize = static_cast<uint32_t>(bytes.size());
    stream->Read(op);
    bytes.resize(op.mProcessed);
    return bytes;
}

} // namespace

std::vector<uint8_t> WriteFontBytes(Font& font)
{
    Ptr<DataStream> target =
        CreateMemoryStream(ResourceAddress(Symbol("made.font"), ResourceAddress::eScheme_Memory), nullptr);
    MetaStream stream;
    if (!stream.Attach(target, eMetaStreamMode_Write, MetaStreamParams()))
        return {};
    const bool written = MetaSerializeObject(&stream, &font, GetMetaClassDescription<Font>()) == eMetaOp_Succeed;
    stream.Close();
    if (!written)
        return {};
    std::vector<uint8_t> bytes = AllBytes(target);
    if (!StorePagesForSampling(font, bytes))
        return {};
    return bytes;
}

bool ReadFontBytes(const std::vector<uint8_t>& bytes, Font& font)
{
    Ptr<DataStream> source = CreateBufferStream(ResourceAddress(Symbol("read.font"), ResourceAddress::eScheme_Memory),
                                                const_cast<uint8_t*>(bytes.data()), bytes.size());
    MetaStream stream;
    if (!stream.Attach(source, eMetaStreamMode_Read, MetaStreamParams()))
        return false;
    return MetaSerializeObject(&stream, &font, GetMetaClassDescription<Font>()) == eMetaOp_Succeed;
}

float MeasureText(const Font& font, const std::string& text)
{
    const char* p = text.data();
    const char* end = p + text.size();
    float sum = 0.0f;
    while (p < end)
        sum += font.GetGlyph(UTF8Next(p, end, font.mbUnicode)).mXAdvance;
    return sum;
}
