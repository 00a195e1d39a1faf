// The container instantiations of the acting layer, expanded like meta/ContainerInstantiationList.inl
// (CONTAINER for sequences, SORTED_CONTAINER for maps and sets): extern declarations in
// chore/AgentMapContainers.h, compiled descriptions, start-up rows and stream operations in
// chore/AgentMapContainers.cpp. New lines go at the end.
//
// (No include guard: the file is included once per expansion.)

SORTED_CONTAINER(Map<String, AgentMap::AgentMapEntry, std::less<String>>)
