#pragma once

// Where scripts and set descriptions may reach on disk. Folders mounted from scripts (directory
// locations, injected folders) and the local folders of descriptions must lie inside a game-data
// root, the user root or the temporary root, with no ".." anywhere in the path; deleting, saving,
// creating and copying go only through locations whose folder lies inside the user or temporary
// root. Game-data roots come from the platform (the folders it registers at start-up); the user and
// temporary roots are set when their sets are made (CreateUserDataLocation, CreateTempLocation).

#include "core/object/Ptr.h"
#include "core/text/String.h"

class ResourceConcreteLocation;

namespace ResourcePathPolicy
{
enum class Root
{
    GameData, // any number of them
    User,     // one; a new one replaces the old
    Temp,     // one; a new one replaces the old
};

void SetRoot(Root root, const String& folder);
// Forgets every root (engine shutdown, tests).
void ClearRoots();

// Whether a folder path may be mounted from a script or a description.
bool IsMountableFolder(const String& path);
// Whether a folder path lies inside the user or temporary root.
bool IsWritableFolder(const String& path);
} // namespace ResourcePathPolicy

// The check the script functions that delete, save, create or copy resources make on the location
// they would write through: true only for a directory location whose folder lies inside the user or
// temporary root.
bool IsWritableResourceLocation(const Ptr<ResourceConcreteLocation>& location);
