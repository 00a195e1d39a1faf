#include "dialog/DialogItem.h"

#include <cctype>

#include "chore/ActingPalette.h"
#include "dialog/DialogElementLists.h"
#include "dialog/DialogGlobalProps.h"
#include "dialog/DialogItemInstance.h"
#include "dialog/DialogResource.h"
#include "scene/logic/Rules.h"

using namespace DialogElementLists;

namespace
{
// "Default Item Playback Mode" of the global preferences when it holds a playback mode, else 0.
int32_t DefaultItemPlaybackMode()
{
    PropertySet* prefs = LoadedGlobalPrefs();
    const DialogItem::EnumPlaybackMode* mode =
        prefs != nullptr ? prefs->GetKeyValue<DialogItem::EnumPlaybackMode>(Symbol("Default Item Playback Mode"))
                         : nullptr;
    return mode != nullptr ? mode->mVal : 0;
}

// An empty name, or one that holds "item " (any case) followed first by a digit 1 to 9: the name
// the tool gives a new item, which the item's texts stand in for.
bool IsPlaceholderItemName(const String& name)
{
    if (name.empty())
        return true;
    String lower = name;
    lower.ToLower();
    const size_t at = lower.find("item ");
    if (at == String::npos || at + 5 >= lower.length())
        return false;
    const char next = lower[at + 5];
    return next >= '1' && next <= '9';
}
} // namespace

DialogItem::DialogItem(DialogResource* pOwner, const String& name) : DialogBase(pOwner, eDialogElem_Item), mName(name)
{
    mPlaybackMode.mVal = DefaultItemPlaybackMode();
}

void DialogItem::CopyFrom(const DialogItem& other)
{
    RemoveChildren();
    CopyBase(other);
    mName = other.mName;
    mPlaybackMode = other.mPlaybackMode;
    mExitTrigger = other.mExitTrigger;
    mEnterScript = other.mEnterScript;
    mExitScript = other.mExitScript;
    mBranchLink = other.mBranchLink;
    mbSpoken = other.mbSpoken;
    mbAllowAutoActing = other.mbAllowAutoActing;
    mbCutscene = other.mbCutscene;
    mbResetCurExchangeOnBranchReEntry = other.mbResetCurExchangeOnBranchReEntry;
    mhTexture = other.mhTexture;
    mbFallbackModeOn = other.mbFallbackModeOn;
    mFallbackInput = other.mFallbackInput;
    mDispTextProxy = other.mDispTextProxy;
    for (DialogExchange* source : ListedChildren<DialogExchange>(other.mpResource, other.mExchanges))
    {
        DialogExchange* clone = nullptr;
        const int32_t key = mpResource != nullptr ? mpResource->CloneRes(*source, &clone) : 0;
        if (clone == nullptr)
            continue;
        mExchanges.Push(key);
        clone->mParentUID = mUID;
    }
}

DialogExchange* DialogItem::GetExchange(int32_t index) const
{
    if (index < 0 || index >= mExchanges.mSize || mpResource == nullptr)
        return nullptr;
    return mpResource->GetRes<DialogExchange>(mExchanges[index]);
}

int32_t DialogItem::IndexOfExchange(const DialogExchange* pExchange) const
{
    return IndexOfListedChild(mpResource, mExchanges, pExchange);
}

DialogExchange* DialogItem::AddExchange()
{
    if (mpResource == nullptr)
        return nullptr;
    DialogExchange* exchange = nullptr;
    const int32_t key = mpResource->CreateRes<DialogExchange>(&exchange);
    if (exchange == nullptr)
        return nullptr;
    mExchanges.Push(key);
    exchange->mParentUID = mUID;
    return exchange;
}

void DialogItem::RemoveExchangeAt(int32_t index)
{
    if (index < 0 || index >= mExchanges.mSize)
        return;
    const int32_t key = mExchanges[index];
    EraseDialogKeyAt(mExchanges, index);
    if (mpResource != nullptr)
        mpResource->RemoveRes<DialogExchange>(key);
}

bool DialogItem::RemoveExchange(const DialogExchange* pExchange)
{
    const int32_t index = IndexOfExchange(pExchange);
    if (index < 0)
        return false;
    RemoveExchangeAt(index);
    return true;
}

bool DialogItem::RemoveLastExchange()
{
    if (mExchanges.mSize == 0)
        return false;
    RemoveExchangeAt(mExchanges.mSize - 1);
    return true;
}

void DialogItem::RemoveChildren()
{
    RemoveListedChildren<DialogExchange>(mpResource, mExchanges);
}

void DialogItem::CollectLangIDs(DArray<int>& ids, bool skipOwn, bool recurse)
{
    if (!skipOwn && mDispTextProxy.HasResource())
        ids.Push(mDispTextProxy.mLangID);
    if (recurse)
        for (DialogExchange* exchange : ListedChildren<DialogExchange>(mpResource, mExchanges))
            exchange->CollectLangIDs(ids, skipOwn, recurse);
}

void DialogItem::CountLangIDs(DialogLangIDCounts& counts, bool skipOwn, bool recurse)
{
    if (!skipOwn && mDispTextProxy.HasResource())
        ++counts[mDispTextProxy.mLangID];
    if (recurse)
        for (DialogExchange* exchange : ListedChildren<DialogExchange>(mpResource, mExchanges))
            exchange->CountLangIDs(counts, skipOwn, recurse);
}

const String& DialogItem::GetName(bool refresh)
{
    if (!IsPlaceholderItemName(mName))
        return mName;
    const String& own = mDispTextProxy.GetText(refresh);
    if (!own.empty())
        return own;
    DialogExchange* first = GetExchange(0);
    if (first == nullptr)
        return mName;
    const String& exchangeText = first->mDispTextProxy.GetText(refresh);
    if (!exchangeText.empty())
        return exchangeText;
    if (DialogLine* line = first->GetLine(0))
        return line->mLangResProxy.GetText(refresh);
    return mName;
}

bool DialogItem::IsVisible()
{
    // A short-lived instance answers from the item's runtime state and leaves none behind.
    const DialogRuntimePropsScope stateQueries;
    DialogItemInstance instance(Ptr<DialogItem>(this), String(), -1, 0);
    return instance.IsVisible();
}

bool DialogItem::HasUIDs()
{
    bool all = mUID != 0;
    for (DialogExchange* exchange : ListedChildren<DialogExchange>(mpResource, mExchanges))
        all = exchange->HasUIDs() && all;
    return all;
}

int32_t DialogItem::GetID() const
{
    return mpResource != nullptr ? mpResource->GetResID<DialogItem>(this) : 0;
}

void DialogItem::PropagateParentUID()
{
    for (DialogExchange* exchange : ListedChildren<DialogExchange>(mpResource, mExchanges))
    {
        exchange->mParentUID = mUID;
        exchange->PropagateParentUID();
    }
}

DialogExchange* DialogItem::PasteExchange(const DialogExchange* pSource)
{
    if (pSource == nullptr)
        return nullptr;
    DialogExchange* exchange = AddExchange();
    if (exchange != nullptr)
        exchange->CopyFrom(*pSource);
    return exchange;
}

bool DialogItem::MoveChild(int32_t key, bool up)
{
    if (mpResource == nullptr || !HasExchangeID(key))
        return false;
    SwapDialogKey(mExchanges, FindDialogKey(mExchanges, key), up);
    return true;
}
