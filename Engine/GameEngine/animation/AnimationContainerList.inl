// The container instantiations of the animation resource, expanded like
// meta/ContainerInstantiationList.inl (CONTAINER for sequences): extern declarations in
// animation/AnimationContainers.h, compiled descriptions, start-up rows and stream operations in
// animation/AnimationContainers.cpp. New lines go at the end.
//
// (No include guard: the file is included once per expansion.)

CONTAINER(DCArray<Ptr<AnimationValueInterfaceBase>>)
SORTED_CONTAINER(Map<String, TransitionMap::TransitionMapInfo, std::less<String>>)
