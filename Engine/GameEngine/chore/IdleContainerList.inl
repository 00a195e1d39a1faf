// The container instantiations of the idle manager, expanded like meta/ContainerInstantiationList.inl
// (CONTAINER for sequences, SORTED_CONTAINER for maps and sets): extern declarations in
// chore/IdleContainers.h, compiled descriptions, start-up rows and stream operations in
// chore/IdleContainers.cpp. New lines go at the end.
//
// (No include guard: the file is included once per expansion.)

SORTED_CONTAINER(Map<Symbol, Ptr<IdleGroup>, std::less<Symbol>>)
SORTED_CONTAINER(Map<int, Ptr<IdleInstance>, std::less<int>>)
CONTAINER(DCArray<Ptr<PlaybackController>>)
