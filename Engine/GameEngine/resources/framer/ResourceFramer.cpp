#include "resources/framer/ResourceFramer.h"

#include "address/ResourceConcreteLocation.h"
#include "address/ResourceRootLocation.h"
#include "core/diag/Diagnostics.h"
#include "resources/ResourceConcreteLocation_Directory.h"
#include "resources/ResourceDirectory.h"
#include "resources/archive/ArchiveLocationHelpers.h"
#include "resources/framer/ResourceFramerScriptHost.h"
#include "resources/framer/ResourcePathPolicy.h"
#include "resources/patchset/ResourcePatchSet.h"
#include "resources/patchset/ResourcePatchSetHooks.h"
#include "streams/DataStream.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <string>

namespace
{
std::unique_ptr<ResourceFramer> gFramer;

constexpr const char* kMountPointPrefix = "<GameDataMountPoint";
constexpr const char* kMountPointSuffix = ">/";

struct DescriptionFile
{
    String fileName;
    String directory; // lower case, forward slashes, ending in '/'
    Ptr<ResourceConcreteLocation> location;
};

// Only a file whose extension is exactly "lua" runs; "_res.LUA" still makes its folder mount.
bool IsDescriptionScriptFile(const String& fileName)
{
    const size_t dot = fileName.rfind('.');
    return dot != String::npos && std::strcmp(fileName.c_str() + dot + 1, "lua") == 0;
}

String DescriptionDirectoryOf(const String& fullPath)
{
    size_t cut = fullPath.rfind('\\');
    if (cut == String::npos)
        cut = fullPath.rfind('/');
    String directory = cut == String::npos ? String() : String(fullPath.c_str(), cut + 1);
    directory.ReplaceBackslashes();
    directory.ToLower();
    return directory;
}
} // namespace

ResourceFramerScriptHost& GetResourceFramerScriptHost()
{
    static ResourceFramerScriptHost sHost;
    return sHost;
}

void ResourceFramer::Initialize()
{
    if (!gFramer)
        gFramer.reset(new ResourceFramer());
}

void ResourceFramer::Shutdown()
{
    gFramer.reset();
}

ResourceFramer* ResourceFramer::Get()
{
    return gFramer.get();
}

ResourceFramer* GetResourceDirectories()
{
    return ResourceFramer::Get();
}

const char* GetResourceSetScriptPattern()
{
    return "_res*";
}

void ResourceFramer::AddDirectory(const Ptr<ResourceDirectory>& directory)
{
    if (directory && std::find(mDirectories.begin(), mDirectories.end(), directory) == mDirectories.end())
        mDirectories.push_back(directory);
}

void InjectLocationIntoResourceSystem(Ptr<ResourceDirectory> directory)
{
    if (ResourceFramer* framer = ResourceFramer::Get())
        framer->AddDirectory(directory);
    directory = nullptr;
}

void ResourceFramer::AddConfiguration(const ResourceLocationConfiguration& configuration)
{
    mConfigurations.push_back(configuration);
}

const ResourceFramer::ResourceLocationConfiguration* ResourceFramer::FindConfiguration(const String& name) const
{
    for (const ResourceLocationConfiguration& configuration : mConfigurations)
        if (configuration.name.EqualsNoCase(name))
            return &configuration;
    return nullptr;
}

bool MountArchiveByAddress(Symbol locationName, const ResourceAddress& archiveAddress, int32_t cacheMode)
{
    const ResourceAddress* holderAddress = archiveAddress.GetConcreteLocation();
    Ptr<ResourceConcreteLocation> holder = holderAddress != nullptr
                                               ? ResourceConcreteLocationFindByAddress(*holderAddress)
                                               : Ptr<ResourceConcreteLocation>();
    if (!holder)
        return false;
    Ptr<DataStream> file =
        holder->Open(archiveAddress.GetResourceName(), ResourceOpenMode::Read, ResourceDisposition::OpenExisting);
    if (!file)
        return false;
    Ptr<ResourceConcreteLocation> location;
    CreateConcreteArchiveLocation(location, locationName, file, cacheMode);
    return location.Get() != nullptr;
}

void ResourceFramer::MapDownloadedFolder(const Ptr<ResourceDirectory>& directory)
{
    // Handed over again (a second mount of the same content): its set already shows what it holds.
    if (std::find(mMappedDownloads.begin(), mMappedDownloads.end(), directory) != mMappedDownloads.end())
        return;
    const std::string mountName = kMountPointPrefix + std::to_string(mMountCounter++) + kMountPointSuffix;
    const Symbol locationName(mountName.c_str());
    Ptr<ResourceConcreteLocation> location = FindOrCreateDirectoryLocation(locationName, directory);
    if (!location)
    {
        EngineLog(LogLevel::Ordinary, "Resources", "game data: cannot mount the downloaded folder %s\n",
                  directory->mPath.c_str());
        return;
    }
    mMappedDownloads.push_back(directory);
    auto* set = new (std::nothrow) ResourcePatchSet();
    if (set == nullptr)
        return;
    set->SetName(locationName);
    set->SetPriority(kDownloadedContentPriority);
    set->AddMapping(locationName, Symbol(kRootLocationName));
    set->Enable(true, true);
}

bool ResourceFramer::MountGameData()
{
    std::vector<DescriptionFile> files;
    std::vector<Ptr<ResourceDirectory>> directories;
    directories.swap(mDirectories);
    const String pattern(GetResourceSetScriptPattern());
    for (const Ptr<ResourceDirectory>& directory : directories)
    {
        if (directory->GetOrigin() == ResourceDirectory::Origin::Downloaded)
        {
            MapDownloadedFolder(directory);
            continue;
        }
        ResourceFileNameSet names;
        if (!directory->GetResourceNames(names, &pattern))
        {
            EngineLog(LogLevel::Ordinary, "Resources", "game data: cannot list the folder %s\n",
                      directory->mPath.c_str());
            continue;
        }
        if (names.empty())
            continue;
        const std::string mountName = kMountPointPrefix + std::to_string(mMountCounter++) + kMountPointSuffix;
        Ptr<ResourceConcreteLocation> location = FindOrCreateDirectoryLocation(Symbol(mountName.c_str()), directory);
        if (directory->GetOrigin() != ResourceDirectory::Origin::Local)
        {
            EngineLog(LogLevel::Ordinary, "Resources",
                      "game data: the set descriptions of %s are not run (not a local folder)\n",
                      directory->mPath.c_str());
            continue;
        }
        // A local folder whose descriptions run is game data: its descriptions may map it.
        ResourcePathPolicy::SetRoot(ResourcePathPolicy::Root::GameData, directory->mPath);
        for (const String& name : names)
        {
            if (!IsDescriptionScriptFile(name))
                continue;
            String fullPath = directory->mPath;
            fullPath += name;
            files.push_back({name, DescriptionDirectoryOf(fullPath), location});
        }
    }
    std::stable_sort(files.begin(), files.end(), [](const DescriptionFile& a, const DescriptionFile& b) {
        return a.fileName.Compare(b.fileName) < 0;
    });

    ResourceFramerScriptHost& host = GetResourceFramerScriptHost();
    const bool scripting = host.runChunk != nullptr && host.isActive != nullptr && host.boot != nullptr &&
                           host.shutdown != nullptr && host.setDescriptionGlobals != nullptr &&
                           host.runLocationFile != nullptr && host.callGlobal != nullptr &&
                           host.logAssemblyReports != nullptr;
    bool started = false;
    if (!scripting)
        EngineLog(LogLevel::Ordinary, "Resources", "game data: no script host, %zu set descriptions not run\n",
                  files.size());
    else if (!host.isActive())
    {
        host.boot();
        started = true;
    }

    if (scripting)
    {
        if (host.runAssembler != nullptr)
            host.runAssembler();
        else
        {
            const char* assembler = GetResourceAssemblerScript();
            host.runChunk(assembler, std::strlen(assembler), kResourceAssemblerChunkName);
        }
        for (const DescriptionFile& file : files)
        {
            host.setDescriptionGlobals(file.directory, file.fileName);
            host.runLocationFile(file.location, file.fileName);
        }
    }
    // Sets that were already pending get another chance now that the new folders exist; those that
    // become pending during the assembly wait for the next mount.
    std::vector<Ptr<ResourcePatchSet>> pending = ResourcePatchSet::GetPending();
    if (scripting)
    {
        host.callGlobal("AssembleResources");
        host.logAssemblyReports();
    }
    for (const Ptr<ResourcePatchSet>& set : pending)
        set->Enable(true, true);
    if (Ptr<ResourceLogicalLocation> root = GetRootLocation())
        root->Enable();
    if (started)
        host.shutdown();
    if (void (*synchronize)() = GetResourcePatchSetHooks().sound.synchronizeSound)
        synchronize();
    // The shader packs of the new locations (nothing before the effect system has started).
    if (void (*loadShaderPackages)() = GetResourcePatchSetHooks().render.loadNewShaderPackages)
        loadShaderPackages();

    for (const Ptr<ResourcePatchSet>& set : ResourcePatchSet::GetPending())
        EngineLog(LogLevel::Ordinary, "Resources",
                  "game data: resource set %s waits for a location that is not mounted\n", set->GetName().AsString());
    return true;
}
