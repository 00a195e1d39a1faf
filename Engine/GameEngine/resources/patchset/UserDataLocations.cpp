#include "resources/patchset/UserDataLocations.h"

#include "address/ResourceConcreteLocation.h"
#include "address/ResourceRootLocation.h"
#include "resources/ResourceConcreteLocation_Directory.h"
#include "resources/framer/ResourcePathPolicy.h"
#include "resources/patchset/ResourcePatchSet.h"

namespace
{
// Builds the set that maps the folder under the logical location and enables it; answers the
// logical location. The set and the location live in their global lists until shutdown.
Ptr<ResourceLogicalLocation> MakeFolderSet(const char* setName, const char* logicalName,
                                           const Ptr<ResourceConcreteLocation>& folder, ResourcePathPolicy::Root root)
{
    ResourcePatchSet* set = new ResourcePatchSet();
    set->SetName(Symbol(setName));
    if (folder)
        set->AddMapping(folder->mName, Symbol(logicalName));
    Ptr<ResourceLogicalLocation> logical = ResourceLogicalLocation::Find(Symbol(logicalName));
    if (!logical)
        logical = new ResourceLogicalLocation(Symbol(logicalName));
    set->Enable(false, false);
    if (auto* directory = dynamic_cast<ResourceConcreteLocation_Directory*>(folder.Get()))
        ResourcePathPolicy::SetRoot(root, directory->GetDirectory()->mPath);
    return logical;
}
} // namespace

void CreateUserDataLocation(Ptr<ResourceConcreteLocation> userFolder)
{
    MakeFolderSet(kUserDataSetName, kUserLocationName, userFolder, ResourcePathPolicy::Root::User);
    if (Ptr<ResourceLogicalLocation> root = GetRootLocation())
        root->AddChild(Symbol("User"), kUserDataRootPriority, ResourceLogicalLocation::Find(Symbol(kUserLocationName)));
    userFolder = nullptr;
}

void CreateTempLocation(Ptr<ResourceConcreteLocation> tempFolder)
{
    MakeFolderSet(kTempSpaceSetName, kTempLocationName, tempFolder, ResourcePathPolicy::Root::Temp);
    tempFolder = nullptr;
}
