#pragma once

// The choices a dialog run offers. Each Choices node that offers choices has an entry in the run's
// active choice set (an embedded property set of the run property set): its node id, with the
// offered DlgChoiceInstances in offer order. Once a frame, before the runs advance, the dialog
// manager lets each run take its satisfied choices (ProcessChoiceSelection): a taken choice queues
// the go-to-node request that runs its chain (between the node's pre-choice and post-choice
// chains when those are visible) and withdraws its node's offer. Main thread only.

#include "containers/DCArray.h"
#include "core/object/DlgObjID.h"
#include "core/object/Ptr.h"
#include "dlg/DlgRunExecutor.h"

class DlgChoiceInstance;
class DlgContext;
class PropertySet;

namespace DlgChoiceKeys
{
// The run property set's two choice sets; nothing in the dialog system fills the pending one.
inline const Symbol kActive{"dlg active instance choices"};
inline const Symbol kPending{"dlg pending instance choices"};
} // namespace DlgChoiceKeys

using DlgChoiceList = DCArray<Ptr<DlgChoiceInstance>>;

// The choice set under the key in the context's run property set, made empty when missing; null
// without a run property set. A set is changed only through a pointer just had from here: the
// pre-pass skips a run whose sets it saw empty until one of them is handed out again.
PropertySet* GetChoiceSet(DlgContext* pContext, const Symbol& key);
// The node's offered choices in the set, made empty when missing; null when no memory.
DlgChoiceList* GetChoiceSetEntry(PropertySet& set, const DlgObjID& nodeID);
// Appends the choice to its owner node's entry in the owner run's set under the key.
void AddOfferedChoice(const Ptr<DlgChoiceInstance>& choice, const Symbol& key);
// Empties and removes the entry under the key; false when the set has none.
bool RemoveChoiceSetEntry(PropertySet* pSet, const Symbol& key);
// The node's entry removed from the run's set under the key, when it has one (a missing set is
// not made).
void RemoveOfferedChoices(DlgContext* pContext, const Symbol& key, const DlgObjID& nodeID);
// Every offered choice of the run: entries in the set's key order, choices in offer order.
void GetDlgChoices(DlgContext* pContext, DlgChoiceList& out);
// Takes every choice of the run whose conditions hold (see above).
void ProcessChoiceSelection(DlgContext* pContext);
// Pauses (or resumes) the time conditions of every offered choice of the run.
void PauseDlgChoices(DlgContext* pContext, bool pause);
// Removes both choice sets from the run (when the run stops).
void ClearDlgChoices(DlgContext* pContext);
// Empties both choice sets and tells the choices-changed callbacks.
void CancelDlgChoices(DlgContext* pContext);
// The first exchange an evaluation from the node (entered through the child, when not null)
// reaches, with its dialog; none when it reaches none.
DlgNodeRef FindFirstExchange(const Ptr<DlgContext>& parent, const Handle<Dlg>& dialog, const DlgObjID& nodeID,
                             const DlgObjID& childID, bool countExecutions);
