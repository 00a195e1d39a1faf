#include "text/Text2Geometry.h"

#include "core/memory/PooledAllocation.h"
#include "core/object/FunctionBase.h"
#include "core/object/Ptr.h"
#include "render/QXTexture.h"
#include "text/InlineBox.h"
#include "text/Text2Layout.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace
{

// One step of the page walk: a box of a line (a run of a text box when its line had to be split),
// or a line without boxes, which still moves the height down.
struct GeometryUnit
{
    const Text2Line* mpLine;
    Ptr<IInlineBox> mBox;
    int32_t mChars;
};

// A chunk's listener on one texture's release ring; the texture calls it with itself.
class TextGeometryReleaseDelegate final : public FunctionBase
{
public:
    TextGeometryReleaseDelegate(TextGeometry* geometry, QXTexture* texture) noexcept
        : mpGeometry(geometry), mpTexture(texture)
    {
    }

    bool Equals(const FunctionBase* pOther) const override
    {
        const auto* other = dynamic_cast<const TextGeometryReleaseDelegate*>(pOther);
        return other != nullptr && other->mpGeometry == mpGeometry && other->mpTexture == mpTexture;
    }
    void* GetObject() const override { return mpGeometry; }
    MetaClassDescription* GetArgumentDescription() const override { return GetMetaClassDescription<QXTexture>(); }
    void Call(const void*) override { Released(); }
    void Call(const void*, MetaClassDescription*) override { Released(); }

    POOLED_ALLOCATION("MethodComplexImpl")

private:
    // The chunk removes this delegate from the ring: nothing of it is touched after the call.
    void Released()
    {
        TextGeometry* geometry = mpGeometry;
        QXTexture* texture = mpTexture;
        geometry->OnTextureReleased(texture);
    }

    TextGeometry* mpGeometry;
    QXTexture* mpTexture;
};

struct ChunkPlan
{
    size_t mEnd = 0; // units before this end belong to the chunk
    int32_t mChars = 0;
};

bool LineHasShadow(const Text2Line& line)
{
    for (const Ptr<IInlineBox>& box : line.mBoxes)
        if (box && box->GetStyle().mShadowHeight > 0.0f)
            return true;
    return false;
}

int32_t BoxChars(const Text2Line& line)
{
    int32_t chars = 0;
    for (const Ptr<IInlineBox>& box : line.mBoxes)
        if (box)
            chars += box->GetCharCount();
    return chars;
}

// A run of a text box's characters, measured as a box of its own.
Ptr<IInlineBox> TextRun(const TextInlineBox& box, size_t at, size_t count)
{
    const std::vector<uint32_t>& codePoints = box.GetCodePoints();
    std::vector<uint32_t> run(codePoints.begin() + static_cast<std::ptrdiff_t>(at),
                              codePoints.begin() + static_cast<std::ptrdiff_t>(at + count));
    return Ptr<IInlineBox>(new TextInlineBox(std::move(run), box.GetStyle()));
}

void CloseChunk(std::vector<ChunkPlan>& chunks, ChunkPlan& open, size_t end)
{
    open.mEnd = end;
    chunks.push_back(open);
    open = ChunkPlan{};
}

// Whole lines while the characters stay within a chunk (a chunk takes at least one line); a line
// whose quads alone would pass the index buffer is cut at its boxes into chunks that fit.
void PlanChunks(const Text2Page& page, std::vector<GeometryUnit>& units, std::vector<ChunkPlan>& chunks)
{
    ChunkPlan open;
    bool openHasUnits = false;
    for (const Text2Line& line : page.mLines)
    {
        const int32_t quadsPerChar = LineHasShadow(line) ? 2 : 1;
        const int32_t boxChars = BoxChars(line);
        const int64_t lineQuads = static_cast<int64_t>(std::max(line.mCharCount, boxChars)) * quadsPerChar;
        if (lineQuads <= kText2IndexBufferQuads)
        {
            if (openHasUnits && open.mChars != 0 && open.mChars + line.mCharCount > kText2ChunkChars)
            {
                CloseChunk(chunks, open, units.size());
                openHasUnits = false;
            }
            if (line.mBoxes.empty())
                units.push_back({&line, Ptr<IInlineBox>(), 0});
            for (const Ptr<IInlineBox>& box : line.mBoxes)
                units.push_back({&line, box, box ? box->GetCharCount() : 0});
            open.mChars += line.mCharCount;
            openHasUnits = true;
            continue;
        }
        const int32_t limit = kText2IndexBufferQuads / quadsPerChar;
        if (openHasUnits && open.mChars != 0)
        {
            CloseChunk(chunks, open, units.size());
            openHasUnits = false;
        }
        for (const Ptr<IInlineBox>& box : line.mBoxes)
        {
            if (!box)
                continue;
            const int32_t chars = box->GetCharCount();
            const auto* text = dynamic_cast<const TextInlineBox*>(box.operator->());
            if (open.mChars + chars <= limit || text == nullptr)
            {
                if (open.mChars != 0 && open.mChars + chars > limit)
                    CloseChunk(chunks, open, units.size());
                units.push_back({&line, box, chars});
                open.mChars += chars;
                openHasUnits = true;
                continue;
            }
            // A text box cut where the chunk is full, its rest filling the chunks after.
            size_t at = 0;
            const size_t size = text->GetCodePoints().size();
            while (at < size)
            {
                if (open.mChars >= limit)
                    CloseChunk(chunks, open, units.size());
                const size_t count = std::min(size - at, static_cast<size_t>(limit - open.mChars));
                units.push_back({&line, TextRun(*text, at, count), static_cast<int32_t>(count)});
                open.mChars += static_cast<int32_t>(count);
                openHasUnits = true;
                at += count;
            }
        }
    }
    if (openHasUnits)
        CloseChunk(chunks, open, units.size());
}

} // namespace

const uint16_t kText2BackgroundIndices[42] = {0, 1, 3, 3, 1, 4,  2, 3,  6,  6, 3, 7, 7, 3, 4, 7, 4, 8,  8,  4, 5,
                                              8, 5, 9, 7, 8, 10, 8, 11, 10, 2, 0, 3, 4, 1, 5, 6, 7, 10, 11, 8, 9};

TextGeometry::TextGeometry(int32_t charCount, IDeletedCallback* deletedCallback)
    : mCharCount(charCount), mVertexCount(charCount > 0 ? charCount * 4 : 0), mpDeletedCallback(deletedCallback)
{
}

TextGeometry::~TextGeometry()
{
    for (QXTexture* texture : mWatchedTextures)
        texture->mReleaseListeners.RemoveCallbacksOfObject(this);
}

void TextGeometry::OnTextureReleased(QXTexture* texture)
{
    if (mpDeletedCallback != nullptr)
        mpDeletedCallback->OnGeometryTextureReleased();
    const auto at = std::lower_bound(mWatchedTextures.begin(), mWatchedTextures.end(), texture);
    if (at == mWatchedTextures.end() || *at != texture)
        return;
    mWatchedTextures.erase(at);
    texture->mReleaseListeners.RemoveCallbacksOfObject(this);
}

TextQuadBatchPair& TextGeometry::GetQuadBatches(int32_t count)
{
    if (!mpQuadBatches)
    {
        const size_t size = count > 0 ? static_cast<size_t>(count) : 0;
        mTextureByChar.assign(size, nullptr);
        mShadowTextureByChar.assign(size, nullptr);
        mpQuadBatches = std::make_unique<TextQuadBatchPair>(&mTextureByChar, &mShadowTextureByChar);
        mpQuadBatches->ExpectGlyphs(size);
    }
    return *mpQuadBatches;
}

void TextGeometry::Finalize()
{
    if (!mpQuadBatches)
        return;
    mVertexCount = static_cast<int32_t>(mpQuadBatches->GetVertexCount());
    mBatches.clear();
    mShadowBatches.clear();
    if (mVertexCount > 0)
    {
        mVertices.clear();
        mVertices.resize(static_cast<size_t>(mVertexCount));
        mVerticesWritten =
            static_cast<int32_t>(mpQuadBatches->WriteVertices(mVertices.data(), mBatches, mShadowBatches));
        mpQuadBatches->CollectFonts(mFonts);
        // Whatever the batches left unwritten draws as nothing rather than as stale memory.
        for (size_t v = static_cast<size_t>(std::max(mVerticesWritten, 0)); v < mVertices.size(); ++v)
            mVertices[v] = TextVertex{};
    }
    mbUploadPending = mVertexCount > 0;
    mpQuadBatches.reset();
    for (QXTexture* texture : mWatchedTextures)
        texture->mReleaseListeners.RemoveCallbacksOfObject(this);
    mWatchedTextures.clear();
    for (const std::vector<TextDrawBatch>* layer : {&mShadowBatches, &mBatches})
        for (const TextDrawBatch& batch : *layer)
            if (batch.mpTexture != nullptr)
                mWatchedTextures.push_back(batch.mpTexture);
    std::sort(mWatchedTextures.begin(), mWatchedTextures.end());
    mWatchedTextures.erase(std::unique(mWatchedTextures.begin(), mWatchedTextures.end()), mWatchedTextures.end());
    for (size_t t = 0; t < mWatchedTextures.size();)
    {
        // A texture that refuses the listener is not watched: the chunk must not remove it later.
        auto* delegate = new TextGeometryReleaseDelegate(this, mWatchedTextures[t]);
        if (!mWatchedTextures[t]->mReleaseListeners.AddCallback(delegate))
        {
            delete delegate;
            mWatchedTextures.erase(mWatchedTextures.begin() + static_cast<std::ptrdiff_t>(t));
            continue;
        }
        ++t;
    }
}

TextGeometryGroup::TextGeometryGroup(float minWidth, float minHeight, float extrudeX, float extrudeY, uint32_t flags)
    : mMinWidth(minWidth), mMinHeight(minHeight), mExtrudeX(extrudeX), mExtrudeY(extrudeY), mFlags(flags)
{
}

TextGeometryGroup::~TextGeometryGroup()
{
    while (!mGeometries.empty())
        mGeometries.pop_back();
}

void TextGeometryGroup::AddGeometry(std::unique_ptr<TextGeometry> geometry)
{
    if (geometry)
        mGeometries.push_back(std::move(geometry));
}

void TextGeometryGroup::FinalizeBackground(float left, float right, float bottom, float top)
{
    mExtentsMin = Vector2(left, bottom);
    mExtentsMax = Vector2(right, top);
    if ((mFlags & Text2GeometryFlags::kBackground) == 0)
        return;
    if (right - left < mMinWidth)
    {
        if (mFlags & Text2GeometryFlags::kLeft)
            right = mMinWidth;
        else if (mFlags & Text2GeometryFlags::kCentre)
        {
            left = -mMinWidth / 2.0f;
            right = mMinWidth / 2.0f;
        }
        else
            left = right - mMinWidth;
    }
    if (top - bottom < mMinHeight)
    {
        if (mFlags & Text2GeometryFlags::kTop)
            bottom = top - mMinHeight;
        else if (mFlags & Text2GeometryFlags::kBottom)
            top = mMinHeight;
        else
        {
            const float half = (mMinHeight - (top - bottom)) / 2.0f;
            top += half;
            bottom -= half;
        }
    }
    const float ex = mExtrudeX;
    const float ey = mExtrudeY;
    const TextBackgroundVertex shape[12] = {
        {left - ex, top}, {left - ex, bottom},  {left, top + ey},  {left, top},
        {left, bottom},   {left, bottom - ey},  {right, top + ey}, {right, top},
        {right, bottom},  {right, bottom - ey}, {right + ex, top}, {right + ex, bottom},
    };
    std::memcpy(mBackground, shape, sizeof(mBackground));
    mbHasBackground = true;
    mbBackgroundUploadPending = true;
    mExtentsMin = Vector2(left - ex, bottom - ey);
    mExtentsMax = Vector2(right + ex, top + ey);
}

std::unique_ptr<TextGeometryGroup> BuildGeometry(Text2Layout& layout, const Text2GeometrySettings& settings,
                                                 TextGeometry::IDeletedCallback* deletedCallback)
{
    auto group = std::make_unique<TextGeometryGroup>(settings.mMinWidth, settings.mMinHeight, settings.mExtrudeX,
                                                     settings.mExtrudeY, settings.mFlags);
    const Text2Page* page = layout.GetPage(settings.mPage);
    if (page == nullptr)
    {
        group->FinalizeBackground(0.0f, 0.0f, 0.0f, 0.0f);
        return group;
    }
    const uint32_t flags = settings.mFlags;
    float y = 0.0f;
    if (flags & Text2GeometryFlags::kMiddle)
        y = page->mHeight * 0.5f;
    else if (flags & Text2GeometryFlags::kBottom)
        y = page->mHeight;
    float minX = 0.0f;
    float maxX = 0.0f;
    float minY = 0.0f;
    float maxY = 0.0f;

    std::vector<GeometryUnit> units;
    std::vector<ChunkPlan> chunks;
    PlanChunks(*page, units, chunks);

    const Text2Line* current = nullptr;
    float x = 0.0f;
    float zero = 0.0f;
    size_t u = 0;
    for (const ChunkPlan& plan : chunks)
    {
        auto geometry = std::make_unique<TextGeometry>(plan.mChars, deletedCallback);
        TextQuadBatchPair& batches = geometry->GetQuadBatches(plan.mChars);
        int32_t index = 0;
        for (; u < plan.mEnd; ++u)
        {
            const GeometryUnit& unit = units[u];
            if (unit.mpLine != current)
            {
                if (current != nullptr && settings.mbLeadingFix)
                    y += (1.0f - layout.mLeading) * current->mHeight;
                current = unit.mpLine;
                maxY = std::max(maxY, y);
                y -= current->mHeight;
                minY = std::min(minY, y);
                if (flags & Text2GeometryFlags::kCentre)
                    x = -current->mWidth / 2.0f;
                else if (flags & Text2GeometryFlags::kRight)
                    x = -current->mWidth;
                else
                    x = 0.0f;
                zero = y + current->mDepth;
            }
            if (!unit.mBox)
                continue;
            unit.mBox->Emit(x, zero, current->mLineDescent, index, batches);
            index += unit.mChars;
            minX = std::min(minX, x);
            x += unit.mBox->GetWidth();
            maxX = std::max(maxX, x);
        }
        geometry->Finalize();
        group->AddGeometry(std::move(geometry));
    }
    group->FinalizeBackground(minX, maxX, minY, maxY);
    return group;
}

std::vector<TextGeometryDraw> PlanTextGeometryDraws(const TextGeometry& geometry, int32_t visible)
{
    std::vector<TextGeometryDraw> draws;
    if (geometry.mVerticesWritten <= 0)
        return draws;
    struct Layer
    {
        const std::vector<TextDrawBatch>* mpBatches;
        const std::vector<QXTexture*>* mpTextures;
        bool mbShadow;
    };
    std::vector<Layer> layers;
    if (!geometry.mShadowBatches.empty())
        layers.push_back({&geometry.mShadowBatches, &geometry.mShadowTextureByChar, true});
    layers.push_back({&geometry.mBatches, &geometry.mTextureByChar, false});
    uint32_t start = 0;
    for (const Layer& layer : layers)
    {
        const size_t shown =
            std::min(layer.mpTextures->size(), static_cast<size_t>(std::max(visible, static_cast<int32_t>(0))));
        for (const TextDrawBatch& batch : *layer.mpBatches)
        {
            const auto k = static_cast<int32_t>(
                std::count(layer.mpTextures->begin(), layer.mpTextures->begin() + static_cast<std::ptrdiff_t>(shown),
                           batch.mpTexture));
            // Characters without a quad (spaces) leave null entries, which a batch of quads without
            // a texture would count too: never draw past the batch's own quads.
            const int32_t quads = std::min(k, static_cast<int32_t>(batch.mIndexCount / 6));
            if (quads > 0)
                draws.push_back({layer.mbShadow, batch.mbDistanceField != 0, batch.mpTexture, start, quads});
            start += batch.mIndexCount;
        }
    }
    return draws;
}

std::vector<int32_t> SplitTextReveal(const TextGeometryGroup& group, int32_t first, int32_t last)
{
    std::vector<int32_t> out;
    int64_t remaining = static_cast<int64_t>(last) - first;
    for (const std::unique_ptr<TextGeometry>& geometry : group.mGeometries)
    {
        out.push_back(static_cast<int32_t>(std::clamp<int64_t>(remaining, 0, geometry->mCharCount)));
        remaining -= geometry->mCharCount;
    }
    return out;
}
