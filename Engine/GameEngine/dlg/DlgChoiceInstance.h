#pragma once

// DlgChoiceInstance: one choice a Choices node offers while its dialog runs. It is the choice's
// child instance (a context of the run) and the instance of the choice's conditions: an input
// condition the player satisfies, a time condition that runs out. It keeps the node instance that
// offered it alive, and the display properties gathered for it when it was offered. Counted through
// its context; main thread only.

#include "core/object/DlgObjID.h"
#include "dlg/DlgChildInstance.h"
#include "dlg/DlgConditionInstance.h"
#include "meta/MetaFwd.h"
#include "properties/PropertySet.h"

class DlgChoice;
class DlgNodeChoices;
class DlgNodeInstanceChoices;

class DlgChoiceInstance final : public DlgConditionSetInstance, public DlgChildInstance
{
public:
    // The conditions' instances are made (and start counting) first; node id, choice id and owner
    // are set by whoever offers it.
    DlgChoiceInstance(const Ptr<DlgContext>& parent, const Handle<Dlg>& dialog, DlgNode* pNode,
                      const DlgObjID& choiceID, DlgConditionSet* pConditions);
    ~DlgChoiceInstance() override;

    // The offering node in the owner's dialog; null without an owner, a loadable dialog or the node.
    DlgNodeChoices* GetChoicesNode() const;
    DlgChoice* GetChoice() const;
    // The set's keys, values and parents replace the display properties (null: they are emptied).
    void SetDisplayProps(PropertySet* pProps);
    // The text of the first line of the first exchange the choice leads to; empty when none.
    String GetChoiceText() const;

    DlgObjID mNodeID;
    DlgObjID mChoiceID;
    PropertySet mDisplayProps;
    Ptr<DlgNodeInstanceChoices> mpOwner;
};

constexpr const char* MetaTypeNameOf(MetaTypeTag<DlgChoiceInstance>)
{
    return "DlgChoiceInstance";
}
