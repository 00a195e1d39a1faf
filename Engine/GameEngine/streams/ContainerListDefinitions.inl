// The definitions of an owner's container list, for the owner's unit: the compiled descriptions of
// every line, and the start-up function CONTAINER_LIST_REGISTER, which builds the descriptions in
// the list's order and then adds their container stream operations. Define the list's include path
// and the function's name, then include this at file scope:
//
//   #define CONTAINER_LIST "scene/SceneContainerList.inl"
//   #define CONTAINER_LIST_REGISTER RegisterSceneContainers
//   #include "streams/ContainerListDefinitions.inl"
//
// (No include guard: the file is included once per list.)

#include "meta/ContainerInstantiations.h"
#include "meta/ContainerRegistrationTable.h"
#include "streams/ContainerSerialize.h"
#include "streams/ContainerSerializeRegistration.h"

#define CONTAINER META_CONTAINER_INSTANTIATE
#define SORTED_CONTAINER META_CONTAINER_INSTANTIATE
#include CONTAINER_LIST
#undef SORTED_CONTAINER
#undef CONTAINER

void CONTAINER_LIST_REGISTER()
{
#define CONTAINER META_CONTAINER_GETTER
#define SORTED_CONTAINER META_CONTAINER_GETTER
    static const ContainerDescriptionGetter kGetters[] = {
#include CONTAINER_LIST
    };
#undef SORTED_CONTAINER
#undef CONTAINER
    RegisterContainerDescriptions(kGetters, sizeof(kGetters) / sizeof(kGetters[0]));
#define CONTAINER STREAM_CONTAINER_SERIALIZE
#define SORTED_CONTAINER STREAM_CONTAINER_SERIALIZE
#include CONTAINER_LIST
#undef SORTED_CONTAINER
#undef CONTAINER
}

#undef CONTAINER_LIST_REGISTER
#undef CONTAINER_LIST
