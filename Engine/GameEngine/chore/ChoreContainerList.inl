// The container instantiations of the chore resource, expanded like meta/ContainerInstantiationList.inl
// (CONTAINER for sequences, SORTED_CONTAINER for maps and sets): extern declarations in
// chore/ChoreContainers.h, compiled descriptions, start-up rows and stream operations in
// chore/ChoreContainers.cpp. New lines go at the end.
//
// (No include guard: the file is included once per expansion.)

CONTAINER(DCArray<ChoreResource::Block>)
SORTED_CONTAINER(Map<Symbol, WalkPath, std::less<Symbol>>)
SORTED_CONTAINER(Map<String, ClipResourceFilter, StringCompareCaseInsensitive>)
CONTAINER(DCArray<Handle<Chore>>)
CONTAINER(List<Handle<Chore>>)
CONTAINER(DCArray<Handle<AnimOrChore>>)
CONTAINER(List<Handle<AnimOrChore>>)
SORTED_CONTAINER(Map<String, AnimOrChore, std::less<String>>)
