#pragma once

// The container descriptions that start-up builds: one getter per line of
// meta/ContainerInstantiationList.inl, in its order. A subsystem above this layer registers the
// instantiations it owns from its own start-up row, with its own getter table (see the list file).

#include <cstddef>

class MetaClassDescription;

using ContainerDescriptionGetter = MetaClassDescription* (*)();

// The start-up getters, in registration order; count receives their number.
const ContainerDescriptionGetter* GetContainerRegistrationTable(size_t& count);

// Builds (and so registers) the descriptions of a getter table, in its order.
void RegisterContainerDescriptions(const ContainerDescriptionGetter* pGetters, size_t count);
