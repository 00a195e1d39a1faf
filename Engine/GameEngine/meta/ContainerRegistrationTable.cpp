#include "meta/ContainerRegistrationTable.h"

#include "meta/ContainerInstantiations.h"

namespace
{
// Built from the list; the descriptions themselves are compiled in meta/ContainerInstantiations.cpp.
#define CONTAINER META_CONTAINER_GETTER
#define SORTED_CONTAINER META_CONTAINER_GETTER
const ContainerDescriptionGetter kGetters[] = {
#include "meta/ContainerInstantiationList.inl"
};
#undef SORTED_CONTAINER
#undef CONTAINER
} // namespace

const ContainerDescriptionGetter* GetContainerRegistrationTable(size_t& count)
{
    count = sizeof(kGetters) / sizeof(kGetters[0]);
    return kGetters;
}

void RegisterContainerDescriptions(const ContainerDescriptionGetter* pGetters, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        pGetters[i]();
}

void RegisterContainerTypes()
{
    size_t count = 0;
    const ContainerDescriptionGetter* getters = GetContainerRegistrationTable(count);
    RegisterContainerDescriptions(getters, count);
}
