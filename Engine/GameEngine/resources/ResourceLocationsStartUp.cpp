#include "resources/ResourceLocationsStartUp.h"

#include "address/ResourceLogicalLocation.h"
#include "address/ResourceRootLocation.h"
#include "resources/ResourceDirectory.h"

bool StartResourceLocations()
{
    CreateRootLocation();
    return GetRootLocation() != nullptr;
}

void StopResourceLocations()
{
    ResourceLogicalLocation::ShutdownAll();
    ResourceDirectory::ReleaseAll();
    DestroyRootLocation();
}
