// The container instantiations that come with the handle records, expanded like
// meta/ContainerInstantiationList.inl (CONTAINER for sequences, SORTED_CONTAINER for maps and sets):
// extern declarations in resources/HandleRecordTypes.h, compiled descriptions, start-up rows and
// stream operations in resources/HandleRecordTypes.cpp. The instantiations of resource types that
// live above this layer come with their owners. New lines go at the end.
//
// (No include guard: the file is included once per expansion.)

SORTED_CONTAINER(Map<unsigned int, unsigned int, std::less<unsigned int>>)
