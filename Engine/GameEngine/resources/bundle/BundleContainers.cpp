#include "resources/bundle/BundleContainers.h"

#include "meta/ContainerRegistrationTable.h"
#include "streams/ContainerSerialize.h"
#include "streams/ContainerSerializeRegistration.h"

#define CONTAINER META_CONTAINER_INSTANTIATE
#include "resources/bundle/BundleContainerList.inl"
#undef CONTAINER

namespace
{
#define CONTAINER META_CONTAINER_GETTER
const ContainerDescriptionGetter kBundleContainerGetters[] = {
#include "resources/bundle/BundleContainerList.inl"
};
#undef CONTAINER
} // namespace

void RegisterBundleContainers()
{
    RegisterContainerDescriptions(kBundleContainerGetters,
                                  sizeof(kBundleContainerGetters) / sizeof(kBundleContainerGetters[0]));
#define CONTAINER STREAM_CONTAINER_SERIALIZE
#include "resources/bundle/BundleContainerList.inl"
#undef CONTAINER
}
