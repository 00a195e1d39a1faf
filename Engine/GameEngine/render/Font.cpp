#include "render/Font.h"

#include "render/GPUMemoryRecord.h"
#include "render/RenderFrameUpdateList.h"
#include "render/RenderThread.h"
#include "render/d3d11/QXTextureBase.h"

#include <iterator>

Font::~Font()
{
    // Worker threads (and the main thread while the render thread owns the device) wait for it.
    const bool takeDevice = RenderThread::Exists() && !RenderThread::CanUseDevice();
    if (takeDevice)
        RenderThread::LockDevice();
    mTexturePages.ClearElements();
    mGlyphInfo.clear();
    mName = String();
    if (takeDevice)
        RenderThread::UnlockDevice();
}

const Font::GlyphInfo& Font::FindGlyph(uint32_t code) const
{
    static const GlyphInfo sEmptyGlyph;
    const auto found = mGlyphInfo.find(code);
    if (found != mGlyphInfo.end() && found->second.mGlyph.right - found->second.mGlyph.left != 0.0f)
        return found->second;
    if (!mGlyphInfo.empty() && mGlyphInfo.begin()->first == 0)
        return mGlyphInfo.begin()->second;
    return sEmptyGlyph;
}

void Font::BuildGlyphTable()
{
    constexpr unsigned int kTableEnd = 0x10000;
    const auto last = mGlyphInfo.lower_bound(kTableEnd);
    const size_t size = last == mGlyphInfo.begin() ? 0 : static_cast<size_t>(std::prev(last)->first) + 1;
    mGlyphTable.assign(size, nullptr);
    for (size_t code = 0; code < size; ++code)
        mGlyphTable[code] = &FindGlyph(static_cast<uint32_t>(code));
    mGlyphTableCount = mGlyphInfo.size();
}

void Font::RequestResident(RenderFrameUpdateList* list) const
{
    if (list == nullptr)
    {
        if (!RenderThread::Exists())
            return;
        list = RenderThread::GetCurrentUpdateList();
        if (list == nullptr)
            return;
    }
    const auto frame = static_cast<uint32_t>(list->GetFrameNumber());
    QXRenderResource::SetLastUsedFrame(const_cast<Font*>(this), frame);
    for (int32_t i = 0; i < mTexturePages.GetSize(); ++i)
    {
        auto& page = const_cast<QXTexture&>(mTexturePages[i]);
        if (!list->UpdateTexture(&page, 2, static_cast<float>(page.mNumMipLevels)))
            QXRenderResource::SetLastUsedFrame(&page, frame);
    }
}

uint32_t Font::GetGPUMemorySize() const
{
    uint64_t bytes = 0;
    for (int32_t i = 0; i < mTexturePages.GetSize(); ++i)
        bytes += mTexturePages[i].mGPUMemory.mSize;
    return bytes > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(bytes);
}

void Font::AccountPagesAsFontTextures()
{
    for (int32_t i = 0; i < mTexturePages.GetSize(); ++i)
        AccountTextureMemory(mTexturePages[i], eGPUMemory_FontTexture);
}

void Font::OnReleaseDeviceObjects()
{
    for (int32_t i = 0; i < mTexturePages.GetSize(); ++i)
        mTexturePages[i].ReleaseDeviceObjects();
}
