// The event preload interface module: its keys, its set-up, its module file with the common preload
// file, and its description.

#include "scene/sound/SoundEventPreloadInterface.h"

#include "address/ResourceConcreteLocation.h"
#include "meta/ContainerInstantiations.h"
#include "meta/MetaDescriptionTables.h"
#include "properties/ModulePropertyFiles.h"
#include "properties/PropertyFileIO.h"
#include "scene/sound/SoundInterfaceModule.h"
#include "sound/SoundSystem.h"

#include <algorithm>
#include <iterator>

namespace
{
const auto& kPreloadKeys = SoundModuleKeys::kSoundEventPreloadInterface;

const SoundInterfaceKeyBinding<SoundEventPreloadInterface> kPreloadKeyBindings[] = {
    {&kPreloadKeys[0], &SoundEventPreloadInterface::OnCommonFoldersChanged},
    {&kPreloadKeys[1], &SoundEventPreloadInterface::OnSceneFoldersChanged},
};

void MarkPreloadFoldersChanged()
{
    SoundSystem::MarkEventPreloadFoldersChanged(SoundSystem::Get());
}

// The empty set that names the module's set as its only parent, written into the location.
bool CreateCommonEventPreloadFile(const Ptr<ResourceConcreteLocation>& location, const char* moduleFile)
{
    PropertySet common;
    Handle<PropertySet> parent;
    parent.SetObject(ResourceAddress(moduleFile), GetMetaClassDescription<PropertySet>());
    common.AddParent(parent, false, false, false, false);
    return WritePrefsFile(location, ModulePropertyFileNames::CommonSoundEventPreload, common);
}
} // namespace

SoundEventPreloadInterface::SoundEventPreloadInterface(Agent* agent) : mpAgent(agent)
{
    BindSoundInterfaceKeys(this, mpAgent, kPreloadKeyBindings);
}

SoundEventPreloadInterface::~SoundEventPreloadInterface()
{
    ReleaseSoundInterfaceModule(mpAgent, &Scene::mEventPreloadAgentName, this);
    MarkPreloadFoldersChanged();
}

void SoundEventPreloadInterface::OnCommonFoldersChanged()
{
    mCommonFolders = ReadSoundInterfaceKey(mpAgent, kPreloadKeys[0], DCArray<String>());
    MarkPreloadFoldersChanged();
}

void SoundEventPreloadInterface::OnSceneFoldersChanged()
{
    mSceneFolders = ReadSoundInterfaceKey(mpAgent, kPreloadKeys[1], DCArray<String>());
    MarkPreloadFoldersChanged();
}

bool SoundEventPreloadInterface::CreateModuleProperties(const Ptr<ResourceConcreteLocation>& location)
{
    const char* moduleFile = GetModulePropertyFileRow(ModuleId::SoundEventPreloadInterface).mpFileName;
    PropertySet module;
    WriteSoundModuleKeyDefaults(module, kPreloadKeys);
    if (!WritePropertySetToLocation(location, String(moduleFile), module))
        return false;
    // A common file anywhere in the game data is kept; so is one of the location's own that does not
    // load (it is the project's to mend, not ours to replace).
    const String& commonFile = ModulePropertyFileNames::CommonSoundEventPreload;
    const Handle<PropertySet> common = Handle<PropertySet>::HandleFromName(Symbol(commonFile.c_str()));
    if (common.GetObject() != nullptr || location->HasResource(Symbol(commonFile.c_str())))
        return true;
    return CreateCommonEventPreloadFile(location, moduleFile);
}

void SoundEventPreloadInterface::SetupModule(Agent* agent)
{
    SetupSoundInterfaceModule<SoundEventPreloadInterface>(agent, ModuleId::SoundEventPreloadInterface,
                                                          &Scene::mEventPreloadAgentName);
}

bool SoundEventPreloadInterface::IsInterfaceKey(Symbol key)
{
    // Hashed once: the music refresh asks about every key of its agent each frame.
    static_assert(std::size(kPreloadKeys) == 2, "one symbol per key row");
    static const Symbol kKeys[] = {Symbol(kPreloadKeys[0].mpKey), Symbol(kPreloadKeys[1].mpKey)};
    return std::find(std::begin(kKeys), std::end(kKeys), key) != std::end(kKeys);
}

namespace
{
void DescribeSoundEventPreloadInterface(MetaClassDescription* d)
{
    BeginDescription<SoundEventPreloadInterface>(d, "SoundEventPreloadInterface");
}
} // namespace

META_DESCRIPTION_GETTER(SoundEventPreloadInterface, &DescribeSoundEventPreloadInterface)
