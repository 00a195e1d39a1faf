// The container instantiations of the style idle manager, expanded like
// meta/ContainerInstantiationList.inl (CONTAINER for sequences, SORTED_CONTAINER for maps and sets):
// extern declarations in chore/StyleIdleContainers.h, compiled descriptions, start-up rows and stream
// operations in chore/StyleIdleContainers.cpp. The outgoing lists' DCArray<Ptr<PlaybackController>>
// is the idle manager's (chore/IdleContainerList.inl). New lines go at the end.
//
// (No include guard: the file is included once per expansion.)

SORTED_CONTAINER(Map<Symbol, Ptr<PlaybackController>, std::less<Symbol>>)
SORTED_CONTAINER(Map<Symbol, DCArray<Ptr<PlaybackController>>, std::less<Symbol>>)
SORTED_CONTAINER(Map<Symbol, Ptr<StyleIdleTransitionsResInst>, std::less<Symbol>>)
