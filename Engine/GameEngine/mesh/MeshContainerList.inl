// The container instantiations of the mesh layer, over the mesh render object's own records,
// expanded like meta/ContainerInstantiationList.inl (CONTAINER for sequences, SORTED_CONTAINER for
// maps and sets): extern declarations in mesh/MeshContainers.h, compiled descriptions, start-up rows
// and stream operations in mesh/MeshContainers.cpp. New lines go at the end.
//
// (No include guard: the file is included once per expansion.)

CONTAINER(DCArray<MeshInstance>)
CONTAINER(DCArray<MeshLODInstance>)
CONTAINER(DCArray<MeshTriangleSetInstance>)
CONTAINER(DCArray<MeshTextureInstance>)
CONTAINER(DCArray<MeshBonePaletteInstance>)
CONTAINER(DCArray<MeshVertexStateInstance>)
CONTAINER(DCArray<MeshVertexAnimationInstance>)
CONTAINER(DCArray<MeshLegacyTextureAnimatedValues>)
CONTAINER(DCArray<QXLightEnvGroupInstance>)
CONTAINER(DCArray<QXMaterialInstance>)
CONTAINER(DCArray<QXMaterialTransformInstance>)
SORTED_CONTAINER(Map<int, Handle<QXTexture>, std::less<int>>)
SORTED_CONTAINER(Map<Symbol, Handle<QXTexture>, std::less<Symbol>>)
SORTED_CONTAINER(Set<D3DMesh*, std::less<D3DMesh*>>)
