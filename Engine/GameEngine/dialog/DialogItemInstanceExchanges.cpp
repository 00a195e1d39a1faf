// The item instance's runtime state and exchange choice: visibility, the current exchange, the
// played marks of the shuffle modes and the texts and texture a choice shows.

#include "containers/DArray.h"
#include "core/diag/Diagnostics.h"
#include "core/math/RandomGenerator.h"
#include "dialog/DialogExchange.h"
#include "dialog/DialogItemInstance.h"
#include "dialog/DialogLine.h"
#include "dialog/DialogManager.h"
#include "properties/PropertySet.h"
#include "scene/logic/Rules.h"
#include "script/host/ScriptManagerState.h"

namespace
{
enum ItemPlaybackMode : int32_t
{
    eMode_SequentialLooping = 0,
    eMode_SequentialRepeatFinal = 1,
    eMode_SequentialDieOff = 2,
    eMode_ShuffleRepeatAll = 3,
    eMode_ShuffleRepeatFinal = 4,
    eMode_ShuffleDieOff = 5,
};

Symbol PlayedMarkKey(int32_t index)
{
    String name(DialogKeys::kPlayedMarkPrefix);
    name += String(index);
    return Symbol(name.c_str());
}

// The runtime keys read on every visibility and text query, hashed once.
Symbol ItemVisibleKey()
{
    static const Symbol sKey(DialogKeys::kVisible);
    return sKey;
}

Symbol ItemExchangeIndexKey()
{
    static const Symbol sKey(DialogKeys::kCurrentExchangeIndex);
    return sKey;
}

// A value of the state through its parents, or the fallback when no set has it.
template <class T>
T ReadItemState(const Ptr<PropertySet>& state, Symbol key, T fallback)
{
    const T* value = state ? state->GetKeyValue<T>(key) : nullptr;
    return value != nullptr ? *value : fallback;
}

int32_t PickAtRandom(const DArray<int>& candidates)
{
    const uint32_t r = GetScriptRandomGenerator().Next();
    return candidates[static_cast<int32_t>(r % static_cast<uint32_t>(candidates.GetSize()))];
}
} // namespace

DialogExchange* DialogItemInstance::GetExchange(int32_t index) const
{
    return mpElement ? mpElement->GetExchange(index) : nullptr;
}

int32_t DialogItemInstance::CountExchanges() const
{
    return mpElement ? mpElement->mExchanges.GetSize() : 0;
}

bool DialogItemInstance::IsExchangeAvailable(int32_t index)
{
    // An id naming no exchange of the resource is never available.
    DialogExchange* exchange = GetExchange(index);
    return exchange != nullptr && exchange->IsVisible();
}

int32_t DialogItemInstance::CountAvailableExchanges()
{
    int32_t count = 0;
    for (int32_t i = 0; i < CountExchanges(); ++i)
        count += IsExchangeAvailable(i) ? 1 : 0;
    return count;
}

bool DialogItemInstance::IsVisible()
{
    DialogItem* item = GetItem();
    if (item == nullptr)
        return false;
    bool visible = false;
    int32_t current = 0;
    {
        // One lookup of the state serves both reads: nothing runs between them that could let it go.
        const Ptr<PropertySet> state = ReadRuntimeProps();
        visible = ReadItemState(state, ItemVisibleKey(), false);
        if (CountExchanges() > 0)
            current = ReadItemState(state, ItemExchangeIndexKey(), int32_t{0});
    }
    DialogExchange* exchange = nullptr;
    const bool playable = CountExchanges() == 0 || PlayableExchangeIndex(current, exchange) >= 0;
    bool result = visible && playable && item->IsDependentVisBranchSatisfied();
    if (item->mFlags.Test(DialogBase::kFlag_HasRule))
    {
        Rule* rule = item->GetRule();
        const bool ruleHolds = rule == nullptr || rule->Evaluate();
        result = result && ruleHolds;
    }
    return result;
}

bool DialogItemInstance::HasPlayableExchange()
{
    DialogExchange* exchange = nullptr;
    return PlayableExchangeIndex(exchange) >= 0;
}

int32_t DialogItemInstance::PlayableExchangeIndex(int32_t current, DialogExchange*& exchange)
{
    exchange = nullptr;
    if (CountExchanges() == 0 || current >= CountExchanges())
        return -1;
    // An id naming no exchange of the resource is never available.
    if (DialogExchange* found = GetExchange(current); found != nullptr && found->IsVisible())
    {
        exchange = found;
        return current;
    }
    // The exchanges' rules ran meanwhile: the index is read anew.
    if (!AdvanceExchange())
        return -1;
    const int32_t advanced = GetCurrentExchangeIndex();
    exchange = GetExchange(advanced);
    return advanced;
}

int32_t DialogItemInstance::PlayableExchangeIndex(DialogExchange*& exchange)
{
    return PlayableExchangeIndex(GetCurrentExchangeIndex(), exchange);
}

int32_t DialogItemInstance::GetCurrentExchangeIndex()
{
    if (CountExchanges() == 0)
        return -1;
    return ReadItemState(ReadRuntimeProps(), ItemExchangeIndexKey(), int32_t{0});
}

void DialogItemInstance::SetCurrentExchangeIndex(int32_t index)
{
    if (Ptr<PropertySet> state = GetRuntimeProps())
        state->SetKeyValue(ItemExchangeIndexKey(), index);
}

void DialogItemInstance::SetVisible(bool visible)
{
    if (Ptr<PropertySet> state = GetRuntimeProps())
        state->SetKeyValue(ItemVisibleKey(), visible);
}

bool DialogItemInstance::IsExchangePlayed(int32_t index)
{
    Ptr<PropertySet> state = ReadRuntimeProps();
    const bool* played = state ? state->GetKeyValue<bool>(PlayedMarkKey(index)) : nullptr;
    return played != nullptr && *played;
}

void DialogItemInstance::SetExchangePlayed(int32_t index, bool played)
{
    if (Ptr<PropertySet> state = GetRuntimeProps())
        state->SetKeyValue(PlayedMarkKey(index), played);
}

void DialogItemInstance::CollectUnplayedExchanges(int32_t first, int32_t last, DArray<int>& unplayed)
{
    unplayed.mSize = 0;
    for (int32_t i = first; i <= last; ++i)
        if (!IsExchangePlayed(i))
            unplayed.Push(i);
}

void DialogItemInstance::MakeCurrentAndPlayed(int32_t index)
{
    SetCurrentExchangeIndex(index);
    SetExchangePlayed(index, true);
}

bool DialogItemInstance::AdvanceSequentially(int32_t mode)
{
    const int32_t count = CountExchanges();
    const int32_t current = GetCurrentExchangeIndex();
    const bool looping = mode == eMode_SequentialLooping;
    const int32_t tries = looping ? count : count - 1 - current;
    for (int32_t step = 1; step <= tries; ++step)
    {
        const int32_t index = looping ? (current + step) % count : current + step;
        if (!looping)
            SetCurrentExchangeIndex(index);
        if (GetExchange(index) == nullptr)
        {
            // An empty line of its own: the id names no exchange to report.
            EngineLog(LogLevel::Ordinary, "Dialog System", "\n");
            return false;
        }
        if (IsExchangeAvailable(index))
        {
            SetCurrentExchangeIndex(index);
            return true;
        }
    }
    if (mode == eMode_SequentialDieOff)
        SetVisible(false);
    return false;
}

bool DialogItemInstance::TakeFirstAvailableExchange()
{
    for (int32_t i = 0; i < CountExchanges(); ++i)
        if (IsExchangeAvailable(i))
        {
            MakeCurrentAndPlayed(i);
            return true;
        }
    return false;
}

bool DialogItemInstance::AdvanceShuffled(int32_t mode)
{
    const int32_t count = CountExchanges();
    const int32_t last = count - 1;
    const int32_t current = GetCurrentExchangeIndex();
    if (mode == eMode_ShuffleRepeatFinal && (current == last || count == 1))
    {
        MakeCurrentAndPlayed(last);
        return IsExchangeAvailable(last);
    }
    if (mode != eMode_ShuffleDieOff && CountAvailableExchanges() < 1)
        return false;
    const int32_t lastShuffled = mode == eMode_ShuffleRepeatFinal ? last - 1 : last;
    DArray<int> unplayed;
    // Each round marks an exchange played, so the walk ends; the bound only guards against a state
    // changed under it by the exchanges' rules.
    for (int32_t tries = 0; tries < 4 * count; ++tries)
    {
        CollectUnplayedExchanges(0, lastShuffled, unplayed);
        if (unplayed.GetSize() == 0)
        {
            if (mode == eMode_ShuffleRepeatAll)
                ReshuffleExchanges(current);
            else if (mode == eMode_ShuffleRepeatFinal)
            {
                MakeCurrentAndPlayed(last);
                return IsExchangeAvailable(last);
            }
            else
            {
                SetVisible(false);
                return false;
            }
        }
        else
            MakeCurrentAndPlayed(PickAtRandom(unplayed));
        if (IsExchangeAvailable(GetCurrentExchangeIndex()))
            return true;
    }
    return TakeFirstAvailableExchange();
}

bool DialogItemInstance::AdvanceExchange()
{
    if (CountExchanges() < 1)
        return false;
    const int32_t mode = GetItem()->mPlaybackMode.mVal;
    switch (mode)
    {
    case eMode_SequentialLooping:
    case eMode_SequentialRepeatFinal:
    case eMode_SequentialDieOff: return AdvanceSequentially(mode);
    case eMode_ShuffleRepeatAll:
    case eMode_ShuffleRepeatFinal:
    case eMode_ShuffleDieOff: return AdvanceShuffled(mode);
    default: return false;
    }
}

void DialogItemInstance::ReshuffleExchanges(int32_t exclude)
{
    const int32_t count = CountExchanges();
    if (count == 0 || CountAvailableExchanges() < 1)
        return;
    const int32_t mode = GetItem()->mPlaybackMode.mVal;
    if (mode != eMode_ShuffleRepeatAll && mode != eMode_ShuffleRepeatFinal && mode != eMode_ShuffleDieOff)
        return;
    for (int32_t i = 0; i < count; ++i)
        SetExchangePlayed(i, false);
    DArray<int> candidates;
    const int32_t lastCandidate = mode == eMode_ShuffleRepeatFinal ? count - 2 : count - 1;
    for (int32_t i = 0; i <= lastCandidate; ++i)
        if (IsExchangeAvailable(i))
            candidates.Push(i);
    // A new round does not begin with the exchange excluded unless it is the only one available.
    if (mode != eMode_ShuffleRepeatFinal && candidates.GetSize() > 1)
        if (const int32_t at = FindDialogKey(candidates, exclude); at >= 0)
            EraseDialogKeyAt(candidates, at);
    MakeCurrentAndPlayed(candidates.GetSize() > 0 ? PickAtRandom(candidates) : count - 1);
}

void DialogItemInstance::Reset()
{
    if (CountExchanges() == 0)
        return;
    SetCurrentExchangeIndex(0);
    ReshuffleExchanges(-1);
    SetVisible(true);
}

String DialogItemInstance::GetDisplayText()
{
    DialogItem* item = GetItem();
    if (item == nullptr)
        return String();
    DialogExchange* exchange = nullptr;
    if (CountExchanges() > 0 && PlayableExchangeIndex(exchange) >= 0 && exchange != nullptr)
    {
        const bool allowEmpty =
            DialogManager::Get().HasBehaviorFlag(DialogManager::eDialogBehavior_AllowDispTextForEmptyExchanges);
        if (exchange->GetNumLines() > 0 || allowEmpty)
            if (const String& text = exchange->mDispTextProxy.GetText(true); !text.empty())
                return text;
    }
    return item->mDispTextProxy.GetText(true);
}

String DialogItemInstance::GetFirstLineText()
{
    DialogExchange* exchange = nullptr;
    if (CountExchanges() == 0 || PlayableExchangeIndex(exchange) < 0)
        return String();
    DialogLine* line = exchange != nullptr && exchange->GetNumLines() > 0 ? exchange->GetLine(0) : nullptr;
    return line != nullptr ? line->mLangResProxy.GetText(true) : String();
}

void DialogItemInstance::GetTexture(Handle<QXTexture>& texture)
{
    DialogItem* item = GetItem();
    texture = item != nullptr ? item->mhTexture : Handle<QXTexture>();
    DialogExchange* exchange = GetExchange(GetCurrentExchangeIndex());
    if (exchange != nullptr && !exchange->mhTexture.IsEmpty() && exchange->mhTexture.GetObject() != nullptr)
        texture = exchange->mhTexture;
}
