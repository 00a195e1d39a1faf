#pragma once

// The two sets the engine makes itself once game data is mounted: "User Data" maps the user folder
// under "<User>", which goes into the root at priority 10000 so that a file in the user folder
// shadows game data of the same name; "Temp Space" maps the temporary folder under "<Temp>", which
// stays out of the root. Each takes the folder's concrete location (the platform makes it) and
// releases it before returning. A directory location also becomes a root that scripts may write
// under (ResourcePathPolicy).

#include "core/object/Ptr.h"

class ResourceConcreteLocation;

inline constexpr const char* kUserDataSetName = "User Data";
inline constexpr const char* kTempSpaceSetName = "Temp Space";
inline constexpr const char* kUserLocationName = "<User>";
inline constexpr const char* kTempLocationName = "<Temp>";
inline constexpr int kUserDataRootPriority = 10000;

void CreateUserDataLocation(Ptr<ResourceConcreteLocation> userFolder);
void CreateTempLocation(Ptr<ResourceConcreteLocation> tempFolder);
