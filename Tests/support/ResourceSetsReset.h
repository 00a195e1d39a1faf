#pragma once

// Puts the resource sets, the framer, the locations and the reachable roots back to what start-up
// and a first mount leave (an empty, enabled root), so that each test of sets and mounts starts
// from the same state.

#include "address/ResourceRootLocation.h"
#include "resources/ResourceLocationsStartUp.h"
#include "resources/framer/ResourceFramer.h"
#include "resources/framer/ResourcePathPolicy.h"
#include "resources/patchset/ResourcePatchSet.h"

inline void ResetResourceSets()
{
    ResourceFramer::Shutdown();
    ResourcePatchSet::ShutdownAll();
    ResourcePathPolicy::ClearRoots();
    StopResourceLocations();
    StartResourceLocations();
    GetRootLocation()->Enable();
    ResourceFramer::Initialize();
}
