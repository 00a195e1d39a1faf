// The container instantiations of skeletons, expanded like meta/ContainerInstantiationList.inl
// (CONTAINER for sequences): extern declarations in skeleton/SkeletonContainers.h, compiled
// descriptions, start-up rows and stream operations in skeleton/SkeletonContainers.cpp. New lines
// go at the end.
//
// (No include guard: the file is included once per expansion.)

CONTAINER(DCArray<Skeleton::Entry>)
CONTAINER(DCArray<SklNodeData>)
CONTAINER(DCArray<Procedural_LookAt::Constraint>)
