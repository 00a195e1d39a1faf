// Editing a legacy dialog resource as a whole: removal by name or unique id, pasting top-level
// elements from any resource, moving them within their lists, and the bulk operations over the
// language resource ids the elements use.

#include <algorithm>

#include "dialog/DialogResource.h"
#include "language/DialogTextHelpers.h"
#include "language/LanguageDatabase.h"
#include "language/LanguageResource.h"

void DialogResource::RemoveDialogByName(const String& name)
{
    if (DialogDialog* dialog = FindDialog(name))
        RemoveRes<DialogDialog>(GetResID(dialog));
}

void DialogResource::RemoveDialogByUID(uint32_t uid)
{
    if (DialogDialog* dialog = FindResByUID<DialogDialog>(uid))
        RemoveRes<DialogDialog>(GetResID(dialog));
}

void DialogResource::RemoveSoloItemByName(const String& name)
{
    if (DialogItem* item = FindSoloItem(name, false))
        RemoveRes<DialogItem>(GetResID(item));
}

void DialogResource::RemoveSoloItemByUID(uint32_t uid)
{
    if (DialogItem* item = FindResByUID<DialogItem>(uid))
        RemoveRes<DialogItem>(GetResID(item));
}

void DialogResource::RemoveTextByName(const String& name)
{
    if (DialogText* text = FindText(name))
        RemoveRes<DialogText>(GetResID(text));
}

template <class T>
T* DialogResource::PasteTopLevel(const T& source, bool rename)
{
    String name = source.mName;
    auto taken = [&](const String& candidate) -> bool {
        if constexpr (std::is_same_v<T, DialogDialog>)
            return FindDialog(candidate) != nullptr;
        else if constexpr (std::is_same_v<T, DialogItem>)
            return FindSoloItem(candidate, false) != nullptr;
        else
            return FindText(candidate) != nullptr;
    };
    for (int32_t n = 1; rename && taken(name); ++n)
        name = source.mName + String(n);
    T* clone = nullptr;
    const int32_t key = CloneRes(source, &clone);
    if (clone == nullptr)
        return nullptr;
    TopLevelListOf<T>()->Push(key);
    clone->mName = name;
    return clone;
}

DialogDialog* DialogResource::PasteDialog(const DialogDialog& source)
{
    return PasteTopLevel(source, true);
}

DialogItem* DialogResource::PasteSoloItem(const DialogItem& source)
{
    return PasteTopLevel(source, DialogPrefBool(DialogKeys::kPostfixSoloItems, true));
}

DialogText* DialogResource::PasteText(const DialogText& source)
{
    return PasteTopLevel(source, DialogPrefBool(DialogKeys::kPostfixTextItems, true));
}

bool DialogResource::MoveListed(DArray<int>& list, int32_t key, bool up)
{
    return key != 0 && SwapDialogKey(list, FindDialogKey(list, key), up);
}

bool DialogResource::MoveTopLevelElement(uint32_t uid, bool up)
{
    if (DialogDialog* dialog = FindResByUID<DialogDialog>(uid))
        return MoveDialog(dialog, up);
    if (DialogItem* item = FindResByUID<DialogItem>(uid))
        return MoveSoloItem(item, up);
    if (DialogText* text = FindResByUID<DialogText>(uid))
        return MoveText(text, up);
    return false;
}

template <class T>
void DialogResource::CollectStoreLangIDs(DArray<int>& ids, bool skipOwn)
{
    DArray<int> own;
    for (auto& entry : StoreOf<T>())
    {
        if (!entry.second)
            continue;
        own.mSize = 0;
        entry.second->CollectLangIDs(own, skipOwn, false);
        for (int32_t i = 0; i < own.mSize; ++i)
            if (FindDialogKey(ids, own[i]) < 0)
                ids.Push(own[i]);
    }
}

void DialogResource::CollectLangIDs(DArray<int>& ids, bool skipOwn)
{
    CollectStoreLangIDs<DialogDialog>(ids, skipOwn);
    CollectStoreLangIDs<DialogBranch>(ids, skipOwn);
    CollectStoreLangIDs<DialogItem>(ids, skipOwn);
    CollectStoreLangIDs<DialogExchange>(ids, skipOwn);
    CollectStoreLangIDs<DialogLine>(ids, skipOwn);
    CollectStoreLangIDs<DialogText>(ids, skipOwn);
}

namespace
{
template <class T>
void CountStoreLangIDs(DialogResource::Store<T>& store, DialogLangIDCounts& counts)
{
    for (auto& entry : store)
        if (entry.second)
            entry.second->CountLangIDs(counts, false, false);
}
} // namespace

void DialogResource::CountLangIDs(DialogLangIDCounts& counts)
{
    CountStoreLangIDs(mResDialogs, counts);
    CountStoreLangIDs(mResBranches, counts);
    CountStoreLangIDs(mResItems, counts);
    CountStoreLangIDs(mResExchanges, counts);
    CountStoreLangIDs(mResLines, counts);
    CountStoreLangIDs(mResTexts, counts);
}

int32_t DialogResource::CountLangIDUses(int32_t id)
{
    DialogLangIDCounts counts;
    CountLangIDs(counts);
    auto it = counts.find(id);
    return it != counts.end() ? it->second : 0;
}

// Every language resource proxy of the elements: the display texts of items and exchanges, the
// lines' and the texts' own.
template <class Visit>
void DialogResource::ForEachProxy(Visit&& visit)
{
    for (auto& entry : mResItems)
        if (entry.second)
            visit(entry.second->mDispTextProxy);
    for (auto& entry : mResExchanges)
        if (entry.second)
            visit(entry.second->mDispTextProxy);
    for (auto& entry : mResLines)
        if (entry.second)
            visit(entry.second->mLangResProxy);
    for (auto& entry : mResTexts)
        if (entry.second)
            visit(entry.second->mLangResProxy);
}

void DialogResource::RemapLangID(int32_t oldID, int32_t newID)
{
    ForEachProxy([&](LanguageResourceProxy& proxy) {
        if (proxy.mLangID == oldID)
            proxy.mLangID = newID;
    });
}

void DialogResource::MakeTextsLocal()
{
    ForEachProxy([](LanguageResourceProxy& proxy) { proxy.MakeLocal(); });
}

bool DialogResource::MarkLanguageResources()
{
    DArray<int> ids;
    CollectLangIDs(ids, false);
    Handle<LanguageDatabase> database = GetCurrentLanguageDatabase();
    LanguageDatabase* loaded = database.GetObject();
    if (loaded == nullptr)
        return false;
    for (int32_t i = 0; i < ids.mSize; ++i)
        if (LanguageResource* resource = loaded->GetLanguageResource(ids[i]))
            resource->mFlags = Flags(1);
    return true;
}
