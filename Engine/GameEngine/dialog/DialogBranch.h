#pragma once

// DialogDialog, one conversation: an ordered list of branches, one of them the start branch (named
// "start" in any case). DialogBranch, one stage of a conversation: the items played on entering,
// the items offered as choices, the items played on leaving, and the scripts around them. Both
// name their children by key in the owner's stores.

#include "dialog/DialogBase.h"

class DialogBranch;
class DialogItem;

class DialogDialog : public DialogBase
{
public:
    DialogDialog() : DialogBase(nullptr, eDialogElem_Dialog) {}
    // With an owner: one branch named "START".
    explicit DialogDialog(DialogResource* pOwner, const String& name = String());
    DialogDialog(const DialogDialog& other) = default;
    ~DialogDialog() override = default;

    Handle<PropertySet> GetDefaultProps() const override
    {
        return FindDialogDefaultProps(DialogKeys::kDefaultDialogProps);
    }

    // Deep assignment: this dialog's branches leave the resource, the other's are cloned into it.
    void CopyFrom(const DialogDialog& other);

    DialogBranch* GetBranch(int32_t index) const;
    DialogBranch* FindBranch(const String& name) const;
    DialogBranch* GetStartBranch() const { return FindBranch(String("start")); }
    int32_t IndexOfBranch(const DialogBranch* pBranch) const;
    bool HasBranchID(int32_t key) const { return FindDialogKey(mBranches, key) >= 0; }
    // A new branch named "branch <n>", appended.
    DialogBranch* AddBranch();
    void RemoveBranchAt(int32_t index);
    bool RemoveBranch(const DialogBranch* pBranch);
    // False when there is no branch.
    bool RemoveLastBranch();
    bool MoveBranch(const DialogBranch* pBranch, bool up)
    {
        return SwapDialogKey(mBranches, IndexOfBranch(pBranch), up);
    }
    // A new branch copied from the source (of any resource); a name already used gets the first
    // free number appended.
    DialogBranch* PasteBranch(const DialogBranch* pSource);

    void RemoveChildren() override;
    void CollectLangIDs(DArray<int>& ids, bool skipOwn, bool recurse) override;
    void CountLangIDs(DialogLangIDCounts& counts, bool skipOwn, bool recurse) override;
    const String& GetName(bool) override { return mName; }
    bool HasUIDs() override;
    bool MoveChild(int32_t key, bool up) override;
    int32_t GetID() const override;
    void PropagateParentUID() override;
    MetaClassDescription* GetMetaClassDescription() const override;

    DArray<int> mBranches;
    String mName;
};

class DialogBranch : public DialogBase
{
public:
    // Which list of a branch an item is in.
    enum ItemList : int32_t
    {
        eList_Enter = 0,
        eList_Exit = 1,
        eList_Items = 2,
    };

    DialogBranch() : DialogBase(nullptr, eDialogElem_Branch) {}
    // With an owner: mPersistBGChore from the preference "Default Branch Background Chore Persist
    // Across Jumps" (true without it).
    explicit DialogBranch(DialogResource* pOwner, const String& name = String());
    DialogBranch(const DialogBranch& other) = default;
    ~DialogBranch() override = default;

    Handle<PropertySet> GetDefaultProps() const override
    {
        return FindDialogDefaultProps(DialogKeys::kDefaultBranchProps);
    }

    void CopyFrom(const DialogBranch& other);

    DArray<int>& List(ItemList list);
    const DArray<int>& List(ItemList list) const;
    DialogItem* GetListItem(ItemList list, int32_t index) const;
    DialogItem* FindListItem(ItemList list, const String& name) const;
    int32_t IndexOfListItem(ItemList list, const DialogItem* pItem) const;
    // A new item named "<prefix><n>" ("Enter ", "Exit ", "item "), appended to the list.
    DialogItem* AddListItem(ItemList list);
    void RemoveListItemAt(ItemList list, int32_t index);
    bool RemoveListItem(ItemList list, const DialogItem* pItem);
    // False when the list is empty.
    bool RemoveLastListItem(ItemList list);
    // The item out of whichever list holds it (items, then enter items, then exit items); false
    // when none does.
    bool RemoveAnyItem(const DialogItem* pItem);
    bool ContainsItemID(int32_t key) const;
    // eList_Enter, else eList_Exit, else eList_Items (also for an item the branch does not hold).
    int32_t GetItemListKind(const DialogItem* pItem) const;
    // One step in the first list (items, enter items, exit items) that holds the item with a
    // neighbour on that side; items never move between lists.
    bool MoveItem(const DialogItem* pItem, bool up);
    // A new item of the list copied from the source; a name used in any list gets the first free
    // number appended. Null for a null source or a list kind that is none of the three.
    DialogItem* PasteItem(const DialogItem* pSource, int32_t listKind);

    DialogItem* GetItem(int32_t index) const { return GetListItem(eList_Items, index); }
    DialogItem* GetEnterItem(int32_t index) const { return GetListItem(eList_Enter, index); }
    DialogItem* GetExitItem(int32_t index) const { return GetListItem(eList_Exit, index); }
    DialogItem* FindItem(const String& name) const { return FindListItem(eList_Items, name); }
    DialogItem* FindEnterItem(const String& name) const { return FindListItem(eList_Enter, name); }
    DialogItem* FindExitItem(const String& name) const { return FindListItem(eList_Exit, name); }
    void RemoveItemAt(int32_t index) { RemoveListItemAt(eList_Items, index); }
    void RemoveEnterItemAt(int32_t index) { RemoveListItemAt(eList_Enter, index); }
    void RemoveExitItemAt(int32_t index) { RemoveListItemAt(eList_Exit, index); }
    bool RemoveItem(const DialogItem* pItem) { return RemoveListItem(eList_Items, pItem); }
    bool RemoveEnterItem(const DialogItem* pItem) { return RemoveListItem(eList_Enter, pItem); }
    bool RemoveExitItem(const DialogItem* pItem) { return RemoveListItem(eList_Exit, pItem); }
    bool RemoveLastItem() { return RemoveLastListItem(eList_Items); }
    bool RemoveLastEnterItem() { return RemoveLastListItem(eList_Enter); }
    bool RemoveLastExitItem() { return RemoveLastListItem(eList_Exit); }
    DialogItem* AddItem() { return AddListItem(eList_Items); }
    DialogItem* AddEnterItem() { return AddListItem(eList_Enter); }
    DialogItem* AddExitItem() { return AddListItem(eList_Exit); }

    // Operation 74: the members, then the older single enter and exit items move into their lists.
    int32_t SerializeBranch(MetaStream& stream);

    void RemoveChildren() override;
    void CollectLangIDs(DArray<int>& ids, bool skipOwn, bool recurse) override;
    void CountLangIDs(DialogLangIDCounts& counts, bool skipOwn, bool recurse) override;
    const String& GetName(bool) override { return mName; }
    bool HasUIDs() override;
    bool MoveChild(int32_t key, bool up) override;
    int32_t GetID() const override;
    void PropagateParentUID() override;
    MetaClassDescription* GetMetaClassDescription() const override;

    String mName;
    DArray<int> mItems;
    DArray<int> mEnterItems;
    DArray<int> mExitItems;
    int32_t mEnterItemID = 0;
    int32_t mExitItemID = 0;
    String mEnterScript;
    String mExitScript;
    bool mPersistBGChore = true;
};

inline void PtrModifyRefCount(DialogDialog*, int) {}
inline void PtrModifyRefCount(DialogBranch*, int) {}

constexpr const char* MetaTypeNameOf(MetaTypeTag<DialogDialog>)
{
    return "DialogDialog";
}
template <>
MetaClassDescription* GetMetaClassDescription<DialogDialog>();
constexpr const char* MetaTypeNameOf(MetaTypeTag<DialogBranch>)
{
    return "DialogBranch";
}
template <>
MetaClassDescription* GetMetaClassDescription<DialogBranch>();
