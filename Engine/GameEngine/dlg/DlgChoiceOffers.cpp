#include "dlg/DlgChoiceOffers.h"

#include "dlg/Dlg.h"
#include "dlg/DlgChoiceInstance.h"
#include "dlg/DlgContainers.h"
#include "dlg/DlgContentNodes.h"
#include "dlg/DlgManager.h"
#include "dlg/DlgNodeChoices.h"
#include "dlg/DlgNodeInstance.h"
#include "dlg/DlgNodeInstanceChoices.h"
#include "properties/PropertySet.h"

namespace
{
constexpr int32_t kDlgChoiceTakenPriority = 500;
constexpr int32_t kDlgExchangeFoundPriority = 2000;
constexpr int32_t kDlgChoiceTakenCallbackKind = 23;
const Symbol kDlgChoiceJumpToNodeIDArg("jump to node id");
const Symbol kDlgChoiceJumpToNodeDlgArg("jump to node dlg");

// Halts an evaluation at the first exchange it reaches and remembers it.
class DlgVisitorExchangeFinder final : public DlgContextVisitor
{
public:
    void VisitNodeInstance(const Ptr<DlgNodeInstance>& instance) override
    {
        DlgNode* node = instance != nullptr ? instance->GetNode() : nullptr;
        if (node == nullptr || node->GetType() != eDlgNode_Exchange)
            return;
        mpFound = static_cast<DlgNodeExchange*>(node);
        mhFound = instance->GetDlgHandle();
        instance->RequestStop();
        if (DlgRequestList* requests = instance->GetRequestList())
            requests->QueueRequest(eDlgRequest_Halt, kDlgExchangeFoundPriority);
    }

    DlgNodeExchange* mpFound = nullptr;
    Handle<Dlg> mhFound;
};

class DlgVisitorExchangeFinderFactory final : public DlgContextVisitorFactory
{
public:
    Ptr<DlgContextVisitor> Create() override
    {
        return Ptr<DlgContextVisitor>(new (std::nothrow) DlgVisitorExchangeFinder());
    }
};

// The chain of a visible pre- or post-choice child of the node (its instance is visited and dies
// off); the null id when the child is absent, chainless or hidden.
DlgObjID TakeChoicesSideChain(DlgChild* pChild, DlgNode& node, DlgContext& run, const Handle<Dlg>& dialog)
{
    if (pChild == nullptr || pChild->mLink.mDlgObjID.IsNull())
        return DlgObjID();
    Ptr<DlgNodeInstance> made(node.CreateInstance(&run, dialog));
    if (made == nullptr || node.GetType() != eDlgNode_Choices)
        return DlgObjID();
    Ptr<DlgChildInstance> side =
        static_cast<DlgNodeInstanceChoices*>(made.Get())->CreateChildInstance(pChild->mDlgObjID);
    if (side == nullptr || !side->EvaluateVisibility(pChild, side.Get()))
        return DlgObjID();
    side->RunVisitors();
    side->MarkDiedOff(pChild, &run);
    return pChild->mLink.mDlgObjID;
}

// The taken choice's request: pre-choice chain, choice chain, post-choice chain.
void QueueTakenChoiceRequest(DlgChoiceInstance& taken, DlgChoice& choice, DlgContext& run)
{
    DlgRequestList* requests = run.GetRequestList();
    if (requests == nullptr)
        return;
    DlgRequestList::Request* request = requests->QueueRequest(eDlgRequest_GoToNode, kDlgChoiceTakenPriority);
    if (request == nullptr)
        return;
    const Handle<Dlg>& dialog = taken.GetDlgHandle();
    DlgObjID target = choice.mLink.mDlgObjID;
    DCArray<DlgObjIDAndDlg> post;
    if (DlgNodeChoices* node = taken.GetChoicesNode())
    {
        const DlgObjID pre = TakeChoicesSideChain(node->GetFirstPreChoice(), *node, run, dialog);
        if (!pre.IsNull())
        {
            post.Push(DlgObjIDAndDlg{target, dialog});
            target = pre;
        }
        const DlgObjID after = TakeChoicesSideChain(node->GetFirstPostChoice(), *node, run, dialog);
        if (!after.IsNull())
            post.Push(DlgObjIDAndDlg{after, dialog});
    }
    request->mArguments.SetKeyValue(kDlgChoiceJumpToNodeIDArg, target);
    request->mArguments.SetKeyValue(kDlgChoiceJumpToNodeDlgArg, dialog);
    if (post.GetSize() > 0)
        request->mPendingNodes = post;
}

void CallDlgChoicesChanged(int32_t id)
{
    GetDlgChoicesChangedCallbacks().Call(&id, ::GetMetaClassDescription<int32_t>());
}

// The set's own keys in key order: its settled key map is that order already, each key once.
void CollectChoiceSetKeys(PropertySet& set, DCArray<Symbol>& out)
{
    for (const PropertySet::KeyEntry& entry : set.GetKeyMap())
        out.Push(Symbol(entry.mCrc));
}

// Takes every offered choice whose conditions hold: out of line, so that a pass over runs that
// offer nothing sets up none of its locals.
[[gnu::noinline]] void TakeSatisfiedChoices(DlgContext* pContext, PropertySet* active, PropertySet* pending);

// A run's choice set under key, made on first use. Kept out of line so that the lookup every pass
// makes needs no room for a set on its stack.
[[gnu::noinline]] PropertySet* MakeChoiceSet(PropertySet& run, const Symbol& key)
{
    run.SetKeyValue(key, PropertySet());
    return run.GetKeyValue<PropertySet>(key);
}

// Made at the run's first pass: every later pass finds it among the run's own keys in one look.
// The caller names the set type once for both of a run's sets.
PropertySet* FindOrMakeChoiceSet(PropertySet& run, const Symbol& key, const MetaClassDescription* setType)
{
    if (PropertySet::KeyInfo* own = run.FindLocalKeyInfo(key))
        return own->mValue.GetType() == setType ? static_cast<PropertySet*>(own->mValue.GetValuePtr()) : nullptr;
    return MakeChoiceSet(run, key);
}
} // namespace

PropertySet* GetChoiceSet(DlgContext* pContext, const Symbol& key)
{
    // Whoever is handed a set may fill it: the pre-pass looks into the run's sets again.
    if (pContext != nullptr)
        pContext->SetChoiceSetsSeenEmpty(false);
    PropertySet* run = pContext != nullptr ? pContext->GetRunProps() : nullptr;
    return run != nullptr ? FindOrMakeChoiceSet(*run, key, GetMetaClassDescription<PropertySet>()) : nullptr;
}

DlgChoiceList* GetChoiceSetEntry(PropertySet& set, const DlgObjID& nodeID)
{
    if (!set.ExistKey(nodeID.mID, false))
        set.SetKeyValue(nodeID.mID, DlgChoiceList());
    return set.GetKeyValue<DlgChoiceList>(nodeID.mID);
}

void AddOfferedChoice(const Ptr<DlgChoiceInstance>& choice, const Symbol& key)
{
    if (choice == nullptr || choice->mpOwner == nullptr)
        return;
    PropertySet* set = GetChoiceSet(choice->mpOwner.Get(), key);
    DlgNode* node = set != nullptr ? choice->mpOwner->GetNode() : nullptr;
    if (node == nullptr)
        return;
    if (DlgChoiceList* entry = GetChoiceSetEntry(*set, node->mDlgObjID))
        entry->Push(choice);
}

bool RemoveChoiceSetEntry(PropertySet* pSet, const Symbol& key)
{
    if (pSet == nullptr || !pSet->ExistKey(key, false))
        return false;
    if (DlgChoiceList* entry = pSet->GetKeyValue<DlgChoiceList>(key))
        entry->Truncate(0);
    pSet->RemoveKey(key);
    return true;
}

void RemoveOfferedChoices(DlgContext* pContext, const Symbol& key, const DlgObjID& nodeID)
{
    if (pContext == nullptr)
        return;
    // As for a set handed out; but a run without the set has no entry to remove, and none is made.
    pContext->SetChoiceSetsSeenEmpty(false);
    PropertySet* run = pContext->GetRunProps();
    PropertySet::KeyInfo* own = run != nullptr ? run->FindLocalKeyInfo(key) : nullptr;
    if (own != nullptr && own->mValue.GetType() == GetMetaClassDescription<PropertySet>())
        RemoveChoiceSetEntry(static_cast<PropertySet*>(own->mValue.GetValuePtr()), nodeID.mID);
}

void GetDlgChoices(DlgContext* pContext, DlgChoiceList& out)
{
    out.Truncate(0);
    PropertySet* active = GetChoiceSet(pContext, DlgChoiceKeys::kActive);
    if (active == nullptr)
        return;
    DCArray<Symbol> keys;
    CollectChoiceSetKeys(*active, keys);
    for (int32_t k = 0; k < keys.GetSize(); ++k)
        if (const DlgChoiceList* entry = active->GetKeyValue<DlgChoiceList>(keys[k]))
            for (int32_t i = 0; i < entry->GetSize(); ++i)
                out.Push((*entry)[i]);
}

void ProcessChoiceSelection(DlgContext* pContext)
{
    // Sets seen empty and handed to no one since are empty still: a run offering no choices (most
    // runs, at most passes) has nothing to take, and the pass reads none of its sets' records.
    if (pContext == nullptr || pContext->ChoiceSetsSeenEmpty())
        return;
    // Both sets of the run, found through one read of its property set.
    PropertySet* runProps = pContext->GetRunProps();
    if (runProps == nullptr)
        return;
    const MetaClassDescription* setType = GetMetaClassDescription<PropertySet>();
    PropertySet* active = FindOrMakeChoiceSet(*runProps, DlgChoiceKeys::kActive, setType);
    PropertySet* pending = FindOrMakeChoiceSet(*runProps, DlgChoiceKeys::kPending, setType);
    if (active == nullptr || pending == nullptr)
        return;
    if (active->GetKeyMap().empty())
    {
        pContext->SetChoiceSetsSeenEmpty(true);
        return;
    }
    TakeSatisfiedChoices(pContext, active, pending);
}

namespace
{
void TakeSatisfiedChoices(DlgContext* pContext, PropertySet* active, PropertySet* pending)
{
    Ptr<DlgContext> run(pContext);
    DCArray<Symbol> keys;
    CollectChoiceSetKeys(*active, keys);
    DCArray<Symbol> removals;
    bool inputTaken = false;
    for (int32_t k = 0; k < keys.GetSize(); ++k)
    {
        // A copy: callbacks and requests may change the set meanwhile.
        const DlgChoiceList* entry = active->GetKeyValue<DlgChoiceList>(keys[k]);
        const DlgChoiceList choices = entry != nullptr ? *entry : DlgChoiceList();
        for (int32_t i = 0; i < choices.GetSize(); ++i)
        {
            DlgChoiceInstance* taken = choices[i].Get();
            if (taken == nullptr || !taken->EvaluateAll(pContext))
                continue;
            if (DlgChoice* choice = taken->GetChoice())
            {
                if (HasDlgNodeCallback(true, kDlgChoiceTakenCallbackKind))
                {
                    Dlg* dialog = taken->GetDlg();
                    FireDlgNodeCallback(true, kDlgChoiceTakenCallbackKind, dialog != nullptr ? dialog->mName : String(),
                                        taken->GetChildID(), 0, 0);
                }
                taken->RunVisitors();
                taken->MarkDiedOff(choice, run.Get());
                QueueTakenChoiceRequest(*taken, *choice, *pContext);
            }
            removals.Push(keys[k]);
            int32_t inputID = -1;
            if (taken->FindInputCondition(inputID))
                inputTaken = true;
        }
    }
    for (int32_t i = 0; i < removals.GetSize(); ++i)
    {
        RemoveChoiceSetEntry(active, removals[i]);
        RemoveChoiceSetEntry(pending, removals[i]);
    }
    if (inputTaken)
        CallDlgChoicesChanged(pContext->GetID());
}
} // namespace

void PauseDlgChoices(DlgContext* pContext, bool pause)
{
    DlgChoiceList choices;
    GetDlgChoices(pContext, choices);
    for (int32_t i = 0; i < choices.GetSize(); ++i)
    {
        if (choices[i] == nullptr)
            continue;
        if (pause)
            choices[i]->PauseAll();
        else
            choices[i]->ResumeAll();
    }
}

void ClearDlgChoices(DlgContext* pContext)
{
    PropertySet* run = pContext != nullptr ? pContext->GetRunProps() : nullptr;
    if (run == nullptr)
        return;
    // The sets go: the next pre-pass makes them again.
    pContext->SetChoiceSetsSeenEmpty(false);
    for (const Symbol* key : {&DlgChoiceKeys::kActive, &DlgChoiceKeys::kPending})
    {
        if (!run->ExistKey(*key, false))
            continue;
        if (PropertySet* set = run->GetKeyValue<PropertySet>(*key))
        {
            DCArray<Symbol> keys;
            CollectChoiceSetKeys(*set, keys);
            for (int32_t i = 0; i < keys.GetSize(); ++i)
                RemoveChoiceSetEntry(set, keys[i]);
        }
        run->RemoveKey(*key);
    }
}

void CancelDlgChoices(DlgContext* pContext)
{
    PropertySet* run = pContext != nullptr ? pContext->GetRunProps() : nullptr;
    if (run == nullptr)
        return;
    for (const Symbol* key : {&DlgChoiceKeys::kActive, &DlgChoiceKeys::kPending})
        if (run->ExistKey(*key, false))
            if (PropertySet* set = run->GetKeyValue<PropertySet>(*key))
                set->ClearKeys(false);
    CallDlgChoicesChanged(pContext->GetID());
}

DlgNodeRef FindFirstExchange(const Ptr<DlgContext>& parent, const Handle<Dlg>& dialog, const DlgObjID& nodeID,
                             const DlgObjID& childID, bool countExecutions)
{
    DlgNodeRef result;
    DlgManager* manager = DlgManager::Get();
    if (parent == nullptr || manager == nullptr)
        return result;
    Ptr<DlgContext> evaluation(new (std::nothrow) DlgContext(*parent, dialog));
    if (evaluation == nullptr)
        return result;
    evaluation->SetMode(countExecutions ? eDlgMode_EvaluateAndCount : eDlgMode_Evaluate);
    static DlgVisitorExchangeFinderFactory sFactory;
    Ptr<DlgContextVisitor> visitor = evaluation->AddVisitor(sFactory);
    auto* finder = static_cast<DlgVisitorExchangeFinder*>(visitor.Get());
    if (finder == nullptr)
        return result;
    manager->EvaluateFrom(evaluation, nodeID, childID);
    result.mpNode = finder->mpFound;
    result.mhDlg = finder->mhFound;
    return result;
}
