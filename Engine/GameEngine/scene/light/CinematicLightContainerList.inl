// The container instantiations of the cinematic lights, expanded like meta/ContainerInstantiationList.inl:
// extern declarations in scene/light/CinematicLightContainers.h, compiled descriptions, start-up rows
// and stream operations in scene/light/CinematicLightDescriptions.cpp.
//
// (No include guard: the file is included once per expansion.)

CONTAINER(DCArray<CinematicLight::LightRigEntry>)
