// The container instantiations of cloud sync, expanded like meta/ContainerInstantiationList.inl
// (SORTED_CONTAINER for maps): extern declarations in network/cloud/CloudSyncContainers.h,
// compiled descriptions, start-up rows and stream operations in network/cloud/CloudSyncTypes.cpp.
// New lines go at the end.
//
// (No include guard: the file is included once per expansion.)

SORTED_CONTAINER(Map<String, CloudFileInfo, std::less<String>>)
SORTED_CONTAINER(Map<String, CloudLocation, std::less<String>>)
SORTED_CONTAINER(Map<String, CloudSyncCallbacks, std::less<String>>)
