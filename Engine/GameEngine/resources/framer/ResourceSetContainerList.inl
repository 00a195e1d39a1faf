// The container instantiations that come with resource sets and the framer, expanded like
// meta/ContainerInstantiationList.inl (CONTAINER for sequences, SORTED_CONTAINER for maps and sets):
// extern declarations in resources/framer/ResourceSetTypes.h, compiled descriptions, start-up rows
// and stream operations in resources/framer/ResourceSetTypes.cpp. Counted pointers as elements are
// all described by the one description of Ptr<PtrBase>, which the stream skips; resource addresses
// are never serialised either, so only the keys of these maps and the counts reach a stream. New
// lines go at the end.
//
// (No include guard: the file is included once per expansion.)

CONTAINER(DCArray<ResourcePatchSet::SetData>)
CONTAINER(DCArray<ResourceFramer::ResourceLocationConfiguration>)
SORTED_CONTAINER(Map<Symbol, ResourceAddress, std::less<Symbol>>)
SORTED_CONTAINER(Map<Symbol, Ptr<ResourcePatchSet>, std::less<Symbol>>)
SORTED_CONTAINER(Set<Ptr<ResourceDirectory>, std::less<Ptr<ResourceDirectory>>>)
