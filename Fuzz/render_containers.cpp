// libFuzzer target of the render layer's containers: the first byte picks one (0: a texture's region
// headers, 1: a glyph table, 2 and 3: toon gradient bands as an array and as a list, 4 and 5:
// texture handles as an array and as a list); the rest is read into it as a binary meta stream. A
// container that reads must equal its copy, write, read back and write the same bytes again. With
// RENDER_CONTAINERS_FUZZ_SEEDS=<folder> set, seeds of each are written there.

#include "FuzzSupport.h"
#include "meta/MetaOperations.h"
#include "properties/PropertiesStartUp.h"
#include "render/RenderContainers.h"

#include <cstdlib>

namespace
{
using GlyphTable = Map<unsigned int, Font::GlyphInfo, std::less<unsigned int>>;

template <class C>
void RequireEqualToCopy(C& container)
{
    C copy(container);
    MetaOperationEquivalence record{false, &copy};
    PerformMetaOperation(&container, GetMetaClassDescription<C>(), nullptr, eMetaOpId_Equivalence,
                         &MetaOperation_Equivalence_Default, &record);
    if (!record.mbEqual)
        std::abort();
}

template <class C>
void FuzzContainer(const uint8_t* data, size_t size)
{
    ReadWriteAndCompareFuzzObject<C>(data, size, [](C& container) { RequireEqualToCopy(container); });
}

template <class C>
void WriteRenderContainerSeed(const char* folder, int seed, uint8_t kind, C& container)
{
    std::vector<uint8_t> bytes = {kind};
    const std::vector<uint8_t> body = StreamBytes(WriteFuzzObject(container));
    bytes.insert(bytes.end(), body.begin(), body.end());
    WriteSeedBytes(folder, seed, ".bin", bytes);
}

void WriteRenderContainerSeeds(const char* folder)
{
    DCArray<QXTexture::RegionStreamHeader> regions;
    regions.AddDefault();
    regions.AddDefault();
    WriteRenderContainerSeed(folder, 0, 0, regions);
    GlyphTable glyphs;
    glyphs[65].mXAdvance = 8.0f;
    glyphs[66].mWidth = 7.0f;
    WriteRenderContainerSeed(folder, 1, 1, glyphs);
    DCArray<QXToonGradientRegion> bands;
    bands.AddDefault()->mSize = 0.5f;
    WriteRenderContainerSeed(folder, 2, 2, bands);
    List<QXToonGradientRegion> bandList;
    bandList.emplace_back().mGradientSize = 0.25f;
    WriteRenderContainerSeed(folder, 3, 3, bandList);
    DCArray<Handle<QXTexture>> handles;
    *handles.AddDefault() = Handle<QXTexture>(ResourceAddress("page.d3dtx"));
    WriteRenderContainerSeed(folder, 4, 4, handles);
    List<Handle<QXTexture>> handleList;
    handleList.push_back(Handle<QXTexture>(ResourceAddress("other.d3dtx")));
    WriteRenderContainerSeed(folder, 5, 5, handleList);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartFuzzEngine(&StartUpToProperties);
    RegisterRenderContainers();
    if (const char* folder = std::getenv("RENDER_CONTAINERS_FUZZ_SEEDS"))
        WriteRenderContainerSeeds(folder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    switch (data[0] % 6)
    {
    case 0: FuzzContainer<DCArray<QXTexture::RegionStreamHeader>>(data + 1, size - 1); break;
    case 1: FuzzContainer<GlyphTable>(data + 1, size - 1); break;
    case 2: FuzzContainer<DCArray<QXToonGradientRegion>>(data + 1, size - 1); break;
    case 3: FuzzContainer<List<QXToonGradientRegion>>(data + 1, size - 1); break;
    case 4: FuzzContainer<DCArray<Handle<QXTexture>>>(data + 1, size - 1); break;
    default: FuzzContainer<List<Handle<QXTexture>>>(data + 1, size - 1); break;
    }
    return 0;
}
