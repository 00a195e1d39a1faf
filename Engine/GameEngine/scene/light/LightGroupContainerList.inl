// The container instantiations of the light group instances, expanded like
// meta/ContainerInstantiationList.inl: extern declarations in scene/light/LightGroupInstance.h,
// compiled descriptions, start-up rows and stream operations in
// scene/light/LightGroupInstanceDescriptions.cpp.
//
// (No include guard: the file is included once per expansion.)

CONTAINER(DCArray<LightGroupInstance::SHLightEntry>)
CONTAINER(DCArray<LightGroupInstance>)
