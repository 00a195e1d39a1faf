#pragma once

// The resource framer turns folders of game data into resource sets. Folders are handed to it
// (InjectLocationIntoResourceSystem); MountGameData mounts each one that holds set-description
// scripts ("_res*.lua") as "<GameDataMountPoint" + n + ">/", then runs the built-in assembler and the
// description scripts in the script host. The assembler creates the logical locations, sets,
// directory and archive locations each description asks for, maps them, enables the sets that apply
// at once, and hands each description back to the engine as a ResourceLocationConfiguration.
//
// Description scripts are run only from local folders: a folder that was downloaded or synced from
// the cloud may be mounted, but its scripts never run. A downloaded folder (content of the
// services) is mounted whole and mapped in by the framer itself: a set of its own, named after its
// mount point and enabled at once, puts it under the root location above the game data, so that
// its files are found like any other resource whatever it holds. A local folder whose descriptions
// run becomes a game-data root (ResourcePathPolicy), so that its descriptions may map it and its
// sub-folders. Main thread only.

#include "address/ResourceAddress.h"
#include "containers/Set.h"
#include "core/object/Ptr.h"
#include "core/text/String.h"
#include "core/text/Symbol.h"
#include "meta/MetaFwd.h"

#include <cstdint>
#include <functional>
#include <vector>

class ResourceConcreteLocation;
class ResourceDirectory;

class ResourceFramer
{
public:
    using TextSet = Set<String, std::less<String>>;

    // The engine's copy of one set description; defaults are empty, 0 and false.
    struct ResourceLocationConfiguration
    {
        String name;
        String setName;
        String descriptionFilenameOverride;
        String logicalName;
        String logicalDestination;
        int32_t priority = 0;
        String localDir;
        String enableMode;
        String version;
        int32_t descriptionPriority = 0;
        String gameDataName;
        int32_t gameDataPriority = 0;
        String gameDataEnableMode;
        bool localDirIncludeBase = false;
        bool localDirRecurse = false;
        TextSet localDirIncludeOnly;
        TextSet localDirExclude;
        TextSet gameDataArchives;
    };

    // Makes the framer once (a second call does nothing); Shutdown destroys it.
    static void Initialize();
    static void Shutdown();
    static ResourceFramer* Get();

    // Mounts the folders handed over since the last mount and runs the assembly. Failures (a folder
    // that cannot be listed, script errors, sets left pending) go to the console; the result is true.
    bool MountGameData();

    // Adds a folder for the next mount unless it is already waiting.
    void AddDirectory(const Ptr<ResourceDirectory>& directory);
    size_t GetWaitingDirectoryCount() const { return mDirectories.size(); }
    int32_t GetMountCounter() const { return mMountCounter; }

    void AddConfiguration(const ResourceLocationConfiguration& configuration);
    // The first configuration whose name equals the text ignoring ASCII case, or null.
    const ResourceLocationConfiguration* FindConfiguration(const String& name) const;
    const std::vector<ResourceLocationConfiguration>& GetConfigurations() const { return mConfigurations; }

    // The priority of a downloaded folder's set: above the sets of the shipped game data, so that a
    // downloaded patch shadows the files it replaces.
    static constexpr int32_t kDownloadedContentPriority = 1000;

private:
    ResourceFramer() = default;
    // Mounts a downloaded folder once and maps it under the root location; none of its scripts run.
    void MapDownloadedFolder(const Ptr<ResourceDirectory>& directory);

    // Waiting folders in the order they were handed over (each held by reference).
    std::vector<Ptr<ResourceDirectory>> mDirectories;
    std::vector<ResourceLocationConfiguration> mConfigurations;
    // Downloaded folders already mapped in (each held by reference).
    std::vector<Ptr<ResourceDirectory>> mMappedDownloads;
    int32_t mMountCounter = 0;
};

// Described as a class with its object functions and no members (ResourceFramerDescription.cpp).
constexpr const char* MetaTypeNameOf(MetaTypeTag<ResourceFramer::ResourceLocationConfiguration>)
{
    return "ResourceFramer::ResourceLocationConfiguration";
}
template <>
MetaClassDescription* GetMetaClassDescription<ResourceFramer::ResourceLocationConfiguration>();

// The framer (null before Initialize).
ResourceFramer* GetResourceDirectories();
// Hands a folder to the framer for the next mount and consumes the reference.
void InjectLocationIntoResourceSystem(Ptr<ResourceDirectory> directory);
// "_res*".
const char* GetResourceSetScriptPattern();
// The built-in assembler script that MountGameData runs before the descriptions, and the chunk name
// it runs under.
const char* GetResourceAssemblerScript();
constexpr const char* kResourceAssemblerChunkName = "ResourceAssembler";

// Mounts the archive file at the address (a file in a concrete location) as an archive location of
// that name, with a cache mode ("mem" 0, "hddsync" 1, "hddasync" 2, -1 none). True when the location
// exists afterwards: made now, or already registered under that name (then left as it was). False,
// with nothing registered, when the file's location is unknown, the file cannot be opened, or it
// holds no readable archive table.
bool MountArchiveByAddress(Symbol locationName, const ResourceAddress& archiveAddress, int32_t cacheMode);
