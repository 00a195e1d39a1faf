#pragma once

// A dialog with one node of every kind in one top-level chain, a child of every kind and a
// condition of every kind, with props, visibility data, notes and lines filled in; for the dialog
// tests, fuzz seeds and benchmarks.

#include <new>

#include "support/E2EDialog.h"

namespace DlgTest
{
// Appends a child of kind T heading a one-node chain (an exit) to the set.
template <class T>
T* AddChildWithChain(Dlg& dialog, DlgNode* owner, DlgChildSet& set, const char* name)
{
    T* child = new (std::nothrow) T();
    child->mDlgObjID = E2EDialog::ID(name);
    child->mName = Symbol(name);
    child->mParent = DlgNodeLink(owner->mDlgObjID, eDlgChainContext_Unspecified);
    set.AddChild(child);
    E2EDialog::AddNode<DlgNodeExit>(dialog, (String(name) + ".exit").c_str(), nullptr, child);
    return child;
}

// A dialog with one node of every kind in one top-level chain, a child of every kind and a
// condition of every kind, with props, visibility data, notes and lines filled in.
inline void BuildAllKinds(Dlg& dialog)
{
    using E2EDialog::AddNode;
    dialog.mName = "all.dlog";
    dialog.mDlgObjID = E2EDialog::ID("all");
    DlgFolder* folder = dialog.AddFolder(Symbol("Everything"), E2EDialog::ID("Everything"), false);
    folder->mDlgObjectProps.GetOrCreateProps(DlgObjectProps::eUserProps)->SetKeyValue(Symbol("colour"), 3);
    DlgFolderChild* top = folder->AddFolderChild(E2EDialog::ID("top"), DlgObjID());

    DlgNodeStart* start = AddNode<DlgNodeStart>(dialog, "start", nullptr, top);
    start->mProdReportProps.SetKeyValue(Symbol("report"), String("yes"));
    DlgNodeChoices* choices = AddNode<DlgNodeChoices>(dialog, "choices", start, nullptr);
    DlgChoice* choice = AddChildWithChain<DlgChoice>(dialog, choices, choices->mChoices, "choice");
    DlgConditionRule* rule = new (std::nothrow) DlgConditionRule();
    rule->mDlgObjID = E2EDialog::ID("choice.rule");
    choice->AddCondition(rule);
    DlgConditionTime* time = new (std::nothrow) DlgConditionTime();
    time->mDlgObjID = E2EDialog::ID("choice.time");
    time->mSeconds = 4.5f;
    choice->AddCondition(time);
    DlgConditionInput* input = new (std::nothrow) DlgConditionInput();
    input->mDlgObjID = E2EDialog::ID("choice.input");
    choice->AddCondition(input);
    choice->mVisCond.mbDiesOff = true;
    choice->mVisCond.mScriptVisCond = "gShow";
    choice->mVisCond.mDownstreamVisCond.SetNodeType(eDlgNode_Exit, true);
    AddChildWithChain<DlgChoicesChildPre>(dialog, choices, choices->mPreChoice, "pre");
    AddChildWithChain<DlgChoicesChildPost>(dialog, choices, choices->mPostChoice, "post");

    DlgNodeConditional* conditional = AddNode<DlgNodeConditional>(dialog, "conditional", choices, nullptr);
    AddChildWithChain<DlgConditionalCase>(dialog, conditional, conditional->mCases, "case");
    DlgNodeSequence* sequence = AddNode<DlgNodeSequence>(dialog, "sequence", conditional, nullptr);
    auto* element = AddChildWithChain<DlgNodeSequence::Element>(dialog, sequence, sequence->mElements, "element");
    element->mRepeat = DlgNodeSequence::Element::eThree;
    sequence->mElemUseCriteria.mClassIDs.insert(eDlgNode_Exchange);
    DlgNodeParallel* parallel = AddNode<DlgNodeParallel>(dialog, "parallel", sequence, nullptr);
    AddChildWithChain<DlgNodeParallel::PElement>(dialog, parallel, parallel->mPElements, "pelement");
    DlgNodeStats* stats = AddNode<DlgNodeStats>(dialog, "stats", parallel, nullptr);
    auto* cohort = AddChildWithChain<DlgNodeStats::Cohort>(dialog, stats, stats->mCohorts, "cohort");
    cohort->mDisplayText1.mID = 7;

    DlgNodeExchange* exchange = AddNode<DlgNodeExchange>(dialog, "exchange", stats, nullptr);
    exchange->mPriority = 12.5f;
    NoteCollection* notes = exchange->GetOrCreateNotes();
    Note* note = nullptr;
    const int32_t noteID = notes->AddNote(&note);
    note->mName = "a note";
    exchange->mEntries.Push(DlgNodeExchange::Entry{noteID, DlgNodeExchange::Entry::eNote});
    DlgLineCollection* lines = exchange->GetOrCreateLines();
    DlgLine& line = lines->mLines[5];
    line.miUniqueID = 5;
    line.mLangResProxy.mID = 77;
    exchange->mEntries.Push(DlgNodeExchange::Entry{5, DlgNodeExchange::Entry::eLine});
    DlgNodeChore* chore = AddNode<DlgNodeChore>(dialog, "chore", exchange, nullptr);
    chore->mChore = Handle<Chore>::HandleFromName(Symbol("wave.chore"));
    chore->mLooping = true;
    DlgNodeIdle* idle = AddNode<DlgNodeIdle>(dialog, "idle", chore, nullptr);
    idle->mIdleSlot = 3;
    DlgNodeText* text = AddNode<DlgNodeText>(dialog, "text", idle, nullptr);
    text->mLangResProxy.mID = 9;
    DlgNodeNotes* notesNode = AddNode<DlgNodeNotes>(dialog, "notes", text, nullptr);
    notesNode->mNoteText = "remember";
    DlgNodeStoryBoard* board = AddNode<DlgNodeStoryBoard>(dialog, "storyboard", notesNode, nullptr);
    board->mStoryBoardImage = Symbol("board.png");
    DlgNodeLogic* logic = AddNode<DlgNodeLogic>(dialog, "logic", board, nullptr);
    DlgNodeScript* script = AddNode<DlgNodeScript>(dialog, "script", logic, nullptr);
    script->mScriptText = "x = 1";
    DlgNodeMarker* marker = AddNode<DlgNodeMarker>(dialog, "marker", script, nullptr);
    DlgNodeCancelChoices* cancel = AddNode<DlgNodeCancelChoices>(dialog, "cancel", marker, nullptr);
    cancel->mCancelGroup = 4;
    DlgNodeWait* wait = AddNode<DlgNodeWait>(dialog, "wait", cancel, nullptr);
    DlgConditionTime* waitTime = new (std::nothrow) DlgConditionTime();
    waitTime->mDlgObjID = E2EDialog::ID("wait.time");
    wait->AddCondition(waitTime);
    DlgNodeJump* jump = AddNode<DlgNodeJump>(dialog, "jump", wait, nullptr);
    jump->mJumpToName = Symbol("start");
    AddNode<DlgNodeExit>(dialog, "exit", jump, nullptr);
    dialog.RebuildIDTables();
}
} // namespace DlgTest
