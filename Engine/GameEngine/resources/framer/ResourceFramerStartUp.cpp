#include "resources/framer/ResourceFramerStartUp.h"

#include "resources/framer/ResourceFramer.h"
#include "resources/framer/ResourcePathPolicy.h"
#include "resources/patchset/ResourcePatchSet.h"

bool StartResourceSets()
{
    return true;
}

void StopResourceSets()
{
    ResourcePatchSet::ShutdownAll();
    ResourcePathPolicy::ClearRoots();
}

bool StartResourceFramer()
{
    ResourceFramer::Initialize();
    return ResourceFramer::Get() != nullptr;
}

void StopResourceFramer()
{
    ResourceFramer::Shutdown();
}
