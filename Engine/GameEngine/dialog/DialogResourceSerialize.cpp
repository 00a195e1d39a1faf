// The stored form of a dialog resource: the described members (counters, top-level lists, project,
// path, task), then the six element counts, then per kind its keys in ascending order followed by
// the element bodies. Saving empties the lines' rules (lines are stored without them); loading
// purges what nothing references, links every element to its parent and names the rules.

#include <vector>

#include "dialog/DialogResource.h"
#include "scene/logic/Rules.h"
#include "streams/MetaStream.h"
#include "streams/MetaStreamSerializeDefault.h"

namespace
{
constexpr int32_t kDialogKindCount = 6;

template <class T>
void WriteDialogGroup(const DialogResource::Store<T>& store, MetaStream& stream)
{
    for (const auto& entry : store)
    {
        int32_t key = entry.first;
        stream.SerializeInt32(&key);
    }
    for (const auto& entry : store)
    {
        T* element = entry.second.Get();
        if (element == nullptr)
            continue;
        MetaClassDescription* type = element->GetMetaClassDescription();
        GetSerializeOperation(type)(element->GetObjectPointer(), type, nullptr, &stream);
    }
}

// Reads count keys and bodies; a later body under a key already used replaces (and deletes) the
// earlier one.
template <class T>
void ReadDialogGroup(DialogResource& resource, int32_t count, MetaStream& stream)
{
    if (count <= 0)
        return;
    std::vector<int32_t> keys(static_cast<size_t>(count));
    for (int32_t& key : keys)
        stream.SerializeInt32(&key);
    std::vector<T*> elements(static_cast<size_t>(count), nullptr);
    MetaClassDescription* type = GetMetaClassDescription<T>();
    for (T*& element : elements)
    {
        element = new (std::nothrow) T();
        if (element == nullptr)
            continue;
        GetSerializeOperation(type)(element, type, nullptr, &stream);
        element->mpResource = &resource;
    }
    DialogResource::Store<T>& store = resource.StoreOf<T>();
    for (size_t i = 0; i < keys.size(); ++i)
    {
        if (elements[i] == nullptr)
            continue;
        Ptr<T>& slot = store[keys[i]];
        delete slot.Detach();
        slot = elements[i];
    }
}

template <class T>
void NameDialogRules(DialogResource::Store<T>& store)
{
    for (auto& entry : store)
        if (entry.second && entry.second->mFlags.Test(DialogBase::kFlag_HasRule))
            entry.second->UpdateRuleName();
}

template <class T>
int32_t CompleteDialogStore(DialogResource::Store<T>& store, MetaStream& stream)
{
    MetaClassDescription* type = GetMetaClassDescription<DialogResource::Store<T>>();
    return GetSerializeCompleteOperation(type)(&store, type, nullptr, &stream);
}
} // namespace

int32_t DialogResource::Serialize(MetaStream& stream)
{
    MetaClassDescription* own = GetMetaClassDescription<DialogResource>();
    const int32_t members = MetaOperation_SerializeDefault(this, own, nullptr, &stream);
    if (members != eMetaOp_Succeed)
        return members;
    int32_t counts[kDialogKindCount] = {
        static_cast<int32_t>(mResDialogs.size()), static_cast<int32_t>(mResBranches.size()),
        static_cast<int32_t>(mResItems.size()),   static_cast<int32_t>(mResExchanges.size()),
        static_cast<int32_t>(mResLines.size()),   static_cast<int32_t>(mResTexts.size()),
    };
    for (int32_t& count : counts)
        stream.SerializeInt32(&count);
    if (stream.IsWrite())
    {
        for (auto& entry : mResLines)
            if (entry.second && entry.second->mFlags.Test(DialogBase::kFlag_HasRule) && entry.second->mpRule)
                entry.second->mpRule->Clear();
        WriteDialogGroup(mResDialogs, stream);
        WriteDialogGroup(mResBranches, stream);
        WriteDialogGroup(mResItems, stream);
        WriteDialogGroup(mResExchanges, stream);
        WriteDialogGroup(mResLines, stream);
        WriteDialogGroup(mResTexts, stream);
        return eMetaOp_Succeed;
    }
    int64_t total = 0;
    for (int32_t count : counts)
    {
        if (count < 0)
            return eMetaOp_Fail;
        total += count;
    }
    // Every element takes at least its four key bytes.
    if (!stream.CountFits(total, 4))
        return eMetaOp_Fail;
    ReadDialogGroup<DialogDialog>(*this, counts[0], stream);
    ReadDialogGroup<DialogBranch>(*this, counts[1], stream);
    ReadDialogGroup<DialogItem>(*this, counts[2], stream);
    ReadDialogGroup<DialogExchange>(*this, counts[3], stream);
    ReadDialogGroup<DialogLine>(*this, counts[4], stream);
    ReadDialogGroup<DialogText>(*this, counts[5], stream);
    PurgeUnreferenced();
    for (int32_t i = 0; i < mDialogs.mSize; ++i)
        if (DialogDialog* dialog = GetRes<DialogDialog>(mDialogs[i]))
            dialog->PropagateParentUID();
    for (int32_t i = 0; i < mSoloItems.mSize; ++i)
        if (DialogItem* item = GetRes<DialogItem>(mSoloItems[i]))
            item->PropagateParentUID();
    NameDialogRules(mResDialogs);
    NameDialogRules(mResBranches);
    NameDialogRules(mResItems);
    NameDialogRules(mResExchanges);
    NameDialogRules(mResLines);
    NameDialogRules(mResTexts);
    return eMetaOp_Succeed;
}

int32_t DialogResource::SerializeComplete(MetaStream& stream)
{
    MetaClassDescription* own = GetMetaClassDescription<DialogResource>();
    MetaOperation_SerializeCompleteDefault(this, own, nullptr, &stream);
    if (stream.IsWrite())
        return eMetaOp_Succeed;
    CompleteDialogStore(mResDialogs, stream);
    CompleteDialogStore(mResBranches, stream);
    CompleteDialogStore(mResItems, stream);
    CompleteDialogStore(mResExchanges, stream);
    CompleteDialogStore(mResLines, stream);
    CompleteDialogStore(mResTexts, stream);
    return eMetaOp_Succeed;
}
