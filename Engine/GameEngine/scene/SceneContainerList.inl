// The container instantiations of the scene layer, expanded like meta/ContainerInstantiationList.inl
// (CONTAINER for sequences, SORTED_CONTAINER for maps and sets): extern declarations in
// scene/SceneContainers.h, compiled descriptions, start-up rows and stream operations in
// scene/SceneContainers.cpp. New lines go at the end.
//
// (No include guard: the file is included once per expansion.)

CONTAINER(DCArray<Handle<Scene>>)
CONTAINER(DCArray<HandleLock<Scene>>)
CONTAINER(List<Handle<Scene>>)
CONTAINER(List<HandleLock<Scene>>)
CONTAINER(DCArray<WalkBoxes::Tri>)
CONTAINER(DCArray<WalkBoxes::Vert>)
CONTAINER(DCArray<WalkBoxes::Quad>)
CONTAINER(SArray<WalkBoxes::Edge, 3>)
