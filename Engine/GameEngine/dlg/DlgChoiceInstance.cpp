#include "dlg/DlgChoiceInstance.h"

#include "dlg/Dlg.h"
#include "dlg/DlgChoiceOffers.h"
#include "dlg/DlgContentNodes.h"
#include "dlg/DlgLangResRefs.h"
#include "dlg/DlgNodeChoices.h"
#include "dlg/DlgNodeInstanceChoices.h"

DlgChoiceInstance::DlgChoiceInstance(const Ptr<DlgContext>& parent, const Handle<Dlg>& dialog, DlgNode* pNode,
                                     const DlgObjID& choiceID, DlgConditionSet* pConditions)
    : DlgConditionSetInstance(pConditions), DlgChildInstance(parent, dialog, pNode, choiceID)
{
}

// The owner goes first, then the display properties, then the child part and the conditions (an
// input condition's id leaves the input table with them).
DlgChoiceInstance::~DlgChoiceInstance()
{
    mpOwner = nullptr;
}

DlgNodeChoices* DlgChoiceInstance::GetChoicesNode() const
{
    if (mpOwner == nullptr)
        return nullptr;
    Dlg* dialog = mpOwner->GetDlg();
    DlgNode* node = dialog != nullptr ? dialog->FindNode(mNodeID) : nullptr;
    return node != nullptr && node->GetType() == eDlgNode_Choices ? static_cast<DlgNodeChoices*>(node) : nullptr;
}

DlgChoice* DlgChoiceInstance::GetChoice() const
{
    DlgNodeChoices* node = GetChoicesNode();
    return node != nullptr ? static_cast<DlgChoice*>(node->mChoices.FindChild(mChoiceID)) : nullptr;
}

void DlgChoiceInstance::SetDisplayProps(PropertySet* pProps)
{
    mDisplayProps.ClearKeys(false);
    // A walk that met no presentation keys leaves an empty set: there is nothing to import.
    if (pProps != nullptr && (!pProps->GetKeyMap().empty() || !pProps->GetParentList().empty()))
        mDisplayProps.ImportKeyValues(*pProps, false, true, Handle<PropertySet>(), true);
}

String DlgChoiceInstance::GetChoiceText() const
{
    if (mpOwner == nullptr || mpOwner->GetDlg() == nullptr)
        return String();
    DlgChoice* choice = GetChoice();
    DlgNodeChoices* node = GetChoicesNode();
    if (choice == nullptr || node == nullptr)
        return String();
    // A run of its own, played, so that only what the player would reach counts.
    Ptr<DlgContext> context(new (std::nothrow) DlgContext(mpOwner->GetDlgHandle(), eDlgMode_Execute));
    if (context == nullptr)
        return String();
    const DlgNodeRef ref =
        FindFirstExchange(context, mpOwner->GetDlgHandle(), node->mDlgObjID, choice->mDlgObjID, false);
    if (ref.mpNode == nullptr || ref.mpNode->GetType() != eDlgNode_Exchange)
        return String();
    auto* exchange = static_cast<DlgNodeExchange*>(ref.mpNode);
    DCArray<int> lines;
    if (exchange->GetEntryIDsOfType(DlgNodeExchange::Entry::eLine, lines) == 0)
        return String();
    DlgLine* line = exchange->GetLine(lines[0]);
    return line != nullptr ? GetDlgLangResText(line->mLangResProxy, true) : String();
}
