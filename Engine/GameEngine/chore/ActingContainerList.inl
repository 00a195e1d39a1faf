// The container instantiations of the acting data, expanded like meta/ContainerInstantiationList.inl
// (CONTAINER for sequences, SORTED_CONTAINER for maps and sets): extern declarations in
// chore/ActingContainers.h, compiled descriptions, start-up rows and stream operations in
// chore/ActingContainers.cpp. New lines go at the end.
//
// (No include guard: the file is included once per expansion.)

CONTAINER(DCArray<ActingResource*>)
CONTAINER(DCArray<Ptr<ActingPalette>>)
CONTAINER(DCArray<Ptr<ActingAccentPalette>>)
CONTAINER(DCArray<Ptr<ActingPaletteGroup>>)
CONTAINER(List<ActingPaletteGroup::ActingPaletteTransition>)
CONTAINER(DCArray<Ptr<ActingPaletteClass>>)
CONTAINER(DCArray<ActingPaletteClass>)
SORTED_CONTAINER(Map<Handle<StyleGuide>, Handle<StyleGuide>, std::less<Handle<StyleGuide>>>)
SORTED_CONTAINER(Map<String, StyleGuideRef, std::less<String>>)
