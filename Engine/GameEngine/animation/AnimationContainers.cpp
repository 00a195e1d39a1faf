#include "animation/AnimationContainers.h"

#include "meta/ContainerRegistrationTable.h"
#include "streams/ContainerSerialize.h"
#include "streams/ContainerSerializeRegistration.h"

#define CONTAINER META_CONTAINER_INSTANTIATE
#define SORTED_CONTAINER META_CONTAINER_INSTANTIATE
#include "animation/AnimationContainerList.inl"
#undef SORTED_CONTAINER
#undef CONTAINER

namespace
{
#define CONTAINER META_CONTAINER_GETTER
#define SORTED_CONTAINER META_CONTAINER_GETTER
const ContainerDescriptionGetter kAnimationContainerGetters[] = {
#include "animation/AnimationContainerList.inl"
};
#undef SORTED_CONTAINER
#undef CONTAINER
} // namespace

void RegisterAnimationContainers()
{
    RegisterContainerDescriptions(kAnimationContainerGetters,
                                  sizeof(kAnimationContainerGetters) / sizeof(kAnimationContainerGetters[0]));
#define CONTAINER STREAM_CONTAINER_SERIALIZE
#define SORTED_CONTAINER STREAM_CONTAINER_SERIALIZE
#include "animation/AnimationContainerList.inl"
#undef SORTED_CONTAINER
#undef CONTAINER
}
