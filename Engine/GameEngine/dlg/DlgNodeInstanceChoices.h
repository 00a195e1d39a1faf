#pragma once

// DlgNodeInstanceChoices: a Choices node while its dialog runs. Played, it works out which of its
// choices are visible and lead somewhere, offers each as a DlgChoiceInstance in the run's choice
// set (dlg/DlgChoiceOffers.h), and finishes at once: the dialog goes on while the offer stands.
// Its look-ahead evaluations run on its own executor. Stop, pause and resume leave an offer alone.

#include "containers/DCArray.h"
#include "dlg/DlgNodeInstance.h"
#include "dlg/DlgRunExecutor.h"

class DlgChildInstance;
class DlgNodeCriteria;
class PropertySet;

class DlgNodeInstanceChoices final : public DlgNodeInstance
{
public:
    using DlgNodeInstance::DlgNodeInstance;

    void Accept(const Ptr<DlgContextVisitor>& visitor) override;
    int32_t Update() override;

    // The instance of the child with the id among the choices, pre-choices and post-choices, in
    // that order; null when the node is gone or holds no such child.
    Ptr<DlgChildInstance> CreateChildInstance(const DlgObjID& childID) override;
    // The ids of the choices whose visibility conditions pass, in set order.
    void CollectVisibleChoices(DCArray<DlgObjID>& out);
    // Offers those of the choices that lead to a node, with their display properties.
    void OfferChoices(const DCArray<DlgObjID>& ids);

private:
    DlgExecutor mExecutor;
};

// The criteria of the offer test (the choice's chain reaches a node that plays or steers) and of
// the walk that gathers a choice's display properties (up to a jump that hides choices).
const DlgNodeCriteria& DlgChoiceOfferCriteria();
const DlgNodeCriteria& DlgChoiceDisplayCriteria();
// Walks an evaluating copy of the context from the choice within its node with a collector of the
// choice presentation keys (a DlgVisitorPropCollector, its result the display properties); null when
// none could be made. The context itself is left as it was. The presentation set (see
// dlg/DlgChoicePresentation.h) names the keys gathered; a caller gathering for many choices finds it
// once.
Ptr<DlgContextVisitor> GatherDlgChoiceDisplayProps(DlgExecutor& executor, const Ptr<DlgContext>& evaluation,
                                                   const DlgObjID& nodeID, const DlgObjID& choiceID,
                                                   const Handle<PropertySet>& presentation);
