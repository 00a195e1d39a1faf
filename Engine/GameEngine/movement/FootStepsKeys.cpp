// The keys of the footstep module of sound files: one row per key with its callback and default,
// in the order the callbacks are attached; the module file's key order; and the binding to an agent.

#include "address/ResourceConcreteLocation.h"
#include "movement/FootSteps.h"
#include "movement/FootstepKeyDelegate.h"
#include "properties/EnginePropertyKeys.h"
#include "properties/ModulePropertyFiles.h"
#include "properties/PropertyFileIO.h"
#include "properties/PropertySet.h"
#include "resources/HandleTypeSupport.h"
#include "scene/agent/Agent.h"

namespace
{
FootSteps::SoundList NoFootstepSounds()
{
    return {};
}
FootSteps::MaterialSounds NoFootstepMaterialSounds()
{
    return {};
}
float DefaultFootstepVolume()
{
    return FootSteps::kDefaultVolume;
}
float DefaultFootstepMinHeight()
{
    return FootSteps::kDefaultMinHeight;
}
float DefaultFootstepMaxHeight()
{
    return FootSteps::kDefaultMaxHeight;
}
bool DefaultFootstepUseWalkAnimator()
{
    return true;
}
bool DefaultFootstepPreload()
{
    return false;
}
DCArray<String> NoFootstepFootNodes()
{
    return {};
}
Symbol NoFootstepSymbol()
{
    return Symbol();
}
Map<Symbol, FootSteps::FootstepBank> NoFootstepBanks()
{
    return {};
}

const FootstepKeyRow<FootSteps> kFootStepsKeys[] = {
    MakeFootstepKeyRow<&FootSteps::SetSoundFiles, &NoFootstepSounds>(PropertyKeys::FootstepsSoundFiles),
    MakeFootstepKeyRow<&FootSteps::SetMaterialSoundFiles, &NoFootstepMaterialSounds>(
        PropertyKeys::FootstepsMaterialSoundFiles),
    MakeFootstepKeyRow<&FootSteps::SetVolume, &DefaultFootstepVolume>(PropertyKeys::FootstepsVolumeAdjust),
    MakeFootstepKeyRow<&FootSteps::SetMinHeight, &DefaultFootstepMinHeight>(PropertyKeys::FootstepsMinHeight),
    MakeFootstepKeyRow<&FootSteps::SetMaxHeight, &DefaultFootstepMaxHeight>(PropertyKeys::FootstepsMaxHeight),
    MakeFootstepKeyRow<&FootSteps::SetUseWalkAnimator, &DefaultFootstepUseWalkAnimator>(
        PropertyKeys::FootstepsUseWalkAnimator),
    MakeFootstepKeyRow<&FootSteps::SetPreload, &DefaultFootstepPreload>(PropertyKeys::FootstepsPreload),
    MakeFootstepKeyRow<&FootSteps::SetFootNodes, &NoFootstepFootNodes>(PropertyKeys::FootstepsFootNodes),
    MakeFootstepKeyRow<&FootSteps::SetBus, &NoFootstepSymbol>(PropertyKeys::FootstepsBus),
    MakeFootstepKeyRow<&FootSteps::SetSelectedBank, &NoFootstepSymbol>(PropertyKeys::FootstepsSelectedFootstepBank),
    MakeFootstepKeyRow<&FootSteps::SetBanks, &NoFootstepBanks>(PropertyKeys::FootstepsFootstepBanks),
};

// The module file's keys in the order they are created (rows of kFootStepsKeys).
const int kFootStepsFileOrder[] = {7, 0, 1, 2, 3, 4, 5, 6, 8, 9, 10};
static_assert(sizeof(kFootStepsFileOrder) / sizeof(kFootStepsFileOrder[0]) ==
              sizeof(kFootStepsKeys) / sizeof(kFootStepsKeys[0]));
} // namespace

void FootSteps::Init(Agent* pAgent)
{
    if (mpAgent)
        if (PropertySet* props = mpAgent->GetAgentProps())
            props->RemoveAllCallbacks(this, Symbol());
    mpAgent = Ptr<Agent>(pAgent);
    PropertySet* props = mpAgent ? mpAgent->GetAgentProps() : nullptr;
    if (props == nullptr)
        return;
    AddFootstepKeyCallbacks(this, *props, kFootStepsKeys);
    props->CallAllCallbacks(this);
}

void FootSteps::WriteModuleDefaults(PropertySet& props)
{
    for (int row : kFootStepsFileOrder)
        kFootStepsKeys[row].mpWriteDefault(props, kFootStepsKeys[row].mKey);
}

bool FootSteps::CreateModuleProperties(const Ptr<ResourceConcreteLocation>& location)
{
    PropertySet module;
    WriteModuleDefaults(module);
    return WritePropertySetToLocation(location, String(GetModulePropertyFileRow(ModuleId::Footsteps).mpFileName),
                                      module);
}
