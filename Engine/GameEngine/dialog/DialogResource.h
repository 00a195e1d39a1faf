#pragma once

// DialogResource ("dlg"): every element of one legacy dialog file, in six stores keyed by positive
// integers (dialogs, branches, items, exchanges, lines, texts: the resource kind order, which every
// walk over all six follows), with three ordered top-level lists (dialogs, solo items, texts). The
// stores own their elements; the Ptr values count nothing. Each key counter holds the key handed
// out last. Used by one thread at a time.

#include <cstdint>
#include <type_traits>

#include "containers/DArray.h"
#include "containers/Map.h"
#include "core/text/String.h"
#include "dialog/DialogBranch.h"
#include "dialog/DialogExchange.h"
#include "dialog/DialogItem.h"
#include "dialog/DialogLine.h"
#include "dialog/DialogText.h"

class DialogResource;
struct MetaOperationCollectObjects;
inline void PtrModifyRefCount(DialogResource*, int) {}

class DialogResource
{
public:
    template <class T>
    using Store = Map<int, Ptr<T>>;

    DialogResource() = default;
    // Clones every store (keys kept): no copy shares an element with its source.
    DialogResource(const DialogResource& other);
    DialogResource& operator=(const DialogResource&) = delete;
    ~DialogResource();

    // The store and the key counter of an element class.
    template <class T>
    Store<T>& StoreOf();
    template <class T>
    const Store<T>& StoreOf() const
    {
        return const_cast<DialogResource*>(this)->StoreOf<T>();
    }
    template <class T>
    int32_t& CounterOf();

    // The next free key of T's store (wrapping from 2147483647 to 1); the counter keeps it.
    template <class T>
    int32_t TakeKey();
    template <class T>
    T* GetRes(int32_t key) const
    {
        const Store<T>& store = StoreOf<T>();
        auto it = store.find(key);
        return it != store.end() ? it->second.Get() : nullptr;
    }
    // The key holding exactly this object, 0 when none.
    template <class T>
    int32_t GetResID(const T* pElement) const
    {
        for (const auto& entry : StoreOf<T>())
            if (entry.second.Get() == pElement)
                return entry.first;
        return 0;
    }
    // The first element in key order with that unique id.
    template <class T>
    T* FindResByUID(uint32_t uid) const
    {
        for (const auto& entry : StoreOf<T>())
            if (entry.second && entry.second->mUID == uid)
                return entry.second.Get();
        return nullptr;
    }
    // A new element owned by this resource under the next key; its key.
    template <class T, class... Args>
    int32_t CreateRes(T** ppOut, Args&&... args);
    // A deep copy of the source (of any resource) under the next key; its key.
    template <class T>
    int32_t CloneRes(const T& source, T** ppOut = nullptr);
    // Removes the element under the key with its children; dialogs, solo items and texts also leave
    // their top-level list. A key the store does not hold leaves the stores as they are.
    template <class T>
    void RemoveRes(int32_t key);

    DialogBase* FindElementByUID(uint32_t uid) const;
    // New top-level elements named "dialog <n>", "item <n>", "text <n>".
    DialogDialog* CreateDialog();
    DialogItem* CreateSoloItem();
    DialogText* CreateText();

    DialogDialog* GetDialog(int32_t index) const;
    DialogItem* GetSoloItem(int32_t index) const;
    DialogText* GetText(int32_t index) const;
    DialogDialog* FindDialog(const String& name) const;
    DialogItem* FindSoloItem(const String& name, bool visibleOnly) const;
    DialogText* FindText(const String& name) const;
    DialogDialog* FindDialogByTaskID(uint32_t taskID) const;
    DialogItem* FindItemByTaskID(uint32_t taskID) const;
    int32_t NextChoreID();
    bool SanityCheck() const { return true; }

    // Removal by name (the first listed match) or by unique id (the first in key order).
    void RemoveDialogByName(const String& name);
    void RemoveDialogByUID(uint32_t uid);
    void RemoveSoloItemByName(const String& name);
    void RemoveSoloItemByUID(uint32_t uid);
    void RemoveTextByName(const String& name);
    // A deep copy of the source (of any resource) as a new top-level element. A name already used
    // gets the first free number appended (items and texts only while the preferences "Dialog -
    // Postfix Solo Items" and "Dialog - Postfix Text Items" are on, as they are without them).
    DialogDialog* PasteDialog(const DialogDialog& source);
    DialogItem* PasteSoloItem(const DialogItem& source);
    DialogText* PasteText(const DialogText& source);
    // One step within the top-level list; false when the element is not listed or at that end.
    bool MoveDialog(const DialogDialog* pDialog, bool up) { return MoveListed(mDialogs, GetResID(pDialog), up); }
    bool MoveSoloItem(const DialogItem* pItem, bool up) { return MoveListed(mSoloItems, GetResID(pItem), up); }
    bool MoveText(const DialogText* pText, bool up) { return MoveListed(mTexts, GetResID(pText), up); }
    // Moves the dialog, else the solo item, else the text with that unique id.
    bool MoveTopLevelElement(uint32_t uid, bool up);

    // The language resource ids the elements use, each element visited directly (no recursion):
    // collected without duplicates, counted, or the uses of one id.
    void CollectLangIDs(DArray<int>& ids, bool skipOwn);
    void CountLangIDs(DialogLangIDCounts& counts);
    int32_t CountLangIDUses(int32_t id);
    // Every proxy of the elements naming oldID names newID.
    void RemapLangID(int32_t oldID, int32_t newID);
    void MakeTextsLocal();
    // Flags value 1 on every language resource the elements use; false without a language
    // database.
    bool MarkLanguageResources();

    // One row per reported line, in dialog order (each dialog's branches: enter items, items, exit
    // items), then the solo items; rows are numbered 10, 20, ... (empty rows take no number).
    void BuildLineReport(DCArray<String>& rows, const LineReportOptions& options);

    // The object collection over the resource's own members, then over every element of the six
    // stores, in kind order, each with its kind's description.
    void CollectObjects(MetaOperationCollectObjects& visit);

    // Deletes every element (counters and lists stay).
    void ClearAll();
    // Removes, in kind order, every element that no top-level list or parent references.
    void PurgeUnreferenced();

    // The stream passes (operations 74 and 75).
    int32_t Serialize(MetaStream& stream);
    int32_t SerializeComplete(MetaStream& stream);

    Store<DialogDialog> mResDialogs;
    Store<DialogBranch> mResBranches;
    Store<DialogItem> mResItems;
    Store<DialogExchange> mResExchanges;
    Store<DialogLine> mResLines;
    Store<DialogText> mResTexts;
    int32_t miNextDialogID = 1;
    int32_t miNextBranchID = 1;
    int32_t miNextItemID = 1;
    int32_t miNextExchangeID = 1;
    int32_t miNextLineID = 1;
    int32_t miNextTextID = 1;
    int32_t miNextChoreID = 1;
    String mResourceName;
    uint32_t mTaskID = 0;
    int32_t mProjectID = -1;
    String mResourcePath;
    DArray<int> mDialogs;
    DArray<int> mSoloItems;
    DArray<int> mTexts;

private:
    template <class T>
    void ClearStore();
    static bool MoveListed(DArray<int>& list, int32_t key, bool up);
    template <class T>
    T* PasteTopLevel(const T& source, bool rename);
    template <class T>
    void CollectStoreLangIDs(DArray<int>& ids, bool skipOwn);
    template <class Visit>
    void ForEachProxy(Visit&& visit);
    // The top-level list of T (dialogs, items, texts), or null.
    template <class T>
    DArray<int>* TopLevelListOf();
    template <class T>
    T* ListedElement(const DArray<int>& list, int32_t index) const;
    template <class T>
    T* FindListedByName(const DArray<int>& list, const String& name, bool visibleOnly) const;
};

#define DIALOG_RESOURCE_STORE(Type, store, counter)                     \
    template <>                                                         \
    inline DialogResource::Store<Type>& DialogResource::StoreOf<Type>() \
    {                                                                   \
        return store;                                                   \
    }                                                                   \
    template <>                                                         \
    inline int32_t& DialogResource::CounterOf<Type>()                   \
    {                                                                   \
        return counter;                                                 \
    }
DIALOG_RESOURCE_STORE(DialogDialog, mResDialogs, miNextDialogID)
DIALOG_RESOURCE_STORE(DialogBranch, mResBranches, miNextBranchID)
DIALOG_RESOURCE_STORE(DialogItem, mResItems, miNextItemID)
DIALOG_RESOURCE_STORE(DialogExchange, mResExchanges, miNextExchangeID)
DIALOG_RESOURCE_STORE(DialogLine, mResLines, miNextLineID)
DIALOG_RESOURCE_STORE(DialogText, mResTexts, miNextTextID)
#undef DIALOG_RESOURCE_STORE

template <class T>
DArray<int>* DialogResource::TopLevelListOf()
{
    if constexpr (std::is_same_v<T, DialogDialog>)
        return &mDialogs;
    else if constexpr (std::is_same_v<T, DialogItem>)
        return &mSoloItems;
    else if constexpr (std::is_same_v<T, DialogText>)
        return &mTexts;
    else
        return nullptr;
}

template <class T>
int32_t DialogResource::TakeKey()
{
    int32_t& counter = CounterOf<T>();
    // A stored counter below 1 hands out keys from 1.
    int32_t key = counter < 1 ? 1 : counter;
    const Store<T>& store = StoreOf<T>();
    while (store.find(key) != store.end())
        key = key == 2147483647 ? 1 : key + 1;
    counter = key;
    return key;
}

template <class T, class... Args>
int32_t DialogResource::CreateRes(T** ppOut, Args&&... args)
{
    T* element = new (std::nothrow) T(this, std::forward<Args>(args)...);
    if (element == nullptr)
        return 0;
    const int32_t key = TakeKey<T>();
    StoreOf<T>()[key] = element;
    if (ppOut != nullptr)
        *ppOut = element;
    return key;
}

template <class T>
int32_t DialogResource::CloneRes(const T& source, T** ppOut)
{
    T* element = nullptr;
    const int32_t key = CreateRes<T>(&element);
    if (element == nullptr)
        return 0;
    element->CopyFrom(source);
    if (ppOut != nullptr)
        *ppOut = element;
    return key;
}

class ResourceConcreteLocation;

// A copy of the text whose first occurrence of the pattern, if any, is replaced.
String ReplaceFirst(const String& text, const String& pattern, const String& replacement);
// Writes "tool_dialog.prop", the dialog tools' preferences (default item playback mode 0, branch
// background chores persisting across jumps, solo items and texts postfixed on paste, the
// cut/paste warning on, the post-localization edit warning not suppressed), into the location:
// merged into an existing file and saved only when that changed it.
bool WriteToolDialogProps(const Ptr<ResourceConcreteLocation>& location);

// The language resource ids of every dialog resource of the game data (each file the root location
// lists with the resource's extension, opened by its file name; one that does not load is
// skipped): collected into one list without duplicates, counted into one map, or collected per
// file name (a list already there is emptied first).
void CollectLangIDsOfAllDialogResources(DArray<int>& ids, bool skipOwn);
void CountLangIDsOfAllDialogResources(DialogLangIDCounts& counts);
void CollectLangIDsPerDialogResource(Map<String, DArray<int>>& idsByFile, bool skipOwn);

constexpr const char* MetaTypeNameOf(MetaTypeTag<DialogResource>)
{
    return "DialogResource";
}
template <>
MetaClassDescription* GetMetaClassDescription<DialogResource>();
