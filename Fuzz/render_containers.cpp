// libFuzzer target of the render layer's containers: the first byte picks one (0: a texture's region
// headers, 1: a glyph table, 2 and 3: toon gradient bands as an array and as a list, 4 and 5:
// texture handles as an array and as a list; then the mesh render object's: 6 its mesh list, 7 and
// 8 its texture overrides by key and by name, 9 to 14 its record arrays of light-environment
// groups, material transforms, mesh instances, levels of detail, texture instances and vertex
// animation, 15 the set of meshes); the rest is read into it as a binary meta stream. A container
// that reads must equal its copy, write, read back and write the same bytes again. The records
// store nothing, so their containers only read: a read that fails leaves no element half-made, one
// that succeeds holds no more elements than it was given bytes, repeated keys make one entry, and
// a copy holds as many.
// With RENDER_CONTAINERS_FUZZ_SEEDS=<folder> set, seeds of each are written there.

#include "FuzzSupport.h"
#include "mesh/MeshContainers.h"
#include "mesh/MeshStartUp.h"
#include "meta/MetaOperations.h"
#include "render/RenderContainers.h"

#include <cstdlib>
#include <type_traits>

namespace
{
using GlyphTable = Map<unsigned int, Font::GlyphInfo, std::less<unsigned int>>;
using TextureKeyMap = Map<int, Handle<QXTexture>, std::less<int>>;
using TextureNameMap = Map<Symbol, Handle<QXTexture>, std::less<Symbol>>;
using MeshSet = Set<D3DMesh*, std::less<D3DMesh*>>;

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

// The stream's result for reading a C (-1: the stream does not open).
template <class C>
int32_t ReadResult(const uint8_t* data, size_t size, C& container)
{
    MetaStream stream;
    if (!stream.Attach(FuzzInputStream(data, size), eMetaStreamMode_Read, MetaStreamParams()))
        return -1;
    return MetaSerializeObject(&stream, &container, GetMetaClassDescription<C>());
}

template <class C>
int32_t ElementCount(const C& container)
{
    if constexpr (requires { container.mSize; })
        return container.mSize;
    else
        return static_cast<int32_t>(container.size());
}

// Containers whose elements store nothing: read only. Every element is whole (it is walked,
// destroyed and, when the elements can be copied, copied); a successful read holds no more
// elements than the input had bytes. (The records have no comparison of their own: the default
// one compares their bytes, padding included, so a copy is held to its count.)
template <class C>
void FuzzReadOnlyContainer(const uint8_t* data, size_t size)
{
    C container;
    const int32_t result = ReadResult(data, size, container);
    if (result != -1 && result != eMetaOp_Fail && result != eMetaOp_Succeed && result != eMetaOp_OutOfMemory)
        std::abort();
    const int32_t count = ElementCount(container);
    if (count < 0 || (result == eMetaOp_Succeed && static_cast<size_t>(count) > size))
        std::abort();
    if constexpr (requires { container.mCapacity; })
    {
        if (container.mSize > container.mCapacity)
            std::abort();
    }
    ContainerInterface& generic = container;
    for (int32_t i = 0; i < count; ++i)
    {
        if (generic.GetElement(i) == nullptr)
            std::abort();
    }
    if constexpr (std::is_copy_constructible_v<C>)
    {
        C copy(container);
        if (ElementCount(copy) != count)
            std::abort();
    }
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

    DCArray<Handle<D3DMesh>> meshes;
    meshes.Push(Handle<D3DMesh>(ResourceAddress("hero.d3dmesh")));
    meshes.Push(Handle<D3DMesh>(ResourceAddress("hat.d3dmesh")));
    WriteRenderContainerSeed(folder, 6, 6, meshes);
    TextureKeyMap byKey;
    byKey[2] = Handle<QXTexture>(ResourceAddress("skin.d3dtx"));
    byKey[-1] = Handle<QXTexture>(ResourceAddress("eyes.d3dtx"));
    WriteRenderContainerSeed(folder, 7, 7, byKey);
    TextureNameMap byName;
    byName[Symbol("Wall")] = Handle<QXTexture>(ResourceAddress("wall.d3dtx"));
    WriteRenderContainerSeed(folder, 8, 8, byName);
    DCArray<QXLightEnvGroupInstance> groups;
    groups.AddDefault();
    WriteRenderContainerSeed(folder, 9, 9, groups);
    DCArray<QXMaterialTransformInstance> transforms;
    transforms.AddDefault();
    WriteRenderContainerSeed(folder, 10, 10, transforms);
    DCArray<MeshInstance> instances;
    WriteRenderContainerSeed(folder, 11, 11, instances);
    DCArray<MeshLODInstance> lods;
    lods.AddDefault();
    WriteRenderContainerSeed(folder, 12, 12, lods);
    DCArray<MeshTextureInstance> textures;
    WriteRenderContainerSeed(folder, 13, 13, textures);
    DCArray<MeshVertexAnimationInstance> animation;
    WriteRenderContainerSeed(folder, 14, 14, animation);
    MeshSet set;
    set.insert(nullptr);
    WriteRenderContainerSeed(folder, 15, 15, set);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartFuzzEngine(&StartUpToMesh);
    RegisterRenderContainers();
    if (const char* folder = std::getenv("RENDER_CONTAINERS_FUZZ_SEEDS"))
        WriteRenderContainerSeeds(folder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    switch (data[0] % 16)
    {
    case 0: FuzzContainer<DCArray<QXTexture::RegionStreamHeader>>(data + 1, size - 1); break;
    case 1: FuzzContainer<GlyphTable>(data + 1, size - 1); break;
    case 2: FuzzContainer<DCArray<QXToonGradientRegion>>(data + 1, size - 1); break;
    case 3: FuzzContainer<List<QXToonGradientRegion>>(data + 1, size - 1); break;
    case 4: FuzzContainer<DCArray<Handle<QXTexture>>>(data + 1, size - 1); break;
    case 5: FuzzContainer<List<Handle<QXTexture>>>(data + 1, size - 1); break;
    case 6: FuzzContainer<DCArray<Handle<D3DMesh>>>(data + 1, size - 1); break;
    case 7: FuzzContainer<TextureKeyMap>(data + 1, size - 1); break;
    case 8: FuzzContainer<TextureNameMap>(data + 1, size - 1); break;
    case 9: FuzzReadOnlyContainer<DCArray<QXLightEnvGroupInstance>>(data + 1, size - 1); break;
    case 10: FuzzReadOnlyContainer<DCArray<QXMaterialTransformInstance>>(data + 1, size - 1); break;
    case 11: FuzzReadOnlyContainer<DCArray<MeshInstance>>(data + 1, size - 1); break;
    case 12: FuzzReadOnlyContainer<DCArray<MeshLODInstance>>(data + 1, size - 1); break;
    case 13: FuzzReadOnlyContainer<DCArray<MeshTextureInstance>>(data + 1, size - 1); break;
    case 14: FuzzReadOnlyContainer<DCArray<MeshVertexAnimationInstance>>(data + 1, size - 1); break;
    default: FuzzReadOnlyContainer<MeshSet>(data + 1, size - 1); break;
    }
    return 0;
}
