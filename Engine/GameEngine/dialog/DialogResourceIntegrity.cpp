// The pass that removes, after every load, the elements that nothing references: dialogs no
// top-level list names, then branches no dialog names, items no branch (nor the solo list) names,
// exchanges no item names, lines no exchange names as a line, texts the text list does not name.
// Each step decides on what the steps before it left, collects its keys first and removes them in
// ascending order. References are gathered into one hash set per step.

#include <unordered_set>
#include <vector>

#include "core/diag/Diagnostics.h"
#include "dialog/DialogResource.h"

namespace
{
constexpr const char* kPurgeCategory = "Dialog System";

using KeySet = std::unordered_set<int32_t>;

void AddKeys(KeySet& set, const DArray<int>& list)
{
    for (int32_t i = 0; i < list.mSize; ++i)
        set.insert(list[i]);
}

template <class T>
std::vector<int32_t> UnreferencedKeys(const DialogResource::Store<T>& store, const KeySet& referenced)
{
    std::vector<int32_t> keys;
    for (const auto& entry : store)
        if (referenced.count(entry.first) == 0)
            keys.push_back(entry.first);
    return keys;
}

// What the console says of a removed element: its name or text, then the resource's name.
void ReportPurged(const char* what, const String& resourceName)
{
    EngineLog(LogLevel::Ordinary, kPurgeCategory, "Removing unreferenced element '%s' of %s\n", what,
              resourceName.c_str());
}
} // namespace

void DialogResource::PurgeUnreferenced()
{
    KeySet referenced;
    AddKeys(referenced, mDialogs);
    for (int32_t key : UnreferencedKeys(mResDialogs, referenced))
        RemoveRes<DialogDialog>(key);

    referenced.clear();
    for (const auto& entry : mResDialogs)
        if (entry.second)
            AddKeys(referenced, entry.second->mBranches);
    for (int32_t key : UnreferencedKeys(mResBranches, referenced))
        RemoveRes<DialogBranch>(key);

    referenced.clear();
    AddKeys(referenced, mSoloItems);
    for (const auto& entry : mResBranches)
        if (entry.second)
        {
            AddKeys(referenced, entry.second->mItems);
            AddKeys(referenced, entry.second->mEnterItems);
            AddKeys(referenced, entry.second->mExitItems);
        }
    for (int32_t key : UnreferencedKeys(mResItems, referenced))
    {
        if (DialogItem* item = GetRes<DialogItem>(key))
            ReportPurged(item->mName.c_str(), mResourceName);
        RemoveRes<DialogItem>(key);
    }

    referenced.clear();
    for (const auto& entry : mResItems)
        if (entry.second)
            AddKeys(referenced, entry.second->mExchanges);
    for (int32_t key : UnreferencedKeys(mResExchanges, referenced))
    {
        ReportPurged("", mResourceName);
        RemoveRes<DialogExchange>(key);
    }

    referenced.clear();
    for (const auto& entry : mResExchanges)
        if (entry.second)
            for (int32_t i = 0; i < entry.second->mElems.mSize; ++i)
                if (entry.second->mElems[i].mType == DialogExchange::kElem_Line)
                    referenced.insert(entry.second->mElems[i].mID);
    for (int32_t key : UnreferencedKeys(mResLines, referenced))
    {
        if (DialogLine* line = GetRes<DialogLine>(key))
            ReportPurged(line->mLangResProxy.GetText(true).c_str(), mResourceName);
        RemoveRes<DialogLine>(key);
    }

    referenced.clear();
    AddKeys(referenced, mTexts);
    for (int32_t key : UnreferencedKeys(mResTexts, referenced))
    {
        if (DialogText* text = GetRes<DialogText>(key))
            ReportPurged(text->mName.c_str(), mResourceName);
        RemoveRes<DialogText>(key);
    }
}
