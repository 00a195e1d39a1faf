#include "meta/ContainerInstantiationTables.h"

#include "meta/ContainerInstantiations.h"

// For now the registered instantiations are the start-up container list.
void RegisterContainerInstantiationTables()
{
    RegisterContainerTypes();
}
