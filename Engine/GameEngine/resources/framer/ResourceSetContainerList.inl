// The container instantiations that come with resource sets and the framer, expanded like
// meta/ContainerInstantiationList.inl (CONTAINER for sequences, SORTED_CONTAINER for maps and sets):
// extern declarations in resources/framer/ResourceSetTypes.h, compiled descriptions, start-up rows
// and stream operations in resources/framer/ResourceSetTypes.cpp. The instantiations over counted
// pointers (sets by name, the framer's waiting folders) and over resource addresses wait until those
// element types are described. New lines go at the end.
//
// (No include guard: the file is included once per expansion.)

CONTAINER(DCArray<ResourcePatchSet::SetData>)
CONTAINER(DCArray<ResourceFramer::ResourceLocationConfiguration>)
