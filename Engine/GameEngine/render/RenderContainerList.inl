// The container instantiations of the render layer, expanded like meta/ContainerInstantiationList.inl
// (CONTAINER for sequences, SORTED_CONTAINER for maps and sets): extern declarations in
// render/RenderContainers.h, compiled descriptions, start-up rows and stream operations in
// render/RenderContainers.cpp. New lines go at the end.
//
// (No include guard: the file is included once per expansion.)

SORTED_CONTAINER(Map<int, QXTexture*, std::less<int>>)
SORTED_CONTAINER(Map<unsigned int, Font::GlyphInfo, std::less<unsigned int>>)
CONTAINER(DCArray<Handle<QXTexture>>)
CONTAINER(List<Handle<QXTexture>>)
CONTAINER(DCArray<QXToonGradientRegion>)
CONTAINER(List<QXToonGradientRegion>)
CONTAINER(DCArray<QXTexture::RegionStreamHeader>)
CONTAINER(DCArray<QXTexture>)
CONTAINER(DCArray<QXMeshBatch>)
CONTAINER(DCArray<QXMeshLOD>)
CONTAINER(DCArray<QXMeshTexture>)
CONTAINER(DCArray<QXMeshMaterial>)
CONTAINER(DCArray<QXMeshMaterialOverride>)
CONTAINER(DCArray<QXMeshBonePaletteEntry>)
CONTAINER(DCArray<DCArray<QXMeshBonePaletteEntry>>)
CONTAINER(DCArray<QXMeshLocalTransformEntry>)
CONTAINER(DCArray<DCArray<QXMeshLocalTransformEntry>>)
CONTAINER(DCArray<QXMeshCPUSkinningEntry>)
CONTAINER(DCArray<HandleBase>)
CONTAINER(DCArray<Handle<D3DMesh>>)
CONTAINER(List<Handle<D3DMesh>>)
SORTED_CONTAINER(Map<ulong32, Font::GlyphInfo, std::less<ulong32>>)
CONTAINER(DCArray<FontConfig>)
SORTED_CONTAINER(Map<FontTool_EnumLanguageSet, DCArray<FontConfig>, std::less<FontTool_EnumLanguageSet>>)
