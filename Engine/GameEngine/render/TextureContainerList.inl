// The container instantiations of textures, expanded like meta/ContainerInstantiationList.inl
// (CONTAINER for sequences): extern declarations in render/TextureContainers.h, compiled
// descriptions, start-up rows and stream operations in render/TextureContainers.cpp. New lines go at
// the end.
//
// (No include guard: the file is included once per expansion.)

CONTAINER(DCArray<QXToonGradientRegion>)
CONTAINER(List<QXToonGradientRegion>)
CONTAINER(DCArray<Handle<QXTexture>>)
CONTAINER(List<Handle<QXTexture>>)
CONTAINER(DCArray<QXTexture::RegionStreamHeader>)
