#include "movement/FootSteps.h"

#include "core/thread/FrameTimer.h"
#include "movement/FootstepDetection.h"
#include "movement/WalkAnimator.h"
#include "playback/PlaybackController.h"
#include "properties/PropertySet.h"
#include "scene/Scene.h"
#include "scene/agent/Agent.h"
#include "scene/agent/AgentModules.h"
#include "sound/SoundPlayParameters.h"
#include "sound/SoundSystem.h"

namespace
{
constexpr int32_t kFootstepDefaultMaterial = SoundFootsteps::eMaterial_Default;

// Whether the handle's sound can be had, loading it when needed.
bool FootstepSoundLoads(const Handle<SoundData>& sound)
{
    return sound.GetObject() != nullptr;
}
} // namespace

FootSteps::FootstepBank::FootstepBank(const SoundList& sounds, const MaterialSounds& materialSounds) : mSounds(sounds)
{
    SetMaterialFootsteps(materialSounds);
}

void FootSteps::FootstepBank::SetMaterialFootsteps(const MaterialSounds& materialSounds)
{
    mMaterialFootsteps = materialSounds;
    mMaterialCursors.clear();
    for (const auto& entry : mMaterialFootsteps)
        mMaterialCursors[entry.first] = 0;
}

FootSteps::~FootSteps()
{
    if (mpAgent)
        if (PropertySet* props = mpAgent->GetAgentProps())
            props->RemoveAllCallbacks(this, Symbol());
    if (mbPreloaded)
    {
        UnloadBank(mOwnBank);
        for (const auto& entry : mBanks)
            UnloadBank(entry.second);
    }
}

FootSteps* FootSteps::FindForAgent(Agent* pAgent)
{
    Node* node = pAgent != nullptr ? pAgent->GetNode() : nullptr;
    return node != nullptr ? node->GetObjData<FootSteps>(Symbol()) : nullptr;
}

void FootSteps::SetupModule(Agent* pAgent)
{
    if (pAgent == nullptr || pAgent->GetNode() == nullptr || !AgentHasModule(pAgent, ModuleId::Footsteps) ||
        FindForAgent(pAgent) != nullptr)
        return;
    FootSteps* footsteps = new (std::nothrow) FootSteps();
    if (footsteps == nullptr)
        return;
    footsteps->Init(pAgent);
    if (!pAgent->GetNode()->AddObjData(Symbol(), footsteps))
        delete footsteps;
}

void FootSteps::Update()
{
    if (mMonitors.empty() || !mpAgent || !FeetWatched())
        return;
    Node* root = mpAgent->GetNode();
    if (root == nullptr)
        return;
    bool stepped = false;
    for (FootStepMonitor& monitor : mMonitors)
    {
        const float height = FootHeightAboveRoot(*monitor.mpFoot, *root);
        stepped = FootTouchesDown(monitor.mbDown, height, monitor.mMinHeight, monitor.mMaxHeight) || stepped;
    }
    if (stepped)
        PlayStep();
}

bool FootSteps::FeetWatched()
{
    if (!FootstepFrameRuns(mpAgent.Get(), FrameTimer::GetFrameDelta()))
        return false;
    if (!mbUseWalkAnimator)
        return true;
    const WalkAnimator* walk = WalkAnimator::FindForAgent(mpAgent.Get());
    if (walk == nullptr)
        return true;
    const PlaybackController* forward = walk->GetForwardController();
    return forward != nullptr && forward->mEffectiveContribution >= kWalkingContribution;
}

void FootSteps::PlayStep()
{
    if (!mpAgent || mpAgent->GetNode() == nullptr)
        return;
    PlayBankSound(mSelectedBank, FindFootstepMaterial(mpAgent.Get(), mpAgent->GetWorldPosition()));
}

FootSteps::FootstepBank& FootSteps::PickBank(Symbol bank)
{
    if (!bank.IsEmpty())
    {
        const auto found = mBanks.find(bank);
        if (found != mBanks.end())
            return found->second;
    }
    return mOwnBank;
}

void FootSteps::PlayBankSound(Symbol bankName, int32_t material)
{
    FootstepBank& bank = PickBank(bankName);
    const SoundList* sounds = &bank.mSounds;
    int32_t* cursor = &bank.mDefaultCursor;
    if (material != kFootstepDefaultMaterial)
    {
        SoundFootsteps::EnumMaterial key;
        key.mVal = material;
        const auto list = bank.mMaterialFootsteps.find(key);
        const auto materialCursor = bank.mMaterialCursors.find(key);
        if (list == bank.mMaterialFootsteps.end() || list->second.GetSize() == 0 ||
            materialCursor == bank.mMaterialCursors.end())
        {
            PlayBankSound(mSelectedBank, kFootstepDefaultMaterial);
            return;
        }
        sounds = &list->second;
        cursor = &materialCursor->second;
    }
    else if (sounds->GetSize() == 0)
    {
        return;
    }
    if (!mbPreload)
        SetPreload(true);
    if (PlayRoundRobin(*sounds, *cursor) || material == kFootstepDefaultMaterial)
        return;
    PlayBankSound(mSelectedBank, kFootstepDefaultMaterial);
}

bool FootSteps::PlayRoundRobin(const SoundList& sounds, int32_t& cursor)
{
    const int32_t count = sounds.GetSize();
    for (int32_t tries = 0; tries <= count; ++tries)
    {
        if (cursor < 0 || cursor >= count)
            cursor = 0;
        const Handle<SoundData>& sound = sounds[cursor];
        ++cursor;
        if (!FootstepSoundLoads(sound))
            continue;
        SoundPlayParameters parameters;
        Scene* scene = mpAgent ? mpAgent->GetScene() : nullptr;
        parameters.mTarget.mpScene = scene;
        parameters.mTarget.mpSceneID = scene;
        parameters.mBus = mBus;
        parameters.mContribution = mVolume;
        SoundSystem::Play(SoundSystem::Get(), sound, parameters);
        return true;
    }
    return false;
}

void FootSteps::SetPreload(bool preload)
{
    mbPreload = preload;
    if (!preload)
        return;
    QueueBankForPreload(mOwnBank);
    for (const auto& entry : mBanks)
        QueueBankForPreload(entry.second);
    mbPreloaded = true;
}

void FootSteps::QueueBankForPreload(const FootstepBank& bank)
{
    const auto queue = [](const SoundList& sounds) {
        for (int32_t i = 0; i < sounds.GetSize(); ++i)
            if (const SoundData* sound = sounds[i].GetObject())
                sound->QueueForPreload();
    };
    queue(bank.mSounds);
    for (const auto& entry : bank.mMaterialFootsteps)
        queue(entry.second);
}

void FootSteps::UnloadBank(const FootstepBank& bank)
{
    const auto unload = [](const SoundList& sounds) {
        for (int32_t i = 0; i < sounds.GetSize(); ++i)
            if (const SoundData* sound = sounds[i].GetObject())
                sound->Unload();
    };
    unload(bank.mSounds);
    for (const auto& entry : bank.mMaterialFootsteps)
        unload(entry.second);
}

void FootSteps::SetSoundFiles(SoundList sounds)
{
    mOwnBank.mSounds = sounds;
    mOwnBank.mDefaultCursor = 0;
}

void FootSteps::SetMaterialSoundFiles(MaterialSounds materialSounds)
{
    mOwnBank.SetMaterialFootsteps(materialSounds);
}

void FootSteps::SetFootNodes(DCArray<String> names)
{
    mMonitors.clear();
    mFootNodeNames = names;
    if (!mpAgent)
        return;
    for (int32_t i = 0; i < mFootNodeNames.GetSize(); ++i)
    {
        Node* foot = mpAgent->FindNodeAttachment(Symbol(mFootNodeNames[i].c_str()));
        if (foot == nullptr)
            continue;
        FootStepMonitor monitor;
        monitor.mpFoot = Ptr<Node>(foot);
        monitor.mMinHeight = mMinHeight;
        monitor.mMaxHeight = mMaxHeight;
        mMonitors.push_back(monitor);
    }
}

void FootSteps::SetBanks(Map<Symbol, FootstepBank> banks)
{
    mBanks.clear();
    for (const auto& entry : banks)
        mBanks[entry.first] = FootstepBank(entry.second.mSounds, entry.second.mMaterialFootsteps);
    SetPreload(mbPreload);
}
