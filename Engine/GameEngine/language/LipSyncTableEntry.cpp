#include "language/LipSyncTableEntry.h"

#include "animation/AnimationManager.h"
#include "animation/MixerRouting.h"
#include "animation/TransitionMap.h"

namespace
{
constexpr float kMasterLength = 1.0f;
constexpr int32_t kAttachApplyFlags = AnimationManager::eApply_Skeleton | AnimationManager::eApply_Mesh;

// The uniform Catmull-Rom segment between p1 and p2 at t.
float CatmullRom(float p0, float p1, float p2, float p3, float t)
{
    const float c0 = p1;
    const float c1 = (p2 - p0) * 0.5f;
    const float c2 = (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) * 0.5f;
    const float c3 = (-p0 + 3.0f * p1 - 3.0f * p2 + p3) * 0.5f;
    return ((c3 * t + c2) * t + c1) * t + c0;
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
    const float m = record.mTargetContribution;
    const float elapsed = record.mElapsed;
    float t = 0.0f;
    float points[4] = {m, m, 0.0f, 0.0f};
    if (elapsed < record.mFadeInTime)
    {
        t = elapsed / record.mFadeInTime;
        points[0] = 0.0f;
        points[1] = 0.0f;
        points[2] = m;
        points[3] = m;
    }
    else if (elapsed < record.mFadeInTime + record.mHoldTime)
    {
        t = (elapsed - record.mFadeInTime) / record.mHoldTime;
        points[0] = 0.0f;
        points[1] = m;
        points[2] = m;
        points[3] = 0.0f;
    }
    else
    {
        t = (elapsed - record.mFadeInTime - record.mHoldTime) / record.mFadeOutTime;
    }
    if (!(t > 0.0f))
        t = 0.0f;
    else if (t > 1.0f)
        t = 1.0f;
    return CatmullRom(points[0], points[1], points[2], points[3], t);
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
            record->mpController->SetContribution(KeyContribution(*record));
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
