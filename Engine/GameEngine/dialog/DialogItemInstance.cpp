// The item instance's run: execute, play the current exchange, wait for its end, exit.

#include "dialog/DialogItemInstance.h"

#include "chore/Chore.h"
#include "chore/ChoreInst.h"
#include "core/diag/Diagnostics.h"
#include "core/object/FunctionBase.h"
#include "dialog/DialogExchange.h"
#include "dialog/DialogExchangeLines.h"
#include "dialog/DialogInstance.h"
#include "dialog/DialogManager.h"
#include "dialog/DialogUI.h"
#include "dialog/TimedText.h"
#include "language/Subtitle.h"
#include "scene/logic/Rules.h"

namespace
{
constexpr const char* kItemInstanceCategory = "Dialog System";

// Records the exchange among the item's used ones; an exchange already there is a repeat and the
// manager's exchange-repeated function hears of it instead.
void NoteExchangeUsed(PropertySet& state, uint32_t exchangeUID)
{
    const Symbol key(DialogKeys::kUsedExchangeIDs);
    DCArray<unsigned int> used;
    if (const DCArray<unsigned int>* stored = state.GetKeyValue<DCArray<unsigned int>>(key))
        used = *stored;
    for (int32_t i = 0; i < used.GetSize(); ++i)
        if (used[i] == exchangeUID)
        {
            DialogManager::Get().CallExchangeRepeatedCallback(static_cast<int32_t>(exchangeUID));
            return;
        }
    used.Push(exchangeUID);
    state.SetKeyValue(key, used);
}

// Starts the exchange's chore on a new controller; null when the chore is missing or cannot play.
Ptr<PlaybackController> PlayExchangeChore(DialogExchange& exchange, int32_t dialogInstanceID)
{
    Chore* chore = exchange.mhChore.IsEmpty() ? nullptr : exchange.mhChore.GetObject();
    if (chore == nullptr)
        return nullptr;
    DialogManager& manager = DialogManager::Get();
    // Subtitles made while the chore starts carry the instance's id.
    manager.SetChoreCreatorID(dialogInstanceID);
    Ptr<PlaybackController> controller(PlaybackController::New());
    if (controller)
    {
        Ptr<ChoreInst> instance;
        chore->CreateInstance(instance, nullptr, DialogItemInstance::kExchangeChorePriority,
                              &manager.GetChoreAgentRemap(), controller);
    }
    manager.SetChoreCreatorID(-1);
    return controller;
}
} // namespace

DialogItemInstance::DialogItemInstance(const Ptr<DialogItem>& item, const String& name, int32_t dialogInstanceID,
                                       int32_t priority)
    : DialogBaseInstance<DialogItem>(item, name, dialogInstanceID, priority)
{
    if (!HasRuntimeProps())
    {
        ReshuffleExchanges(-1);
        SetVisible(true);
    }
}

DialogItemInstance::~DialogItemInstance()
{
    if (!mpController)
        return;
    Ptr<PlaybackController> controller = mpController;
    DetachController();
    if (controller->IsPlaying())
        controller->Kill();
}

MetaClassDescription* DialogItemInstance::GetTypeDescription() const
{
    return GetMetaClassDescription<DialogItemInstance>();
}

void DialogItemInstance::Execute()
{
    DialogManager& manager = DialogManager::Get();
    DialogItem* item = GetItem();
    mbExecuted = manager.HasBehaviorFlag(DialogManager::eDialogBehavior_BCItemExecute);
    mbExchangeStarted = false;
    if (item == nullptr || !IsVisible())
    {
        SetDone(true);
        return;
    }
    mbExecuted = true;
    DialogUI::Get().FireItemBeginCallbacks(mDialogInstanceID);
    if (DialogInstance* owner = manager.GetDialogInstance(mDialogInstanceID))
        owner->SetSpoken(item->mbSpoken);
    StartBackgroundChore();
    RunScript(item->mEnterScript);

    DialogExchange* exchange = GetExchange(GetCurrentExchangeIndex());
    if (exchange == nullptr)
    {
        SetDone(true);
        return;
    }
    mbExchangeStarted = true;
    DialogUI::Get().FireExchangeBeginCallbacks(mDialogInstanceID);
    if (Ptr<PropertySet> state = GetRuntimeProps())
        NoteExchangeUsed(*state, exchange->mUID);
    RunScript(exchange->mEnterScript);

    if (Ptr<PlaybackController> controller = PlayExchangeChore(*exchange, mDialogInstanceID))
    {
        if (auto* delegate =
                NewMethodDelegate<DialogItemInstance, PlaybackController*>(this, &DialogItemInstance::OnChoreEnd))
            if (!controller->GetEndCallbacks().AddCallback(delegate))
                delete delegate;
        controller->mFlags.Clear(PlaybackController::eController_Looping);
        mpController = controller;
        controller->Play();
        return;
    }
    mpController = nullptr;
    const DialogExchangeLines lines(*exchange);
    DialogUI::Get().PlayTextOnlyExchange(mDialogInstanceID, &lines);
    if (TimedText::IsCreatingChores())
        EngineLog(LogLevel::Ordinary, nullptr, "%s %s\n", item->GetResourceName().c_str(), item->mName.c_str());
}

void DialogItemInstance::Update()
{
    if (mbAdvanceLineRequested)
    {
        if (Subtitle* subtitle = Subtitle::FindPlayingByDialogInstance(mDialogInstanceID))
            subtitle->RequestAdvance();
        mbAdvanceLineRequested = false;
    }
    // Exiting twice would run the exit scripts and callbacks twice.
    if (mbDone && !mbExited)
        Exit();
}

void DialogItemInstance::SetDone(bool done)
{
    mbDone = done;
    if (!done)
        return;
    DetachController();
    // The exchange-end callbacks are due once per started exchange.
    if (mbExchangeStarted)
    {
        mbExchangeStarted = false;
        DialogUI::Get().FireExchangeEndCallbacks(mDialogInstanceID);
    }
}

void DialogItemInstance::OnChoreEnd(PlaybackController*)
{
    SetDone(true);
}

bool DialogItemInstance::GetExitBranchLink(String& link) const
{
    if (mbExited)
        link = mExitBranchLink;
    return mbExited;
}

void DialogItemInstance::DetachController()
{
    if (!mpController)
        return;
    mpController->GetEndCallbacks().RemoveCallbacksOfObject(this);
    mpController = nullptr;
}

void DialogItemInstance::Exit()
{
    DialogItem* item = GetItem();
    // The background chore is let go only after the exit scripts and callbacks.
    bool releaseBackgroundChore = mbBackgroundChoreStarted;
    mbBackgroundChoreStarted = false;
    if (mbExecuted && item != nullptr)
    {
        String link;
        if (DialogExchange* exchange = GetExchange(GetCurrentExchangeIndex()))
        {
            if (exchange->mFlags.Test(DialogBase::kFlag_HasRule))
                if (Rule* rule = exchange->GetRule())
                    rule->PerformActions();
            RunScript(exchange->mExitScript);
            link = exchange->mBranchLink;
            mExitTrigger = exchange->mExitTrigger;
        }
        if (!link.empty())
        {
            if (!item->mBranchLink.empty())
                EngineLog(LogLevel::Ordinary, kItemInstanceCategory,
                          "Item \"%s\" links to \"%s\" and its exchange to \"%s\"; the exchange's link is taken\n",
                          item->mName.c_str(), item->mBranchLink.c_str(), link.c_str());
            mExitBranchLink = link;
        }
        else if (!item->mBranchLink.empty())
            mExitBranchLink = item->mBranchLink;
        (void)AdvanceExchange();
        if (item->mFlags.Test(DialogBase::kFlag_HasRule))
            if (Rule* rule = item->GetRule())
                rule->PerformActions();
        mbExited = true;
        RunScript(item->mExitScript);
        DialogUI::Get().FireItemEndCallbacks(mDialogInstanceID);
    }
    DialogInstanceState::StopBackgroundChore(item, mDialogInstanceID, releaseBackgroundChore);
    mbExited = true;
}
