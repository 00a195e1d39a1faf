#include "language/LipSyncTableEntry.h"

#include "animation/AnimationManager.h"
#include "animation/MixerRouting.h"
#include "animation/TransitionMap.h"

namespace
{
constexpr float kMasterLength = 1.0f;
constexpr int32_t kAttachApplyFlags = AnimationManager::eApply_Skeleton | AnimationManager::eApply_Mesh;

// The uniform Catmull-Rom segment of a key's phase at t, from the segment's coefficients: with the
// control points (0, 0, m, m), (0, m, m, 0) and (m, m, 0, 0) of fade-in, hold and fade-out they
// come to these multiples of the target m.
struct KeyCurveCoefficients
{
    float c3;
    float c2;
    float c1;
    float c0;
};
constexpr KeyCurveCoefficients kFadeInCurve{-1.0f, 1.5f, 0.5f, 0.0f};
constexpr KeyCurveCoefficients kHoldCurve{0.0f, -0.5f, 0.5f, 1.0f};
constexpr KeyCurveCoefficients kFadeOutCurve{1.0f, -1.5f, -0.5f, 1.0f};

float KeyCurveValue(const KeyCurveCoefficients& curve, float m, float t)
{
    return (((curve.c3 * m) * t + curve.c2 * m) * t + curve.c1 * m) * t + curve.c0 * m;
}

// A record's contribution at its elapsed time: the segment of its phase at the phase's clamped time.
// Inline, for the frame step calls it for every running key.
inline float KeyCurveAt(const LipSync::KeyPlayback& record)
{
    const float elapsed = record.mElapsed;
    const KeyCurveCoefficients* curve = &kFadeOutCurve;
    float t = 0.0f;
    if (elapsed < record.mFadeInTime)
    {
        t = elapsed / record.mFadeInTime;
        curve = &kFadeInCurve;
    }
    else if (elapsed < record.mFadeInTime + record.mHoldTime)
    {
        t = (elapsed - record.mFadeInTime) / record.mHoldTime;
        curve = &kHoldCurve;
    }
    else
    {
        t = (elapsed - record.mFadeInTime - record.mHoldTime) / record.mFadeOutTime;
    }
    if (!(t > 0.0f))
        t = 0.0f;
    else if (t > 1.0f)
        t = 1.0f;
    return KeyCurveValue(*curve, record.mTargetContribution, t);
}
} // namespace

LipSync::TableEntry::~TableEntry()
{
    if (mpMasterController)
    {
        mpMasterController->Kill();
        mpMasterController = nullptr;
    }
    while (KeyPlayback* record = mActiveKeys.GetHead())
    {
        mActiveKeys.Remove(record);
        FreeRecord(record);
    }
    for (auto& [phoneme, record] : mIdleKeys)
        FreeRecord(record);
    mIdleKeys.clear();
    mMixAnimation.ReleaseValues();
    mhTable.Clear();
}

void LipSync::TableEntry::FreeRecord(KeyPlayback* record)
{
    if (record == nullptr)
        return;
    if (record->mpController && !record->mpController->mFlags.Test(PlaybackController::eController_ExternallyDriven))
        record->mpController->Kill();
    delete record;
}

std::unique_ptr<LipSync::TableEntry> LipSync::TableEntry::Create(const Ptr<Agent>& agent,
                                                                 const Handle<PhonemeTable>& table, bool enabled)
{
    PhonemeTable* tableObject = table.IsEmpty() ? nullptr : table.GetObject();
    if (tableObject == nullptr)
        return nullptr;
    std::unique_ptr<TableEntry> entry(new TableEntry);
    Ptr<PlaybackController> master(PlaybackController::New());
    if (!entry || !master)
        return nullptr;
    master->SetName(table.GetObjectName());
    master->SetLength(kMasterLength);
    master->SetContribution(enabled ? 1.0f : 0.0f);
    master->mFlags.Set(PlaybackController::eController_Looping);
    master->SetPriority(kIdlePriority);
    entry->mpMasterController = master;
    entry->mhTable = table;
    Set<Symbol> phonemes;
    tableObject->CollectPhonemes(phonemes);
    for (const Symbol& phoneme : phonemes)
        entry->mIdleKeys.emplace(phoneme, entry->CreateKeyPlayback(phoneme, agent));
    return entry;
}

LipSync::KeyPlayback* LipSync::TableEntry::CreateKeyPlayback(const Symbol& phoneme, const Ptr<Agent>& agent)
{
    PhonemeTable* table = mhTable.IsEmpty() ? nullptr : mhTable.GetObject();
    if (table == nullptr || !mpMasterController)
        return nullptr;
    auto found = table->mAnimations.find(phoneme);
    if (found == table->mAnimations.end())
        return nullptr;
    const AnimOrChore& clip = found->second.mAnimation;
    const Symbol name = clip.GetName();
    if (name.IsEmpty())
        return nullptr;
    Ptr<PlaybackController> controller(PlaybackController::New());
    if (!controller)
        return nullptr;
    controller->SetName(name);
    controller->SetParent(mpMasterController);
    controller->mFlags.Set(PlaybackController::eController_Looping);
    controller->SetContribution(0.0f);
    controller->SetLength(clip.GetLength());
    controller->SetPriority(mpMasterController->mPriority);
    Animation* animation = table->GetPhonemeAnimation(phoneme, agent, controller);
    if (animation == nullptr)
    {
        controller->Kill();
        return nullptr;
    }
    auto* record = new KeyPlayback;
    if (record == nullptr)
    {
        controller->Kill();
        return nullptr;
    }
    record->mpController = controller;
    record->mPhoneme = phoneme;

    RouteValuesIntoMixers(mMixAnimation, *animation, controller.Get(), MixerRoutingFlags());
    return record;
}

void LipSync::TableEntry::AttachToAgent(Agent& agent)
{
    AnimationManager* manager = AnimationManager::GetOrCreate(&agent);
    if (manager == nullptr || !mpMasterController)
        return;
    manager->SetAgent(&agent);
    manager->ApplyAnimation(mpMasterController, &mMixAnimation, kAttachApplyFlags, Handle<TransitionMap>());
    mpMasterController->Play();
}

LipSync::KeyPlayback* LipSync::TableEntry::StartKey(const PhonemeKey& key, const Ptr<Agent>& agent)
{
    KeyPlayback* record = nullptr;
    auto idle = mIdleKeys.find(key.mPhoneme);
    if (idle != mIdleKeys.end())
    {
        record = idle->second;
        record->mIdleNode = mIdleKeys.extract(idle);
    }
    else
    {
        record = CreateKeyPlayback(key.mPhoneme, agent);
    }
    if (record == nullptr)
        return nullptr;
    record->mpController->Play();
    if (KeyPlayback* head = mActiveKeys.GetHead())
        mActiveKeys.InsertBefore(record, head);
    else
        mActiveKeys.AddTail(record);
    return record;
}

float LipSync::TableEntry::KeyContribution(const KeyPlayback& record)
{
    return KeyCurveAt(record);
}

void LipSync::TableEntry::StepKeys(float dt)
{
    KeyPlayback* next = nullptr;
    for (KeyPlayback* record = mActiveKeys.GetHead(); record != nullptr; record = next)
    {
        next = LinkedList<KeyPlayback>::Next(record);
        const float total = record->mFadeInTime + record->mFadeOutTime + record->mHoldTime;
        if (record->mElapsed < total)
        {
            record->mpController->SetContribution(KeyCurveAt(*record));
            record->mElapsed += dt;
        }
        if (!(total > record->mElapsed))
            RetireKey(record);
    }
}

void LipSync::TableEntry::RetireKey(KeyPlayback* record)
{
    if (record == nullptr)
        return;
    mActiveKeys.Remove(record);
    record->mpController->Stop();
    record->mElapsed = 0.0f;
    record->mFadeInTime = 0.0f;
    record->mHoldTime = 0.0f;
    record->mFadeOutTime = 0.0f;
    record->mTargetContribution = 0.0f;
    record->mpController->SetContribution(0.0f);
    record->mpController->SetPriority(kIdlePriority);
    if (record->mIdleNode.empty())
    {
        mIdleKeys.emplace(record->mPhoneme, record);
        return;
    }
    record->mIdleNode.key() = record->mPhoneme;
    record->mIdleNode.mapped() = record;
    mIdleKeys.insert(std::move(record->mIdleNode));
}
