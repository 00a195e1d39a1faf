// The container instantiations of the walking layer, expanded like meta/ContainerInstantiationList.inl
// (CONTAINER for sequences, SORTED_CONTAINER for maps and sets): extern declarations in
// movement/LocomotionContainers.h, compiled descriptions, start-up rows and stream operations in
// movement/LocomotionContainers.cpp. New lines go at the end.
//
// (No include guard: the file is included once per expansion.)

SORTED_CONTAINER(Map<String, LocomotionDB::AnimationInfo, std::less<String>>)
CONTAINER(DCArray<LocomotionDB::AnimationInfo*>)
CONTAINER(DCArray<CorrespondencePoint>)
CONTAINER(DCArray<BlendEntry>)
