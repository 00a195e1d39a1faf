// The container instantiations of the material records, expanded like
// meta/ContainerInstantiationList.inl: extern declarations in render/materials/MaterialContainers.h,
// compiled descriptions, start-up rows and stream operations in
// render/materials/MaterialDescriptions.cpp. New lines go at the end.
//
// (No include guard: the file is included once per expansion.)

CONTAINER(DCArray<QXMaterialParameter>)
CONTAINER(DCArray<QXMaterialTexture>)
CONTAINER(DCArray<QXMaterialTransform2D>)
CONTAINER(DCArray<QXMaterialNestedMaterial>)
CONTAINER(DCArray<QXMaterialPreShader>)
CONTAINER(DCArray<QXMaterialStaticParameter>)
CONTAINER(DCArray<QXMaterialTextureParam>)
CONTAINER(DCArray<QXMaterialPassData>)
CONTAINER(DCArray<QXMaterialRuntimeProperty>)
CONTAINER(DCArray<MeshSceneLightmapData::Entry>)
