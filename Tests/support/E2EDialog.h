#pragma once

// The sample game's dialog ("e2e.dlog"), made from the engine's dialog objects; the sample game
// writer stores it and the dialog tests read it back. In folder "Main":
//
//   Start S -> Choices C -> Wait W (time, indefinitely) -> Exit X
//   choice A (input): Exchange EA (line 2101249, "intro_line.chore") -> Chore CH ("wave.chore") -> Script SA
//                     -> Jump J
//   choice B (input, visible while gAllowB): Exchange EB -> Script SB -> Jump J2
//
// Both jumps lead to the node after their parent's wait node (X). The embedded language database
// holds line 2101249 ("intro_line_1.lang", prefix "ANA", "Hello there. [smiles]", 2.5 s).

#include <new>

#include "dlg/Dlg.h"
#include "dlg/DlgContentNodes.h"
#include "dlg/DlgFlowNodes.h"
#include "dlg/DlgNodeChoices.h"
#include "language/LanguageRes.h"

namespace E2EDialog
{
inline constexpr uint32_t kLineID = 2101249;

inline DlgObjID ID(const char* name)
{
    return DlgObjID(Symbol(String("e2e.dlog:") + name));
}

// Names the node and links it after `prev` (a node), or first in the chain of child `head`
// (neither: a node outside any chain).
template <class T>
T* AddNode(Dlg& dialog, const char* name, DlgNode* prev, DlgChild* head)
{
    T* node = new (std::nothrow) T();
    node->mDlgObjID = ID(name);
    node->mName = Symbol(name);
    if (prev != nullptr)
    {
        node->mPrev.mDlgObjID = prev->mDlgObjID;
        prev->mNext.mDlgObjID = node->mDlgObjID;
    }
    else if (head != nullptr)
    {
        node->mFlags.Set(eDlgNodeFlags_ChainStart);
        node->mPrev.mDlgObjID = head->mDlgObjID;
        head->mLink.mDlgObjID = node->mDlgObjID;
    }
    dialog.AddNode(node);
    return node;
}

inline DlgChoice* AddChoice(DlgNodeChoices* choices, const char* name)
{
    DlgChoice* choice = new (std::nothrow) DlgChoice();
    choice->mDlgObjID = ID(name);
    choice->mName = Symbol(name);
    choice->mParent = DlgNodeLink(choices->mDlgObjID, eDlgChainContext_Unspecified);
    DlgConditionInput* input = new (std::nothrow) DlgConditionInput();
    input->mDlgObjID = ID((String(name) + ".input").c_str());
    choice->AddCondition(input);
    choices->mChoices.AddChild(choice);
    return choice;
}

inline DlgNodeExchange* AddExchange(Dlg& dialog, const char* name, DlgChild* head, uint32_t lineID)
{
    DlgNodeExchange* exchange = AddNode<DlgNodeExchange>(dialog, name, nullptr, head);
    DlgLineCollection* lines = exchange->GetOrCreateLines();
    const int32_t id = lines->GetNextUniqueID(true);
    DlgLine& line = lines->mLines[id];
    line.miUniqueID = id;
    line.mDlgObjID = ID((String(name) + ".line").c_str());
    line.mLangResProxy.mID = lineID;
    exchange->mEntries.Push(DlgNodeExchange::Entry{id, DlgNodeExchange::Entry::eLine});
    return exchange;
}

inline DlgNodeJump* AddJump(Dlg& dialog, const char* name, DlgNode* prev)
{
    DlgNodeJump* jump = AddNode<DlgNodeJump>(dialog, name, prev, nullptr);
    jump->mJumpTargetClass = DlgNodeJump::eToNodeAfterParentWaitNode;
    jump->mJumpBehavior = DlgNodeJump::eJumpAndExecute;
    return jump;
}

inline DlgNodeScript* AddScript(Dlg& dialog, const char* name, DlgNode* prev, const char* text)
{
    DlgNodeScript* script = AddNode<DlgNodeScript>(dialog, name, prev, nullptr);
    script->mScriptText = text;
    return script;
}

// Fills an empty dialog.
inline void Build(Dlg& dialog)
{
    dialog.mName = "e2e.dlog";
    dialog.mDlgObjID = ID("dialog");
    DlgFolder* main = dialog.AddFolder(Symbol("Main"), ID("Main"), false);
    dialog.mDefFolderID = main->mDlgObjID;
    DlgFolderChild* top = main->AddFolderChild(ID("Main.chain"), DlgObjID());

    DlgNodeStart* start = AddNode<DlgNodeStart>(dialog, "S", nullptr, top);
    DlgNodeChoices* choices = AddNode<DlgNodeChoices>(dialog, "C", start, nullptr);
    DlgNodeWait* wait = AddNode<DlgNodeWait>(dialog, "W", choices, nullptr);
    DlgConditionTime* forever = new (std::nothrow) DlgConditionTime();
    forever->mDlgObjID = ID("W.time");
    forever->mDurationClass = DlgConditionTime::eIndefinitely;
    wait->AddCondition(forever);
    AddNode<DlgNodeExit>(dialog, "X", wait, nullptr);

    DlgChoice* a = AddChoice(choices, "A");
    DlgNodeExchange* ea = AddExchange(dialog, "EA", a, kLineID);
    ea->mhChore = Handle<Chore>::HandleFromName(Symbol("intro_line.chore"));
    DlgNodeChore* chore = AddNode<DlgNodeChore>(dialog, "CH", ea, nullptr);
    chore->mChore = Handle<Chore>::HandleFromName(Symbol("wave.chore"));
    DlgNodeScript* sa = AddScript(dialog, "SA", chore, "gResult = 'A'");
    AddJump(dialog, "J", sa);

    DlgChoice* b = AddChoice(choices, "B");
    b->mVisCond.mScriptVisCond = "gAllowB";
    DlgNodeExchange* eb = AddExchange(dialog, "EB", b, kLineID);
    DlgNodeScript* sb = AddScript(dialog, "SB", eb, "gResult = 'B'");
    AddJump(dialog, "J2", sb);
    choices->UpdateChildSetParents();

    LanguageDB& db = dialog.mLangDB;
    db.mProjectID = 1;
    db.miUniqueID = 1;
    LanguageRes& line = db.mLanguageResources[static_cast<ulong32>(kLineID)];
    line.mID = kLineID;
    line.mResName = Symbol("intro_line_1.lang");
    line.mLengthOverride = 2.5f;
    LanguageResLocal* local = line.mLocalData.AddDefault();
    local->mPrefix = "ANA";
    local->mText = "Hello there. [smiles]";
    dialog.RebuildIDTables();
}
} // namespace E2EDialog
