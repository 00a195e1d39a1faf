#include "scene/SceneContainers.h"

#include "meta/ContainerRegistrationTable.h"
#include "streams/ContainerSerialize.h"
#include "streams/ContainerSerializeRegistration.h"

#define CONTAINER META_CONTAINER_INSTANTIATE
#define SORTED_CONTAINER META_CONTAINER_INSTANTIATE
#include "scene/SceneContainerList.inl"
#undef SORTED_CONTAINER
#undef CONTAINER

namespace
{
#define CONTAINER META_CONTAINER_GETTER
#define SORTED_CONTAINER META_CONTAINER_GETTER
const ContainerDescriptionGetter kSceneContainerGetters[] = {
#include "scene/SceneContainerList.inl"
};
#undef SORTED_CONTAINER
#undef CONTAINER
} // namespace

void RegisterSceneContainers()
{
    RegisterContainerDescriptions(kSceneContainerGetters,
                                  sizeof(kSceneContainerGetters) / sizeof(kSceneContainerGetters[0]));
#define CONTAINER STREAM_CONTAINER_SERIALIZE
#define SORTED_CONTAINER STREAM_CONTAINER_SERIALIZE
#include "scene/SceneContainerList.inl"
#undef SORTED_CONTAINER
#undef CONTAINER
}
