#include "dlg/Dlg.h"
#include "dlg/DlgChoiceInstance.h"
#include "dlg/DlgChoiceOffers.h"
#include "dlg/DlgChoicePresentation.h"
#include "dlg/DlgContextVisitorPropCollector.h"
#include "dlg/DlgInstance.h"
#include "dlg/DlgKeys.h"
#include "dlg/DlgManager.h"
#include "dlg/DlgNodeChoices.h"
#include "dlg/DlgNodeCriteria.h"
#include "dlg/DlgNodeInstanceChoices.h"
#include "dlg/DlgObjectProps.h"

// A choice is offered when its chain reaches a node that plays or steers (class flag 0x1).
const DlgNodeCriteria& DlgChoiceOfferCriteria()
{
    static const DlgNodeCriteria sCriteria = [] {
        DlgNodeCriteria criteria;
        criteria.mDefaultResult.mVal = DlgNodeCriteria::eDefaultToNotPass;
        criteria.mClassFlags.mFlags = 0x1;
        return criteria;
    }();
    return sCriteria;
}

// The display properties are gathered along the choice's chain up to a jump that does not pass
// choices through.
const DlgNodeCriteria& DlgChoiceDisplayCriteria()
{
    static const DlgNodeCriteria sCriteria = [] {
        DlgNodeCriteria criteria;
        criteria.mDefaultResult.mVal = DlgNodeCriteria::eDefaultToNotPassUnlessTransparent;
        criteria.AddClassID(eDlgNode_Jump);
        return criteria;
    }();
    return sCriteria;
}

Ptr<DlgContextVisitor> GatherDlgChoiceDisplayProps(DlgExecutor& executor, const Ptr<DlgContext>& evaluation,
                                                   const DlgObjID& nodeID, const DlgObjID& choiceID,
                                                   const Handle<PropertySet>& presentation)
{
    if (evaluation == nullptr)
        return nullptr;
    Ptr<DlgContextVisitor> visitor = DlgVisitorPropCollectorFactory::Get().Create();
    auto* collector = static_cast<DlgVisitorPropCollector*>(visitor.Get());
    if (collector == nullptr)
        return nullptr;
    collector->mPropsGroup = DlgObjectProps::eUserProps;
    // Only the presentation keys are gathered.
    if (PropertySet* keys = presentation.GetObject())
        collector->mFilter.ImportKeyValues(*keys, false, false, Handle<PropertySet>(), true);
    // The collector rides in the evaluation's own copy of the context, beside its finder.
    executor.EvaluateToNodeImpl(evaluation, Handle<Dlg>(), DlgChoiceDisplayCriteria(), nodeID, choiceID, false,
                                visitor);
    return visitor;
}

namespace
{
// A child instance of the kind, initialised; null when none can be made.
template <class Instance, class... Extra>
DlgChildInstance* MakeDlgChoicesChildInstance(DlgContext* pParent, const Handle<Dlg>& dialog, DlgNode* pParentNode,
                                              const DlgObjID& childID, Extra... extra)
{
    if (pParent == nullptr)
        return nullptr;
    auto* instance = new (std::nothrow) Instance(Ptr<DlgContext>(pParent), dialog, pParentNode, childID, extra...);
    if (instance != nullptr)
        instance->Init();
    return instance;
}
} // namespace

DlgNodeInstance* DlgNodeChoices::CreateInstance(DlgContext* pParent, const Handle<Dlg>& dialog)
{
    return MakeDlgNodeInstance<DlgNodeInstanceChoices>(pParent, dialog, this);
}

DlgChildInstance* DlgChoice::CreateInstance(DlgContext* pParent, const Handle<Dlg>& dialog, DlgNode* pParentNode,
                                            const DlgObjID& childID)
{
    return MakeDlgChoicesChildInstance<DlgChoiceInstance>(pParent, dialog, pParentNode, childID,
                                                          static_cast<DlgConditionSet*>(this));
}

DlgChildInstance* DlgChoicesChildPre::CreateInstance(DlgContext* pParent, const Handle<Dlg>& dialog,
                                                     DlgNode* pParentNode, const DlgObjID& childID)
{
    return MakeDlgChoicesChildInstance<DlgChildInstance>(pParent, dialog, pParentNode, childID);
}

DlgChildInstance* DlgChoicesChildPost::CreateInstance(DlgContext* pParent, const Handle<Dlg>& dialog,
                                                      DlgNode* pParentNode, const DlgObjID& childID)
{
    return MakeDlgChoicesChildInstance<DlgChildInstance>(pParent, dialog, pParentNode, childID);
}

void DlgNodeInstanceChoices::Accept(const Ptr<DlgContextVisitor>& visitor)
{
    if (visitor != nullptr)
        visitor->VisitNodeInstance(Ptr<DlgNodeInstance>(this));
}

int32_t DlgNodeInstanceChoices::Update()
{
    if (!RunStepPrologue(true))
        return GetState();
    if (GetMode() != eDlgMode_Execute)
    {
        if (GetMode() == eDlgMode_EvaluateAndCount)
            CountNodeVisit();
        SetState(eDlgNodeState_Finished);
        return GetState();
    }
    if (GetState() != eDlgNodeState_Entered)
        return GetState();
    CountNodeVisit();
    if (DlgNode* node = GetNode())
    {
        // A second entry replaces the node's earlier offer.
        RemoveOfferedChoices(this, DlgChoiceKeys::kActive, node->mDlgObjID);
        RemoveOfferedChoices(this, DlgChoiceKeys::kPending, node->mDlgObjID);
    }
    DCArray<DlgObjID> ids;
    CollectVisibleChoices(ids);
    OfferChoices(ids);
    SetState(eDlgNodeState_Finished);
    return GetState();
}

Ptr<DlgChildInstance> DlgNodeInstanceChoices::CreateChildInstance(const DlgObjID& childID)
{
    DlgNode* node = GetNode();
    if (node == nullptr)
        return nullptr;
    for (const Symbol* name : {&DlgKeys::kChoices, &DlgKeys::kPreChoices, &DlgKeys::kPostChoices})
    {
        DlgChildSet* set = node->FindChildSet(*name);
        DlgChild* child = set != nullptr ? set->FindChild(childID) : nullptr;
        if (child == nullptr)
            continue;
        const bool isChoices = name == &DlgKeys::kChoices;
        if (isChoices && child->GetType() != eDlgChild_Choice)
            continue;
        // Made initialised: every child kind of a Choices node initialises the instance it makes.
        return Ptr<DlgChildInstance>(child->CreateInstance(this, Handle<Dlg>(), node, childID));
    }
    return nullptr;
}

void DlgNodeInstanceChoices::CollectVisibleChoices(DCArray<DlgObjID>& out)
{
    out.Truncate(0);
    DlgNode* node = GetNode();
    if (node == nullptr || node->GetType() != eDlgNode_Choices)
        return;
    DlgChildSet& choices = static_cast<DlgNodeChoices*>(node)->mChoices;
    for (int32_t i = 0; i < choices.GetNumChildren(); ++i)
    {
        DlgChild* child = choices.GetChild(i);
        if (child == nullptr || child->GetType() != eDlgChild_Choice)
            continue;
        Ptr<DlgChildInstance> instance = CreateChildInstance(child->mDlgObjID);
        if (instance != nullptr && instance->EvaluateVisibility(child, instance.Get()))
            out.Push(child->mDlgObjID);
    }
}

void DlgNodeInstanceChoices::OfferChoices(const DCArray<DlgObjID>& ids)
{
    DlgNode* node = GetNode();
    if (node == nullptr || node->GetType() != eDlgNode_Choices)
        return;
    auto* choices = static_cast<DlgNodeChoices*>(node);
    int32_t withInput = 0;
    const Handle<PropertySet> presentation = GetChoicePresentationProps();
    for (int32_t i = 0; i < ids.GetSize(); ++i)
    {
        auto* choice = static_cast<DlgChoice*>(choices->mChoices.FindChild(ids[i]));
        if (choice == nullptr || choice->GetType() != eDlgChild_Choice)
            continue;

        // The look-ahead runs in an evaluating copy of this run that it makes itself (the same id,
        // sets, visitors and dialog), so this run is handed to it as it is.
        const DlgNodeRef found = mExecutor.EvaluateToNode(Ptr<DlgContext>(this), Handle<Dlg>(),
                                                          DlgChoiceOfferCriteria(), choice->mLink.mDlgObjID, false);

        // So does the walk that gathers the display properties.
        const Ptr<DlgContextVisitor> collector = GatherDlgChoiceDisplayProps(
            mExecutor, Ptr<DlgContext>(this), node->mDlgObjID, choice->mDlgObjID, presentation);
        if (collector == nullptr)
            continue;
        if (found.mpNode == nullptr)
            continue;

        Ptr<DlgChoiceInstance> offered(new (std::nothrow) DlgChoiceInstance(
            Ptr<DlgContext>(this), Handle<Dlg>(), node, choice->mDlgObjID, static_cast<DlgConditionSet*>(choice)));
        if (offered == nullptr)
            continue;
        offered->mpOwner = this;
        offered->mNodeID = node->mDlgObjID;
        offered->mChoiceID = choice->mDlgObjID;
        offered->SetDisplayProps(&static_cast<DlgVisitorPropCollector*>(collector.Get())->mResult);
        AddOfferedChoice(offered, DlgChoiceKeys::kActive);
        int32_t inputID = -1;
        if (offered->FindInputCondition(inputID))
            ++withInput;
    }
    if (withInput > 0)
    {
        const int32_t id = GetID();
        GetDlgChoicesAvailableCallbacks().Call(&id, ::GetMetaClassDescription<int32_t>());
    }
}
