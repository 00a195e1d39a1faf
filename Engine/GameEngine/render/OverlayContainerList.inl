// The container instantiations of overlays and sprite sheets, expanded like
// meta/ContainerInstantiationList.inl: extern declarations in render/OverlayContainers.h, compiled
// descriptions, start-up rows and stream operations in render/OverlayContainers.cpp. New lines go at
// the end.
//
// (No include guard: the file is included once per expansion.)

CONTAINER(DCArray<QXOverlayObjectData_Sprite>)
CONTAINER(DCArray<QXOverlayObjectData_Text>)
CONTAINER(DCArray<ParticleSprite::Animation>)
CONTAINER(SArray<Handle<QXTexture>, 1>)
