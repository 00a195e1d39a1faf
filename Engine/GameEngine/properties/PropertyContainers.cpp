#include "properties/PropertyContainers.h"

#include "containers/DCArray.h"
#include "containers/Deque.h"
#include "containers/List.h"
#include "containers/Map.h"
#include "containers/Set.h"
#include "core/text/String.h"

#define CONTAINER_LIST "properties/PropertyContainerList.inl"
#define CONTAINER_LIST_REGISTER RegisterPropertyContainerList
#include "streams/ContainerListDefinitions.inl"

namespace
{
// The two stacks of the JSON import: described after the list, never stored.
const ContainerDescriptionGetter kPropertyImportStackGetters[] = {
    &GetMetaClassDescription<Deque<int>>,
    &GetMetaClassDescription<Deque<PropertySet*>>,
};
} // namespace

void RegisterPropertyContainers()
{
    RegisterPropertyContainerList();
    RegisterContainerDescriptions(kPropertyImportStackGetters,
                                  sizeof(kPropertyImportStackGetters) / sizeof(kPropertyImportStackGetters[0]));
}
