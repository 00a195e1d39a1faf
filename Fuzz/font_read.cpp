// libFuzzer target of font files ("font"): the input is read as a font through the binary meta
// stream. A count beyond the bytes left fails the read cleanly; a font that reads answers every
// glyph lookup (its glyphs, code 0 and codes it lacks) with a glyph of its own or the shared empty
// glyph, names pages inside its array or none, counts its pages' memory as font textures and is
// destroyed with nothing left alive on the device and no bytes counted. Run with -malloc_limit_mb
// to hold every allocation below the inputs' size. With FONT_READ_FUZZ_SEEDS=<folder> set, fonts
// written by the engine's writer (the tests' F10, plain and with distance-field pages) go there first.

#include "FuzzRecordingDevice.h"
#include "core/jobs/CallbackQueues.h"
#include "properties/PropertiesStartUp.h"
#include "render/Font.h"
#include "render/GFXPlatform.h"
#include "render/GPUMemoryRecord.h"
#include "render/GPUMemoryStats.h"
#include "render/RenderContainers.h"
#include "render/RenderDeviceCreation.h"
#include "support/F10Font.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace
{
uint64_t gRead = 0;
uint64_t gRefused = 0;
size_t gBaseline = 0;

void RequireFont(bool holds)
{
    if (!holds)
        std::abort();
}

// F10 with its page filled on the device (and a second page when asked), written whole.
std::vector<uint8_t> WrittenFont(bool distanceField, bool twoPages)
{
    std::unique_ptr<Font> font = MakeF10Font();
    font->mIsDistanceField = distanceField;
    font->mTexturePages.ClearElements();
    for (int32_t i = 0; i < (twoPages ? 2 : 1); ++i)
    {
        QXTexture page;
        page.mSurfaceFormat = eSurface_RGBA8;
        page.mWidth = 4;
        page.mHeight = 4;
        page.mNumMipLevels = 1;
        page.mResourceUsage = eResourceUsage_System;
        RequireFuzzSetUp(page.CreateD3DTexture(nullptr, 0), "seed page");
        page.mNumSurfacesLoaded = page.mNumSurfacesRequested = page.mNumSurfacesRequired = 1;
        QXTextureLockParams request;
        request.mUpload = true;
        QXTextureLockedRegion region;
        if (void* data = page.Lock(region, request))
            std::memset(data, 0x7F + i, static_cast<size_t>(region.mSlicePitch) * region.mDepth);
        page.Unlock(region);
        font->mTexturePages.Push(page);
    }
    if (twoPages)
        font->mGlyphInfo['B'].mTexturePage = 1;
    return StreamBytes(WriteFuzzObject(*font));
}

void WriteFontSeeds(const char* folder)
{
    WriteSeedBytes(folder, 0, ".font", WrittenFont(false, false));
    WriteSeedBytes(folder, 1, ".font", WrittenFont(true, true));
    Font empty;
    WriteSeedBytes(folder, 2, ".font", StreamBytes(WriteFuzzObject(empty)));
}

void PrintFontOutcomes()
{
    std::fprintf(stderr, "fonts: %llu read, %llu refused\n", (unsigned long long)gRead, (unsigned long long)gRefused);
}

void CheckReadFont(Font& font)
{
    const Font empty;
    const Font::GlyphInfo& shared = empty.GetGlyph(1);
    for (uint32_t code : {0u, 32u, 65u, 0x20ACu, 0x10FFFFu, 0xFFFFFFFFu})
    {
        const Font::GlyphInfo& glyph = font.GetGlyph(code);
        bool own = &glyph == &shared;
        for (const auto& entry : font.mGlyphInfo)
            own = own || &entry.second == &glyph;
        RequireFont(own);
        QXTexture* page = font.GetTexturePage(glyph.mTexturePage);
        RequireFont(page == nullptr || (glyph.mTexturePage >= 0 && glyph.mTexturePage < font.mTexturePages.GetSize()));
    }
    for (int32_t i = 0; i < font.mTexturePages.GetSize(); ++i)
        RequireFont(font.mTexturePages[i].mGPUMemory.mCategory == eGPUMemory_FontTexture);
    font.RequestResident();
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartFuzzEngine(&StartUpToProperties);
    RequireFuzzSetUp(CallbackQueues::Create(), "callback queues");
    RegisterRenderContainers();
    d3d11rec::ResetRecording();
    d3d11rec::SetLogMode(d3d11rec::LogMode::CountOnly);
    RequireFuzzSetUp(CreateRenderDevice() && StartGFXPlatform(), "recording render device");
    if (const char* folder = std::getenv("FONT_READ_FUZZ_SEEDS"))
        WriteFontSeeds(folder);
    gBaseline = d3d11rec::Census().size();
    std::atexit(&PrintFontOutcomes);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    {
        Font font;
        if (ReadFuzzObject(FuzzInputStream(data, size), font))
        {
            ++gRead;
            CheckReadFont(font);
        }
        else
            ++gRefused;
        // The pages' pixel data reads from the input, which goes when this call ends.
        for (int32_t i = 0; i < font.mTexturePages.GetSize(); ++i)
            font.mTexturePages[i].mpPixelData = nullptr;
    }
    d3d11rec::ClearMessages();
    if (d3d11rec::Census().size() != gBaseline || GetGPUMemoryStats().mTotal.load() != 0)
        std::abort();
    return 0;
}
