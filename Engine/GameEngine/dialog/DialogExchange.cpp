#include "dialog/DialogExchange.h"

#include "dialog/DialogResource.h"
#include "scene/logic/Rules.h"

namespace
{
const String kNoExchangeText;
} // namespace

void DialogExchange::CopyFrom(const DialogExchange& other)
{
    RemoveChildren();
    CopyBase(other);
    mBranchLink = other.mBranchLink;
    mEnterScript = other.mEnterScript;
    mExitScript = other.mExitScript;
    mDispTextProxy = other.mDispTextProxy;
    mNotes = other.mNotes;
    mExitTrigger = other.mExitTrigger;
    mhChore = other.mhChore;
    for (int32_t i = 0; i < other.mElems.mSize; ++i)
    {
        const ExchangeElem elem = other.mElems[i];
        if (elem.mType == kElem_Note)
        {
            mElems.Push(elem);
            continue;
        }
        if (elem.mType != kElem_Line || mpResource == nullptr || other.mpResource == nullptr)
            continue;
        const DialogLine* source = other.mpResource->GetRes<DialogLine>(elem.mID);
        if (source == nullptr)
            continue;
        DialogLine* clone = nullptr;
        const int32_t key = mpResource->CloneRes(*source, &clone);
        if (clone == nullptr)
            continue;
        mElems.Push(ExchangeElem{key, kElem_Line});
        clone->mParentUID = mUID;
    }
}

void DialogExchange::TakeElements(DialogExchange& other)
{
    RemoveChildren();
    for (int32_t i = 0; i < other.mElems.mSize; ++i)
    {
        const ExchangeElem elem = other.mElems[i];
        if (elem.mType == kElem_Note)
            mElems.Push(elem);
        else if (elem.mType == kElem_Line)
        {
            const DialogLine* source = other.mpResource ? other.mpResource->GetRes<DialogLine>(elem.mID) : nullptr;
            DialogLine* line = source != nullptr ? AddLine() : nullptr;
            if (line != nullptr)
                line->CopyFrom(*source);
        }
    }
    mNotes = other.mNotes;
    other.RemoveChildren();
}

int32_t DialogExchange::GetNumLines() const
{
    int32_t count = 0;
    for (int32_t i = 0; i < mElems.mSize; ++i)
        count += mElems[i].mType == kElem_Line ? 1 : 0;
    return count;
}

int32_t DialogExchange::LineElemIndex(int32_t n) const
{
    if (n < 0)
        return -1;
    for (int32_t i = 0; i < mElems.mSize; ++i)
        if (mElems[i].mType == kElem_Line && n-- == 0)
            return i;
    return -1;
}

void DialogExchange::EraseElemAt(int32_t index)
{
    for (int32_t i = index + 1; i < mElems.mSize; ++i)
        mElems[i - 1] = mElems[i];
    --mElems.mSize;
}

DialogLine* DialogExchange::GetLine(int32_t n) const
{
    const int32_t index = LineElemIndex(n);
    if (index < 0 || mpResource == nullptr)
        return nullptr;
    return mpResource->GetRes<DialogLine>(mElems[index].mID);
}

bool DialogExchange::HasLine(int32_t key) const
{
    for (int32_t i = 0; i < mElems.mSize; ++i)
        if (mElems[i].mType == kElem_Line && mElems[i].mID == key)
            return true;
    return false;
}

void DialogExchange::GetElemIDs(int32_t type, DArray<int>& out) const
{
    out.mSize = 0;
    for (int32_t i = 0; i < mElems.mSize; ++i)
        if (mElems[i].mType == type)
            out.Push(mElems[i].mID);
}

DialogLine* DialogExchange::AddLine()
{
    if (mpResource == nullptr)
        return nullptr;
    DialogLine* line = nullptr;
    const int32_t key = mpResource->CreateRes<DialogLine>(&line);
    if (line == nullptr)
        return nullptr;
    mElems.Push(ExchangeElem{key, kElem_Line});
    line->mParentUID = mUID;
    return line;
}

void DialogExchange::RemoveLine(int32_t n)
{
    const int32_t index = LineElemIndex(n);
    if (index < 0)
        return;
    const int32_t key = mElems[index].mID;
    EraseElemAt(index);
    if (mpResource != nullptr)
        mpResource->RemoveRes<DialogLine>(key);
}

bool DialogExchange::RemoveLastLine()
{
    const int32_t count = GetNumLines();
    if (count == 0)
        return false;
    RemoveLine(count - 1);
    return true;
}

int32_t DialogExchange::AddNote(Note** ppNote)
{
    const int32_t id = mNotes.AddNote(ppNote);
    mElems.Push(ExchangeElem{id, kElem_Note});
    return id;
}

bool DialogExchange::RemoveLastNote()
{
    for (int32_t i = mElems.mSize - 1; i >= 0; --i)
    {
        if (mElems[i].mType != kElem_Note)
            continue;
        const int32_t id = mElems[i].mID;
        EraseElemAt(i);
        mNotes.RemoveNote(id);
        return true;
    }
    return false;
}

void DialogExchange::RemoveChildren()
{
    while (RemoveLastLine())
    {
    }
    mElems.mSize = 0;
    mNotes.Clear();
}

void DialogExchange::CollectLangIDs(DArray<int>& ids, bool skipOwn, bool recurse)
{
    if (!skipOwn && mDispTextProxy.HasResource())
        ids.Push(mDispTextProxy.mLangID);
    for (int32_t n = 0; recurse && n < GetNumLines(); ++n)
        if (DialogLine* line = GetLine(n))
            line->CollectLangIDs(ids, skipOwn, recurse);
}

void DialogExchange::CountLangIDs(DialogLangIDCounts& counts, bool skipOwn, bool recurse)
{
    if (!skipOwn && mDispTextProxy.HasResource())
        ++counts[mDispTextProxy.mLangID];
    for (int32_t n = 0; recurse && n < GetNumLines(); ++n)
        if (DialogLine* line = GetLine(n))
            line->CountLangIDs(counts, skipOwn, recurse);
}

const String& DialogExchange::GetName(bool refresh)
{
    const String& own = mDispTextProxy.GetText(refresh);
    if (!own.empty())
        return own;
    if (DialogLine* line = GetLine(0))
        return line->mLangResProxy.GetText(refresh);
    return kNoExchangeText;
}

bool DialogExchange::IsVisible()
{
    if (mFlags.Test(kFlag_HasRule) && mpRule != nullptr)
        return mpRule->Evaluate();
    return true;
}

bool DialogExchange::HasUIDs()
{
    bool all = mUID != 0;
    for (int32_t n = 0; n < GetNumLines(); ++n)
        if (DialogLine* line = GetLine(n))
            all = line->HasUIDs() && all;
    return all;
}

int32_t DialogExchange::GetID() const
{
    return mpResource != nullptr ? mpResource->GetResID<DialogExchange>(this) : 0;
}

void DialogExchange::PropagateParentUID()
{
    for (int32_t n = 0; n < GetNumLines(); ++n)
        if (DialogLine* line = GetLine(n))
            line->mParentUID = mUID;
}
