#include "movement/Footsteps2.h"

#include "address/ResourceConcreteLocation.h"
#include "core/thread/FrameTimer.h"
#include "movement/FootstepDetection.h"
#include "movement/FootstepKeyDelegate.h"
#include "playback/PlaybackController.h"
#include "properties/EnginePropertyKeys.h"
#include "properties/ModulePropertyFiles.h"
#include "properties/PropertyFileIO.h"
#include "properties/PropertySet.h"
#include "scene/Scene.h"
#include "scene/agent/Agent.h"
#include "scene/agent/AgentModules.h"
#include "sound/SoundEventResources.h"
#include "sound/SoundPlayParameters.h"
#include "sound/SoundSystem.h"

namespace
{
constexpr int32_t kFootsteps2DefaultMaterial = SoundFootsteps::eMaterial_Default;

float DefaultFootsteps2MinHeight()
{
    return Footsteps2::kDefaultMinHeight;
}
float DefaultFootsteps2MaxHeight()
{
    return Footsteps2::kDefaultMaxHeight;
}
float DefaultFootsteps2Volume()
{
    return Footsteps2::kDefaultVolume;
}
Symbol NoFootsteps2Bank()
{
    return Symbol();
}
DCArray<Symbol> NoFootsteps2FootNodes()
{
    return {};
}
Footsteps2::FootstepBank EmptyFootsteps2Bank()
{
    return {};
}
Map<Symbol, Footsteps2::FootstepBank> NoFootsteps2Banks()
{
    return {};
}

// In the order the callbacks are attached and the module file's keys are created.
const FootstepKeyRow<Footsteps2> kFootsteps2Keys[] = {
    MakeFootstepKeyRow<&Footsteps2::SetMinHeight, &DefaultFootsteps2MinHeight>(PropertyKeys::Footsteps2MinHeight),
    MakeFootstepKeyRow<&Footsteps2::SetMaxHeight, &DefaultFootsteps2MaxHeight>(PropertyKeys::Footsteps2MaxHeight),
    MakeFootstepKeyRow<&Footsteps2::SetVolume, &DefaultFootsteps2Volume>(PropertyKeys::Footsteps2Volume),
    MakeFootstepKeyRow<&Footsteps2::SetSelectedBank, &NoFootsteps2Bank>(PropertyKeys::Footsteps2SelectedFootstepBank),
    MakeFootstepKeyRow<&Footsteps2::SetFootNodes, &NoFootsteps2FootNodes>(PropertyKeys::Footsteps2FootNodes),
    MakeFootstepKeyRow<&Footsteps2::SetDefaultBank, &EmptyFootsteps2Bank>(PropertyKeys::Footsteps2DefaultFootstepBank),
    MakeFootstepKeyRow<&Footsteps2::SetBanks, &NoFootsteps2Banks>(PropertyKeys::Footsteps2FootstepBanks),
};
} // namespace

Footsteps2::~Footsteps2()
{
    if (mpAgent)
        if (PropertySet* props = mpAgent->GetAgentProps())
            props->RemoveAllCallbacks(this, Symbol());
}

void Footsteps2::WriteModuleDefaults(PropertySet& props)
{
    for (const FootstepKeyRow<Footsteps2>& row : kFootsteps2Keys)
        row.mpWriteDefault(props, row.mKey);
}

bool Footsteps2::CreateModuleProperties(const Ptr<ResourceConcreteLocation>& location)
{
    PropertySet module;
    WriteModuleDefaults(module);
    return WritePropertySetToLocation(location, String(GetModulePropertyFileRow(ModuleId::Footsteps2).mpFileName),
                                      module);
}

Footsteps2* Footsteps2::FindForAgent(Agent* pAgent)
{
    Node* node = pAgent != nullptr ? pAgent->GetNode() : nullptr;
    return node != nullptr ? node->GetObjData<Footsteps2>(Symbol()) : nullptr;
}

void Footsteps2::SetupModule(Agent* pAgent)
{
    if (pAgent == nullptr || pAgent->GetNode() == nullptr || !AgentHasModule(pAgent, ModuleId::Footsteps2) ||
        FindForAgent(pAgent) != nullptr)
        return;
    Footsteps2* footsteps = new (std::nothrow) Footsteps2();
    if (footsteps == nullptr)
        return;
    footsteps->Init(pAgent);
    if (!pAgent->GetNode()->AddObjData(Symbol(), footsteps))
        delete footsteps;
}

void Footsteps2::Init(Agent* pAgent)
{
    if (mpAgent)
        if (PropertySet* props = mpAgent->GetAgentProps())
            props->RemoveAllCallbacks(this, Symbol());
    mpAgent = Ptr<Agent>(pAgent);
    PropertySet* props = mpAgent ? mpAgent->GetAgentProps() : nullptr;
    if (props == nullptr)
        return;
    AddFootstepKeyCallbacks(this, *props, kFootsteps2Keys);
    props->CallAllCallbacks(this);
}

void Footsteps2::SetFootNodes(DCArray<Symbol> names)
{
    mFootNodeNames = names;
    mMonitors.clear();
    if (!mpAgent)
        return;
    for (int32_t i = 0; i < mFootNodeNames.GetSize(); ++i)
        if (Node* foot = mpAgent->FindNodeAttachment(mFootNodeNames[i]))
            mMonitors.push_back(FootMonitor{Ptr<Node>(foot), true});
}

void Footsteps2::Update()
{
    if (mMonitors.empty() || !mpAgent || !FootstepFrameRuns(mpAgent.Get(), FrameTimer::GetFrameDelta()))
        return;
    // A step may change the module's keys (a played event's callbacks): the feet are read by index.
    for (size_t i = 0; i < mMonitors.size(); ++i)
    {
        Node* root = mpAgent ? mpAgent->GetNode() : nullptr;
        if (root == nullptr)
            return;
        Ptr<Node> foot = mMonitors[i].mpFoot;
        const float height = FootHeightAboveRoot(*foot, *root);
        if (FootTouchesDown(mMonitors[i].mbDown, height, mMinHeight, mMaxHeight))
            PlayStep(foot->GetGlobalPosition());
    }
}

void Footsteps2::PlayStep(const Vector3& footPosition)
{
    if (!mpAgent || mpAgent->GetNode() == nullptr)
        return;
    PlayBankEvent(footPosition, mSelectedBank, FindFootstepMaterial(mpAgent.Get(), mpAgent->GetWorldPosition()));
}

const Footsteps2::FootstepBank& Footsteps2::PickBank(Symbol bank) const
{
    if (!bank.IsEmpty())
    {
        const auto found = mBanks.find(bank);
        if (found != mBanks.end())
            return found->second;
    }
    return mDefaultBank;
}

void Footsteps2::PlayBankEvent(const Vector3& position, Symbol bankName, int32_t material)
{
    const FootstepBank& bank = PickBank(bankName);
    SoundEventName<0> event = bank.mEventName;
    if (material != kFootsteps2DefaultMaterial)
    {
        SoundFootsteps::EnumMaterial key;
        key.mVal = material;
        const auto found = bank.mMaterialMap.find(key);
        if (found == bank.mMaterialMap.end())
        {
            PlayBankEvent(position, mSelectedBank, kFootsteps2DefaultMaterial);
            return;
        }
        event.TakeNames(found->second);
    }
    // The event is found by its id: a name without one names nothing that can play.
    if (event.mEventGuid.IsEmpty())
        return;
    const Handle<SoundEventData> data = FindOrCreateSoundEventData(event.mEventGuid);
    if (data.GetObject() == nullptr)
    {
        if (material != kFootsteps2DefaultMaterial)
            PlayBankEvent(position, mSelectedBank, kFootsteps2DefaultMaterial);
        return;
    }
    SoundPlayParameters parameters;
    Scene* scene = mpAgent ? mpAgent->GetScene() : nullptr;
    parameters.mTarget.mpScene = scene;
    parameters.mTarget.mpSceneID = scene;
    parameters.mPosition = position;
    parameters.mContribution = mVolume;
    parameters.mbPositionGiven = true;
    SoundSystem::Play(SoundSystem::Get(), data, parameters);
}
