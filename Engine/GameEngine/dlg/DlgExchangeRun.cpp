#include <cmath>

#include "chore/Chore.h"
#include "chore/ChoreInst.h"
#include "core/diag/Diagnostics.h"
#include "dlg/Dlg.h"
#include "dlg/DlgContentNodes.h"
#include "dlg/DlgNodeInstanceExchange.h"
#include "resources/HandleObjectInfoTable.h"

namespace
{
// A chore the exchange builds itself plays at this priority.
constexpr int32_t kDlgBuiltExchangePriority = 9900;
constexpr float kDlgBuiltExchangeFirstLength = 100.0f;
// Recomputes the length from the resources (none: 0).
constexpr float kDlgRecomputeLength = -1.0f;
const Symbol kDlgBuiltExchangeChoreName("Exchange-generated chore");
// Set before an exchange's chore is stopped early, and on the controller of a built chore.
constexpr uint32_t kDlgExchangeForcedStopFlag = PlaybackController::eController_TimeJumped;
constexpr uint32_t kDlgBuiltExchangeChoreFlag = PlaybackController::eController_SubtitleRule;
} // namespace

DlgNodeInstance* DlgNodeExchange::CreateInstance(DlgContext* pParent, const Handle<Dlg>& dialog)
{
    return MakeDlgNodeInstance<DlgNodeInstanceExchange>(pParent, dialog, this);
}

DlgNodeExchange* DlgNodeInstanceExchange::GetExchangeNode() const
{
    DlgNode* node = GetNode();
    return node != nullptr && node->GetType() == eDlgNode_Exchange ? static_cast<DlgNodeExchange*>(node) : nullptr;
}

void DlgNodeInstanceExchange::GetChoreHandle(Handle<Chore>& out)
{
    DlgNodeExchange* node = GetExchangeNode();
    out = node != nullptr ? node->mhChore : Handle<Chore>();
}

void DlgNodeInstanceExchange::StartPlaying()
{
    DlgNodeExchange* node = GetExchangeNode();
    if (node == nullptr)
        return;
    PlaybackController* controller = nullptr;
    if (Chore* authored = node->mhChore.GetObject())
    {
        DlgCurrentInstanceScope scope(GetID());
        controller = TakeNewController();
        if (controller == nullptr)
            return;
        const Map<String, String>& remap = GetExchangeChoreAgentRemap();
        Ptr<ChoreInst> instance;
        authored->CreateInstance(instance, nullptr, static_cast<int32_t>(std::trunc(node->mPriority)),
                                 remap.empty() ? nullptr : &remap, GetController());
    }
    else
    {
        Handle<Chore> built;
        BuildExchangeChore(built);
        Chore* chore = built.GetObject();
        if (chore == nullptr)
            return;
        // Lines without a chore have no voice, lip sync or subtitles to play yet.
        EngineLog(LogLevel::Diagnostic, "Dialog", "An exchange of %s has lines but no chore: it plays an empty one\n",
                  GetDlg() != nullptr ? GetDlg()->mName.c_str() : "?");
        DlgCurrentInstanceScope scope(GetID());
        controller = TakeNewController();
        if (controller == nullptr)
            return;
        controller->mFlags.Set(kDlgBuiltExchangeChoreFlag);
        // The controller owns the built chore from here.
        controller->AddObjData(kDlgBuiltExchangeChoreName, chore);
        Ptr<ChoreInst> instance;
        chore->CreateInstance(instance, nullptr, kDlgBuiltExchangePriority, nullptr, GetController());
    }
    // An exchange plays its chore once, whatever the chore says.
    controller->mFlags.Clear(PlaybackController::eController_Looping);
    controller->Play();
    FindCrossfadeTime();
    SetState(eDlgNodeState_Running);
}

void DlgNodeInstanceExchange::BuildExchangeChore(Handle<Chore>& out)
{
    out = Handle<Chore>();
    DlgNodeExchange* node = GetExchangeNode();
    if (node == nullptr)
        return;
    DCArray<int> lines;
    if (node->GetEntryIDsOfType(DlgNodeExchange::Entry::eLine, lines) == 0)
        return;
    Chore* chore = new (std::nothrow) Chore();
    if (chore == nullptr)
        return;
    chore->SetLength(kDlgBuiltExchangeFirstLength);
    chore->SetLength(kDlgRecomputeLength);
    HandleBase record =
        HandleObjectInfoTable::Get()->AddTemporary(chore, ::GetMetaClassDescription<Chore>(), false, Symbol());
    if (record.GetHandleObjectInfo() == nullptr)
    {
        delete chore;
        return;
    }
    // The chore keeps its own record alive while it plays (its instance locks it through it).
    chore->SetHandleMember(record.GetHandleObjectInfo());
    out = Handle<Chore>(record.GetHandleObjectInfo());
}

void DlgNodeInstanceExchange::OnStop()
{
    const Ptr<PlaybackController>& controller = GetController();
    if (controller == nullptr)
        return;
    if (!controller->IsCompleted())
    {
        controller->mFlags.Set(kDlgExchangeForcedStopFlag);
        controller->Stop();
        controller->Kill();
    }
    if (Chore* built = controller->GetObjData<Chore>(kDlgBuiltExchangeChoreName))
        built->SetHandleMember(nullptr);
    ReleaseController();
}
