#include "dialog/DialogBranch.h"

#include "dialog/DialogElementLists.h"
#include "dialog/DialogResource.h"
#include "language/DialogTextHelpers.h"
#include "streams/MetaStream.h"
#include "streams/MetaStreamSerializeDefault.h"

namespace
{
constexpr uint32_t kBranchStreamFlag_Changed = 0x1;

// Moves an older single item key into its list (once) and marks the stream.
void MoveSingleItemIntoList(int32_t& single, DArray<int>& list, MetaStream& stream)
{
    if (single == 0)
        return;
    if (FindDialogKey(list, single) < 0)
        list.Push(single);
    single = 0;
    stream.SetStreamFlag(kBranchStreamFlag_Changed);
}

} // namespace

using namespace DialogElementLists;

DialogDialog::DialogDialog(DialogResource* pOwner, const String& name)
    : DialogBase(pOwner, eDialogElem_Dialog), mName(name)
{
    if (DialogBranch* start = AddBranch())
        start->mName = String("START");
}

void DialogDialog::CopyFrom(const DialogDialog& other)
{
    RemoveChildren();
    CopyBase(other);
    mName = other.mName;
    for (int32_t i = 0; i < other.mBranches.mSize && mpResource != nullptr; ++i)
    {
        const DialogBranch* source =
            other.mpResource ? other.mpResource->GetRes<DialogBranch>(other.mBranches[i]) : nullptr;
        if (source == nullptr)
            continue;
        DialogBranch* clone = nullptr;
        const int32_t key = mpResource->CloneRes(*source, &clone);
        if (clone == nullptr)
            continue;
        mBranches.Push(key);
        clone->mParentUID = mUID;
    }
}

DialogBranch* DialogDialog::GetBranch(int32_t index) const
{
    if (index < 0 || index >= mBranches.mSize || mpResource == nullptr)
        return nullptr;
    return mpResource->GetRes<DialogBranch>(mBranches[index]);
}

DialogBranch* DialogDialog::FindBranch(const String& name) const
{
    return FindListedChild<DialogBranch>(mpResource, mBranches, name);
}

int32_t DialogDialog::IndexOfBranch(const DialogBranch* pBranch) const
{
    return IndexOfListedChild(mpResource, mBranches, pBranch);
}

DialogBranch* DialogDialog::AddBranch()
{
    if (mpResource == nullptr)
        return nullptr;
    DialogBranch* branch = nullptr;
    const int32_t key = mpResource->CreateRes<DialogBranch>(&branch);
    if (branch == nullptr)
        return nullptr;
    branch->mName = MakeUniqueElementName(ListedChildren<DialogBranch>(mpResource, mBranches), String("branch "));
    branch->mParentUID = mUID;
    mBranches.Push(key);
    return branch;
}

void DialogDialog::RemoveBranchAt(int32_t index)
{
    if (index < 0 || index >= mBranches.mSize)
        return;
    const int32_t key = mBranches[index];
    EraseDialogKeyAt(mBranches, index);
    if (mpResource != nullptr)
        mpResource->RemoveRes<DialogBranch>(key);
}

bool DialogDialog::RemoveBranch(const DialogBranch* pBranch)
{
    const int32_t index = IndexOfBranch(pBranch);
    if (index < 0)
        return false;
    RemoveBranchAt(index);
    return true;
}

bool DialogDialog::RemoveLastBranch()
{
    if (mBranches.mSize == 0)
        return false;
    RemoveBranchAt(mBranches.mSize - 1);
    return true;
}

void DialogDialog::RemoveChildren()
{
    RemoveListedChildren<DialogBranch>(mpResource, mBranches);
}

void DialogDialog::CollectLangIDs(DArray<int>& ids, bool skipOwn, bool recurse)
{
    if (!recurse)
        return;
    for (DialogBranch* branch : ListedChildren<DialogBranch>(mpResource, mBranches))
        branch->CollectLangIDs(ids, skipOwn, recurse);
}

void DialogDialog::CountLangIDs(DialogLangIDCounts& counts, bool skipOwn, bool recurse)
{
    if (!recurse)
        return;
    for (DialogBranch* branch : ListedChildren<DialogBranch>(mpResource, mBranches))
        branch->CountLangIDs(counts, skipOwn, recurse);
}

bool DialogDialog::HasUIDs()
{
    bool all = mUID != 0;
    for (DialogBranch* branch : ListedChildren<DialogBranch>(mpResource, mBranches))
        all = branch->HasUIDs() && all;
    return all;
}

int32_t DialogDialog::GetID() const
{
    return mpResource != nullptr ? mpResource->GetResID<DialogDialog>(this) : 0;
}

void DialogDialog::PropagateParentUID()
{
    for (DialogBranch* branch : ListedChildren<DialogBranch>(mpResource, mBranches))
    {
        branch->mParentUID = mUID;
        branch->PropagateParentUID();
    }
}

DialogBranch::DialogBranch(DialogResource* pOwner, const String& name)
    : DialogBase(pOwner, eDialogElem_Branch), mName(name),
      mPersistBGChore(DialogPrefBool(DialogKeys::kBranchBackgroundChorePersists, true))
{
}

void DialogBranch::CopyFrom(const DialogBranch& other)
{
    RemoveChildren();
    CopyBase(other);
    mName = other.mName;
    mEnterScript = other.mEnterScript;
    mExitScript = other.mExitScript;
    mPersistBGChore = other.mPersistBGChore;
    for (ItemList list : {eList_Enter, eList_Exit, eList_Items})
    {
        const DArray<int>& from = other.List(list);
        for (int32_t i = 0; i < from.mSize && mpResource != nullptr; ++i)
        {
            const DialogItem* source = other.mpResource ? other.mpResource->GetRes<DialogItem>(from[i]) : nullptr;
            if (source == nullptr)
                continue;
            DialogItem* clone = nullptr;
            const int32_t key = mpResource->CloneRes(*source, &clone);
            if (clone == nullptr)
                continue;
            List(list).Push(key);
            clone->mParentUID = mUID;
        }
    }
}

DArray<int>& DialogBranch::List(ItemList list)
{
    return list == eList_Enter ? mEnterItems : list == eList_Exit ? mExitItems : mItems;
}

const DArray<int>& DialogBranch::List(ItemList list) const
{
    return const_cast<DialogBranch*>(this)->List(list);
}

DialogItem* DialogBranch::GetListItem(ItemList list, int32_t index) const
{
    const DArray<int>& keys = List(list);
    if (index < 0 || index >= keys.mSize || mpResource == nullptr)
        return nullptr;
    return mpResource->GetRes<DialogItem>(keys[index]);
}

DialogItem* DialogBranch::FindListItem(ItemList list, const String& name) const
{
    return FindListedChild<DialogItem>(mpResource, List(list), name);
}

int32_t DialogBranch::IndexOfListItem(ItemList list, const DialogItem* pItem) const
{
    return IndexOfListedChild(mpResource, List(list), pItem);
}

DialogItem* DialogBranch::AddListItem(ItemList list)
{
    if (mpResource == nullptr)
        return nullptr;
    DialogItem* item = nullptr;
    const int32_t key = mpResource->CreateRes<DialogItem>(&item);
    if (item == nullptr)
        return nullptr;
    const char* prefix = list == eList_Enter ? "Enter " : list == eList_Exit ? "Exit " : "item ";
    item->mName = MakeUniqueElementName(ListedChildren<DialogItem>(mpResource, List(list)), String(prefix));
    item->mParentUID = mUID;
    List(list).Push(key);
    return item;
}

void DialogBranch::RemoveListItemAt(ItemList list, int32_t index)
{
    DArray<int>& keys = List(list);
    if (index < 0 || index >= keys.mSize)
        return;
    const int32_t key = keys[index];
    EraseDialogKeyAt(keys, index);
    if (mpResource != nullptr)
        mpResource->RemoveRes<DialogItem>(key);
}

bool DialogBranch::RemoveListItem(ItemList list, const DialogItem* pItem)
{
    const int32_t index = IndexOfListItem(list, pItem);
    if (index < 0)
        return false;
    RemoveListItemAt(list, index);
    return true;
}

bool DialogBranch::RemoveLastListItem(ItemList list)
{
    const int32_t size = List(list).mSize;
    if (size == 0)
        return false;
    RemoveListItemAt(list, size - 1);
    return true;
}

bool DialogBranch::RemoveAnyItem(const DialogItem* pItem)
{
    return RemoveListItem(eList_Items, pItem) || RemoveListItem(eList_Enter, pItem) ||
           RemoveListItem(eList_Exit, pItem);
}

bool DialogBranch::ContainsItemID(int32_t key) const
{
    return FindDialogKey(mItems, key) >= 0 || FindDialogKey(mEnterItems, key) >= 0 ||
           FindDialogKey(mExitItems, key) >= 0;
}

int32_t DialogBranch::SerializeBranch(MetaStream& stream)
{
    MetaClassDescription* own = ::GetMetaClassDescription<DialogBranch>();
    const int32_t members = MetaOperation_SerializeDefault(this, own, nullptr, &stream);
    if (members != eMetaOp_Succeed)
        return members;
    if (!stream.IsWrite())
    {
        MoveSingleItemIntoList(mEnterItemID, mEnterItems, stream);
        MoveSingleItemIntoList(mExitItemID, mExitItems, stream);
    }
    return eMetaOp_Succeed;
}

void DialogBranch::RemoveChildren()
{
    RemoveListedChildren<DialogItem>(mpResource, mItems);
    RemoveListedChildren<DialogItem>(mpResource, mEnterItems);
    RemoveListedChildren<DialogItem>(mpResource, mExitItems);
}

void DialogBranch::CollectLangIDs(DArray<int>& ids, bool skipOwn, bool recurse)
{
    if (!recurse)
        return;
    for (ItemList list : {eList_Enter, eList_Exit, eList_Items})
        for (DialogItem* item : ListedChildren<DialogItem>(mpResource, List(list)))
            item->CollectLangIDs(ids, skipOwn, recurse);
}

void DialogBranch::CountLangIDs(DialogLangIDCounts& counts, bool skipOwn, bool recurse)
{
    if (!recurse)
        return;
    for (ItemList list : {eList_Enter, eList_Exit, eList_Items})
        for (DialogItem* item : ListedChildren<DialogItem>(mpResource, List(list)))
            item->CountLangIDs(counts, skipOwn, recurse);
}

bool DialogBranch::HasUIDs()
{
    bool all = mUID != 0;
    for (ItemList list : {eList_Enter, eList_Exit, eList_Items})
        for (DialogItem* item : ListedChildren<DialogItem>(mpResource, List(list)))
            all = item->HasUIDs() && all;
    return all;
}

int32_t DialogBranch::GetID() const
{
    return mpResource != nullptr ? mpResource->GetResID<DialogBranch>(this) : 0;
}

void DialogBranch::PropagateParentUID()
{
    for (ItemList list : {eList_Items, eList_Enter, eList_Exit})
        for (DialogItem* item : ListedChildren<DialogItem>(mpResource, List(list)))
        {
            item->mParentUID = mUID;
            item->PropagateParentUID();
        }
}

bool DialogDialog::MoveChild(int32_t key, bool up)
{
    const int32_t index = FindDialogKey(mBranches, key);
    if (index < 0)
        return false;
    SwapDialogKey(mBranches, index, up);
    return true;
}

DialogBranch* DialogDialog::PasteBranch(const DialogBranch* pSource)
{
    if (pSource == nullptr)
        return nullptr;
    String name = pSource->mName;
    for (int32_t n = 1; FindBranch(name) != nullptr; ++n)
        name = pSource->mName + String(n);
    DialogBranch* branch = AddBranch();
    if (branch == nullptr)
        return nullptr;
    branch->CopyFrom(*pSource);
    branch->mName = name;
    return branch;
}

int32_t DialogBranch::GetItemListKind(const DialogItem* pItem) const
{
    if (IndexOfListItem(eList_Enter, pItem) >= 0)
        return eList_Enter;
    if (IndexOfListItem(eList_Exit, pItem) >= 0)
        return eList_Exit;
    return eList_Items;
}

bool DialogBranch::MoveItem(const DialogItem* pItem, bool up)
{
    for (ItemList list : {eList_Items, eList_Enter, eList_Exit})
        if (SwapDialogKey(List(list), IndexOfListItem(list, pItem), up))
            return true;
    return false;
}

DialogItem* DialogBranch::PasteItem(const DialogItem* pSource, int32_t listKind)
{
    if (pSource == nullptr || listKind < eList_Enter || listKind > eList_Items)
        return nullptr;
    String name = pSource->mName;
    for (int32_t n = 1; FindListItem(eList_Items, name) != nullptr || FindListItem(eList_Enter, name) != nullptr ||
                        FindListItem(eList_Exit, name) != nullptr;
         ++n)
        name = pSource->mName + String(n);
    DialogItem* item = AddListItem(static_cast<ItemList>(listKind));
    if (item == nullptr)
        return nullptr;
    item->CopyFrom(*pSource);
    item->mName = name;
    return item;
}

bool DialogBranch::MoveChild(int32_t key, bool up)
{
    if (!ContainsItemID(key) || mpResource == nullptr)
        return false;
    MoveItem(mpResource->GetRes<DialogItem>(key), up);
    return true;
}
