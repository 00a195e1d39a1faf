#include "dialog/DialogResource.h"

#include "dialog/DialogElementLists.h"

using namespace DialogElementLists;

namespace
{
// Clones every element of a store under its own key into the copy's store.
template <class T>
void CloneStoreKeepingKeys(const DialogResource::Store<T>& from, DialogResource::Store<T>& to, DialogResource* owner)
{
    for (const auto& entry : from)
    {
        if (!entry.second)
            continue;
        T* copy = new (std::nothrow) T(*entry.second);
        if (copy == nullptr)
            continue;
        copy->mpResource = owner;
        to[entry.first] = copy;
    }
}
} // namespace

DialogResource::DialogResource(const DialogResource& other)
    : miNextDialogID(other.miNextDialogID), miNextBranchID(other.miNextBranchID), miNextItemID(other.miNextItemID),
      miNextExchangeID(other.miNextExchangeID), miNextLineID(other.miNextLineID), miNextTextID(other.miNextTextID),
      miNextChoreID(other.miNextChoreID), mResourceName(other.mResourceName), mTaskID(other.mTaskID),
      mProjectID(other.mProjectID), mResourcePath(other.mResourcePath), mDialogs(other.mDialogs),
      mSoloItems(other.mSoloItems), mTexts(other.mTexts)
{
    CloneStoreKeepingKeys(other.mResDialogs, mResDialogs, this);
    CloneStoreKeepingKeys(other.mResBranches, mResBranches, this);
    CloneStoreKeepingKeys(other.mResItems, mResItems, this);
    CloneStoreKeepingKeys(other.mResExchanges, mResExchanges, this);
    CloneStoreKeepingKeys(other.mResLines, mResLines, this);
    CloneStoreKeepingKeys(other.mResTexts, mResTexts, this);
}

DialogResource::~DialogResource()
{
    ClearAll();
}

template <class T>
void DialogResource::ClearStore()
{
    Store<T>& store = StoreOf<T>();
    for (auto& entry : store)
        delete entry.second.Detach();
    store.clear();
}

void DialogResource::ClearAll()
{
    ClearStore<DialogDialog>();
    ClearStore<DialogBranch>();
    ClearStore<DialogItem>();
    ClearStore<DialogExchange>();
    ClearStore<DialogLine>();
    ClearStore<DialogText>();
}

template <class T>
void DialogResource::RemoveRes(int32_t key)
{
    Store<T>& store = StoreOf<T>();
    auto it = store.find(key);
    if (it != store.end())
    {
        T* element = it->second.Detach();
        store.erase(it);
        if (element != nullptr)
        {
            element->RemoveChildren();
            delete element;
        }
    }
    if (DArray<int>* list = TopLevelListOf<T>())
        EraseDialogKey(*list, key);
}

template void DialogResource::RemoveRes<DialogDialog>(int32_t);
template void DialogResource::RemoveRes<DialogBranch>(int32_t);
template void DialogResource::RemoveRes<DialogItem>(int32_t);
template void DialogResource::RemoveRes<DialogExchange>(int32_t);
template void DialogResource::RemoveRes<DialogLine>(int32_t);
template void DialogResource::RemoveRes<DialogText>(int32_t);

DialogBase* DialogResource::FindElementByUID(uint32_t uid) const
{
    if (DialogBase* found = FindResByUID<DialogDialog>(uid))
        return found;
    if (DialogBase* found = FindResByUID<DialogBranch>(uid))
        return found;
    if (DialogBase* found = FindResByUID<DialogItem>(uid))
        return found;
    if (DialogBase* found = FindResByUID<DialogExchange>(uid))
        return found;
    if (DialogBase* found = FindResByUID<DialogLine>(uid))
        return found;
    return FindResByUID<DialogText>(uid);
}

DialogDialog* DialogResource::CreateDialog()
{
    const String name = MakeUniqueElementName(ListedChildren<DialogDialog>(this, mDialogs), String("dialog "));
    DialogDialog* dialog = nullptr;
    const int32_t key = CreateRes<DialogDialog>(&dialog);
    if (dialog == nullptr)
        return nullptr;
    dialog->mName = name;
    mDialogs.Push(key);
    return dialog;
}

DialogItem* DialogResource::CreateSoloItem()
{
    const String name = MakeUniqueElementName(ListedChildren<DialogItem>(this, mSoloItems), String("item "));
    DialogItem* item = nullptr;
    const int32_t key = CreateRes<DialogItem>(&item, name);
    if (item == nullptr)
        return nullptr;
    mSoloItems.Push(key);
    return item;
}

DialogText* DialogResource::CreateText()
{
    const String name = MakeUniqueElementName(ListedChildren<DialogText>(this, mTexts), String("text "));
    DialogText* text = nullptr;
    const int32_t key = CreateRes<DialogText>(&text, name);
    if (text == nullptr)
        return nullptr;
    mTexts.Push(key);
    return text;
}

template <class T>
T* DialogResource::ListedElement(const DArray<int>& list, int32_t index) const
{
    if (index < 0 || index >= list.mSize)
        return nullptr;
    return GetRes<T>(list[index]);
}

DialogDialog* DialogResource::GetDialog(int32_t index) const
{
    return ListedElement<DialogDialog>(mDialogs, index);
}

DialogItem* DialogResource::GetSoloItem(int32_t index) const
{
    return ListedElement<DialogItem>(mSoloItems, index);
}

DialogText* DialogResource::GetText(int32_t index) const
{
    return ListedElement<DialogText>(mTexts, index);
}

template <class T>
T* DialogResource::FindListedByName(const DArray<int>& list, const String& name, bool visibleOnly) const
{
    for (int32_t i = 0; i < list.mSize; ++i)
    {
        T* element = GetRes<T>(list[i]);
        if (element != nullptr && element->mName.EqualsNoCase(name) && (!visibleOnly || element->IsVisible()))
            return element;
    }
    return nullptr;
}

DialogDialog* DialogResource::FindDialog(const String& name) const
{
    return FindListedByName<DialogDialog>(mDialogs, name, false);
}

DialogItem* DialogResource::FindSoloItem(const String& name, bool visibleOnly) const
{
    return FindListedByName<DialogItem>(mSoloItems, name, visibleOnly);
}

DialogText* DialogResource::FindText(const String& name) const
{
    return FindListedByName<DialogText>(mTexts, name, false);
}

DialogDialog* DialogResource::FindDialogByTaskID(uint32_t taskID) const
{
    for (const auto& entry : mResDialogs)
        if (entry.second && entry.second->mTaskID == taskID)
            return entry.second.Get();
    return nullptr;
}

DialogItem* DialogResource::FindItemByTaskID(uint32_t taskID) const
{
    for (const auto& entry : mResItems)
        if (entry.second && entry.second->mTaskID == taskID)
            return entry.second.Get();
    return nullptr;
}

int32_t DialogResource::NextChoreID()
{
    miNextChoreID = miNextChoreID == 2147483647 ? 1 : miNextChoreID + 1;
    return miNextChoreID;
}
