// The container instantiations of the save layer, expanded like meta/ContainerInstantiationList.inl
// (CONTAINER for sequences, SORTED_CONTAINER for maps and sets): extern declarations in
// save/SaveContainers.h, compiled descriptions, start-up rows and stream operations in
// save/SaveContainers.cpp. New lines go at the end.
//
// (No include guard: the file is included once per expansion.)

CONTAINER(DCArray<SaveGame::AgentInfo>)
