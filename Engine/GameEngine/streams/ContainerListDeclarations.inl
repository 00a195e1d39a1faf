// The declarations of an owner's container list, for the owner's header: every line of the list
// (CONTAINER for sequences, SORTED_CONTAINER for maps and sets) becomes an extern description, so
// that only the owner's unit compiles it (see streams/ContainerListDefinitions.inl). Define
// CONTAINER_LIST as the list's include path, then include this:
//
//   #define CONTAINER_LIST "scene/SceneContainerList.inl"
//   #include "streams/ContainerListDeclarations.inl"
//
// (No include guard: the file is included once per list.)

#include "meta/ContainerInstantiations.h"

#define CONTAINER META_CONTAINER_EXTERN
#define SORTED_CONTAINER META_CONTAINER_EXTERN
#include CONTAINER_LIST
#undef SORTED_CONTAINER
#undef CONTAINER

#undef CONTAINER_LIST
