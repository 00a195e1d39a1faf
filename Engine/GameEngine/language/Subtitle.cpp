#include "language/Subtitle.h"

#include "chore/ChoreSharedStatics.h"
#include "containers/Set.h"
#include "core/object/Callbacks.h"
#include "core/object/FunctionBase.h"
#include "dialog/DialogInstance.h"
#include "dialog/DialogManager.h"
#include "language/LanguageDB.h"
#include "language/TextAnnotations.h"
#include "resources/HandleObjectInfo.h"
#include "scene/Scene.h"
#include "scene/agent/Agent.h"

namespace
{
constexpr int32_t kLargestSubtitleID = 2147483647;

struct SubtitleClassState
{
    LinkedList<Subtitle, 0> list;
    Set<String> pending;
    int32_t nextID = 1;
    SubtitleTextDisplayHook textDisplay = nullptr;
};

SubtitleClassState& SubtitleState()
{
    static SubtitleClassState sState;
    return sState;
}

int32_t FollowingSubtitleID(int32_t id)
{
    return id == kLargestSubtitleID ? 1 : id + 1;
}

bool StrippedTextIsEmpty(String text)
{
    return StripTextAnnotations(text).empty();
}

float RemainingTime(const PlaybackController& controller)
{
    return controller.mLength - controller.mEffectiveTime;
}

bool IsAudible(const Subtitle& subtitle)
{
    return subtitle.mpController && subtitle.mpController->mEffectiveContribution > 0.0f;
}
} // namespace

// ---- Construction -----------------------------------------------------------------------------------

Subtitle::Subtitle()
{
    Join();
}

Subtitle::Subtitle(const Subtitle& other)
    : Periodic(other), ListNode<Subtitle, 0>(other), mpDisplayAgent(other.mpDisplayAgent),
      mpController(other.mpController), mhLanguageResource(other.mhLanguageResource),
      mhLanguageRes(other.mhLanguageRes), mpLanguageDB(other.mpLanguageDB), mDialogInstanceID(other.mDialogInstanceID),
      mbAdvanceRequested(other.mbAdvanceRequested), mChoreName(other.mChoreName), mFlags(other.mFlags),
      mLastContribution(other.mLastContribution)
{
    Join();
    SetLanguageDBLock(other.mpLanguageDBInfo);
    // The copy follows the controller's completion too, so it lets go of it like the original.
    if (mpController)
        if (auto* delegate = NewMethodDelegate<Subtitle, PlaybackController*>(this, &Subtitle::OnControllerStopped))
            if (!mpController->GetStoppedCallbacks().AddCallback(delegate))
                delete delegate;
}

Subtitle::~Subtitle()
{
    SetLanguageDBLock(nullptr);
    Detach();
    SubtitleState().list.Remove(this);
}

void Subtitle::Join()
{
    SubtitleState().list.AddTail(this);
    mSubtitleID = NextFreeID();
}

int32_t Subtitle::NextFreeID()
{
    SubtitleClassState& state = SubtitleState();
    int32_t candidate = state.nextID;
    while (FindByID(candidate) != nullptr)
    {
        candidate = FollowingSubtitleID(candidate);
        state.nextID = candidate;
    }
    state.nextID = FollowingSubtitleID(candidate);
    return candidate;
}

// ---- Set-up -------------------------------------------------------------------------------------------

void Subtitle::Setup(const Ptr<PlaybackController>& controller, const Handle<LanguageResource>& line)
{
    DisplayCommon(controller);
    mhLanguageResource = line;
    mhLanguageRes.Clear();
    mpLanguageDB = nullptr;
    SetLanguageDBLock(nullptr);
}

void Subtitle::Setup(const Ptr<PlaybackController>& controller, const Handle<LanguageRes>& line, LanguageDB* db)
{
    DisplayCommon(controller);
    mhLanguageRes = line;
    mhLanguageResource.Clear();
    mpLanguageDB = db;
    SetLanguageDBLock(db != nullptr ? db->GetHandleObjectInfo() : nullptr);
    // A bound agent's text object learns the reading direction again once the text objects exist
    // (they take it when they receive the controller, SetSubtitleTextController).
}

void Subtitle::DisplayCommon(const Ptr<PlaybackController>& controller)
{
    if (mpController)
        Detach();
    mpController = controller;
    mDialogInstanceID = kNoDialogInstance;
    if (!mpController)
        return;
    if (auto* delegate = NewMethodDelegate<Subtitle, PlaybackController*>(this, &Subtitle::OnControllerStopped))
        if (!mpController->GetStoppedCallbacks().AddCallback(delegate))
            delete delegate;
    if (const auto* record = mpController->GetObjData<DialogInstance::InstanceID>(Symbol("dialog_instance")))
        mDialogInstanceID = record->mID;
}

void Subtitle::SetLanguageDBLock(HandleObjectInfo* record)
{
    if (record == mpLanguageDBInfo)
        return;
    if (mpLanguageDBInfo != nullptr)
        mpLanguageDBInfo->ModifyLockCount(-1);
    mpLanguageDBInfo = record;
    if (mpLanguageDBInfo != nullptr)
        mpLanguageDBInfo->ModifyLockCount(1);
}

// ---- Display ------------------------------------------------------------------------------------------

void Subtitle::BindDisplayAgent(Agent* agent)
{
    if (agent == mpDisplayAgent.Get())
        return;
    if (mpDisplayAgent)
        SetSubtitleTextController(mpDisplayAgent.Get(), nullptr);
    mpDisplayAgent = agent;
    if (agent == nullptr)
        return;
    if (mpController && mpController->GetScene() == nullptr && agent->GetScene() != nullptr)
        mpController->GetRoot()->SetScene(agent->GetScene());
    SetSubtitleTextController(agent, mpController.Get());
}

void Subtitle::OnControllerStopped(PlaybackController*)
{
    Detach();
}

void Subtitle::Detach()
{
    BindDisplayAgent(nullptr);
    if (mpController)
    {
        mpController->GetStoppedCallbacks().RemoveCallbacksOfObject(this);
        mpController = nullptr;
    }
    if (mLastContribution > 0.0f)
    {
        if (HasDisplayableText())
            CallRing(GetDestroyCallbacks());
        mLastContribution = 0.0f;
    }
    if ((mFlags & eFlag_EndsSequence) != 0 && IsSequencePending(mChoreName))
        EndSequence();
}

// ---- The line -----------------------------------------------------------------------------------------

LanguageRes* Subtitle::FindLine(LanguageDB** ppDB) const
{
    if (ppDB != nullptr)
        *ppDB = nullptr;
    LanguageRes* loaded = mhLanguageRes.IsEmpty() ? nullptr : mhLanguageRes.GetObject();
    if (loaded == nullptr)
        return nullptr;
    if (mpLanguageDB != nullptr)
    {
        if (ppDB != nullptr)
            *ppDB = mpLanguageDB;
        return loaded;
    }
    LanguageDB* db = nullptr;
    LanguageRes* line = LanguageDB::FindLanguageRes(loaded->mID, &db, true);
    if (line == nullptr || db == nullptr)
        return nullptr;
    if (ppDB != nullptr)
        *ppDB = db;
    return line;
}

bool Subtitle::IsHidden() const
{
    const PlaybackController* root = mpController ? mpController->GetRoot() : nullptr;
    const bool silentAllowed = root != nullptr && root->mFlags.Test(PlaybackController::eController_SubtitleRule);
    auto hides = [silentAllowed](const Flags& flags) {
        return flags.Test(LineFlags::eFlag_HideSubtitles) || (flags.Test(LineFlags::eFlag_IsSilent) && !silentAllowed);
    };
    if (const LanguageResource* older = mhLanguageResource.IsEmpty() ? nullptr : mhLanguageResource.GetObject())
    {
        if (hides(older->mFlags))
            return true;
        // The legacy dialogs also hide the lines of a running instance whose item is unspoken.
        const DialogInstance* instance = DialogManager::Get().GetDialogInstance(mDialogInstanceID);
        return instance != nullptr && !instance->IsSpoken();
    }
    if (const LanguageRes* newer = mhLanguageRes.IsEmpty() ? nullptr : mhLanguageRes.GetObject())
        return hides(newer->mFlags);
    return false;
}

bool Subtitle::HasDisplayableText() const
{
    if (const LanguageResource* older = mhLanguageResource.IsEmpty() ? nullptr : mhLanguageResource.GetObject())
        return !StrippedTextIsEmpty(older->mText);
    LanguageDB* db = nullptr;
    LanguageRes* line = FindLine(&db);
    return line != nullptr && db != nullptr && !StrippedTextIsEmpty(line->GetText(db->GetLanguageSelector()));
}

// ---- Notifications and sequences ------------------------------------------------------------------------

void Subtitle::CallRing(Callbacks& ring)
{
    // The id may name another subtitle by now only if this one is gone; a hidden line tells nothing.
    Subtitle* found = FindByID(mSubtitleID);
    if (found == nullptr || !found->IsHidden())
    {
        const int32_t id = mSubtitleID;
        ring.Call(&id, GetMetaClassDescription<int32_t>());
    }
}

void Subtitle::BeginSequence()
{
    SubtitleClassState& state = SubtitleState();
    const bool hidden = IsHidden();
    const bool announce = !GetBeginSequenceCallbacks().IsEmpty() && !hidden && state.pending.empty();
    if (!hidden)
        state.pending.insert(mChoreName);
    if (announce)
    {
        const int32_t id = mSubtitleID;
        GetBeginSequenceCallbacks().Call(&id, GetMetaClassDescription<int32_t>());
    }
}

void Subtitle::EndSequence()
{
    SubtitleClassState& state = SubtitleState();
    if (IsHidden() || state.pending.erase(mChoreName) == 0)
        return;
    if (state.pending.empty())
    {
        const int32_t id = mSubtitleID;
        GetEndSequenceCallbacks().Call(&id, GetMetaClassDescription<int32_t>());
    }
}

// ---- The frame ------------------------------------------------------------------------------------------

void Subtitle::Update()
{
    if (mpController)
    {
        const float contribution = mpController->mEffectiveContribution;
        const float previous = mLastContribution;
        mLastContribution = contribution;
        if (previous <= 0.0f && contribution > 0.0f)
        {
            if (mFlags & eFlag_BeginsSequence)
                BeginSequence();
            if (HasDisplayableText())
                CallRing(GetCreateCallbacks());
        }
        else if (previous > 0.0f && contribution <= 0.0f)
        {
            if (HasDisplayableText())
                CallRing(GetDestroyCallbacks());
            if (mFlags & eFlag_EndsSequence)
                EndSequence();
        }
    }
    if (mbAdvanceRequested && mpController)
        AdvanceNow();
}

void Subtitle::AdvanceNow()
{
    PlaybackController* root = mpController->GetRoot();
    root->SetTime(root->mEffectiveTime + RemainingTime(*mpController));
    root->mFlags.Set(PlaybackController::eController_TimeJumped);
    mpController->mFlags.Set(PlaybackController::eController_PageAdvanced);
    mbAdvanceRequested = false;
}

// ---- The whole list -------------------------------------------------------------------------------------

Subtitle* Subtitle::GetFirst()
{
    return SubtitleState().list.GetHead();
}

Subtitle* Subtitle::GetNext(Subtitle* subtitle)
{
    return LinkedList<Subtitle, 0>::Next(subtitle);
}

int32_t Subtitle::GetCount()
{
    return SubtitleState().list.GetCount();
}

Subtitle* Subtitle::FindByID(int32_t id)
{
    for (Subtitle* s = GetFirst(); s != nullptr; s = GetNext(s))
        if (s->mSubtitleID == id)
            return s;
    return nullptr;
}

Subtitle* Subtitle::FindPlayingByDialogInstance(int32_t id)
{
    for (Subtitle* s = GetFirst(); s != nullptr; s = GetNext(s))
        if (s->mDialogInstanceID == id && IsAudible(*s))
            return s;
    return nullptr;
}

float Subtitle::AdvanceActive()
{
    Subtitle* chosen = nullptr;
    float least = 0.0f;
    for (Subtitle* s = GetFirst(); s != nullptr; s = GetNext(s))
    {
        if (!IsAudible(*s))
            continue;
        const float remaining = RemainingTime(*s->mpController);
        if (chosen == nullptr || remaining < least)
        {
            chosen = s;
            least = remaining;
        }
    }
    if (chosen == nullptr)
        return -1.0f;
    chosen->RequestAdvance();
    return least;
}

void Subtitle::ClearPendingList()
{
    SubtitleState().pending.clear();
}

bool Subtitle::IsSequencePending(const String& choreName)
{
    return SubtitleState().pending.count(choreName) != 0;
}

int32_t Subtitle::GetPendingCount()
{
    return static_cast<int32_t>(SubtitleState().pending.size());
}

void Subtitle::RefreshAll()
{
    for (Subtitle* s = GetFirst(); s != nullptr;)
    {
        Subtitle* next = GetNext(s);
        s->Detach();
        s = next;
    }
}

void Subtitle::SetNextID(int32_t id)
{
    SubtitleState().nextID = id;
}

Callbacks& Subtitle::GetCreateCallbacks()
{
    return GetSubtitleCreateCallbacks();
}

Callbacks& Subtitle::GetDestroyCallbacks()
{
    return GetSubtitleDestroyCallbacks();
}

Callbacks& Subtitle::GetBeginSequenceCallbacks()
{
    return GetSubtitleBeginSequenceCallbacks();
}

Callbacks& Subtitle::GetEndSequenceCallbacks()
{
    return GetSubtitleEndSequenceCallbacks();
}

// ---- The text objects' slot ----------------------------------------------------------------------------

void SetSubtitleTextDisplayHook(SubtitleTextDisplayHook hook)
{
    SubtitleState().textDisplay = hook;
}

void SetSubtitleTextController(Agent* agent, PlaybackController* controller)
{
    if (SubtitleTextDisplayHook hook = SubtitleState().textDisplay)
        hook(agent, controller);
}
