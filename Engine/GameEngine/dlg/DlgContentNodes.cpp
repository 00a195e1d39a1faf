#include "dlg/DlgContentNodes.h"

#include <new>

#include "dlg/DlgKeys.h"
#include "dlg/DlgKindInfo.h"

DLG_NODE_KIND_DEFINITIONS(DlgNodeExchange, eDlgNode_Exchange, 0x51)
DLG_NODE_KIND_DEFINITIONS(DlgNodeChore, eDlgNode_Chore, 0x01)
DLG_NODE_KIND_DEFINITIONS(DlgNodeIdle, eDlgNode_Idle, 0x01)
DLG_NODE_KIND_DEFINITIONS(DlgNodeText, eDlgNode_Text, 0x54)
DLG_NODE_KIND_DEFINITIONS(DlgNodeNotes, eDlgNode_Notes, 0x48)
DLG_NODE_KIND_DEFINITIONS(DlgNodeStoryBoard, eDlgNode_StoryBoard, 0x08)

const Flags& DlgNodeStats::GetTypeFlags()
{
    static const Flags sFlags(0x62);
    return sFlags;
}

int32_t DlgNodeStats::GetType()
{
    return DlgNodeKindInfo<DlgNodeStats>().mKind;
}

DlgNodeClassInfo* DlgNodeStats::GetClassInfo()
{
    return &DlgNodeKindInfo<DlgNodeStats>();
}

DLG_CHILD_KIND_DEFINITIONS(DlgNodeStats::Cohort, DlgKeys::kLabelNone)
DLG_CHILD_SET_DEFINITIONS(DlgNodeStats::DlgChildSetCohort, DlgNodeStats::Cohort)

int32_t DlgNodeStats::Cohort::GetType()
{
    return DlgChildKindInfo<DlgNodeStats::Cohort>().mKind;
}

// --- Exchange ----------------------------------------------------------------------------------------

DlgNodeExchange::DlgNodeExchange(const DlgNodeExchange& other)
    : DlgNode(other), mPriority(other.mPriority), mhChore(other.mhChore), mEntries(other.mEntries)
{
    if (other.mpNotes != nullptr)
        mpNotes = new (std::nothrow) NoteCollection(*other.mpNotes);
    if (other.mpLines != nullptr)
        mpLines = new (std::nothrow) DlgLineCollection(*other.mpLines);
    if (mpNotes == nullptr)
        mFlags.Clear(eDlgNodeFlags_HasNotes);
    if (mpLines == nullptr)
        mFlags.Clear(eDlgNodeFlags_HasLines);
}

DlgNodeExchange::~DlgNodeExchange()
{
    delete mpNotes;
    delete mpLines;
}

int32_t DlgNodeExchange::GetEntryIDsOfType(int32_t type, DCArray<int>& out) const
{
    int32_t count = 0;
    for (int32_t i = 0; i < mEntries.GetSize(); ++i)
    {
        if (mEntries[i].mType == type)
        {
            out.Push(mEntries[i].mID);
            ++count;
        }
    }
    return count;
}

DlgLineCollection* DlgNodeExchange::GetOrCreateLines()
{
    if (mpLines == nullptr)
    {
        mpLines = new (std::nothrow) DlgLineCollection();
        if (mpLines == nullptr)
            return nullptr;
        mFlags.Set(eDlgNodeFlags_HasLines);
    }
    return mpLines;
}

NoteCollection* DlgNodeExchange::GetOrCreateNotes()
{
    if (mpNotes == nullptr)
    {
        mpNotes = new (std::nothrow) NoteCollection();
        if (mpNotes == nullptr)
            return nullptr;
        mFlags.Set(eDlgNodeFlags_HasNotes);
    }
    return mpNotes;
}

DlgLine* DlgNodeExchange::GetLine(int32_t id)
{
    DlgLineCollection* lines = GetOrCreateLines();
    return lines != nullptr ? lines->FindLine(id) : nullptr;
}

DlgLine* DlgNodeExchange::FindLine(int32_t id) const
{
    return mpLines != nullptr ? mpLines->FindLine(id) : nullptr;
}

Note* DlgNodeExchange::GetNote(int32_t id)
{
    NoteCollection* notes = GetOrCreateNotes();
    return notes != nullptr ? notes->GetNote(id) : nullptr;
}

Note* DlgNodeExchange::FindNote(int32_t id) const
{
    return mpNotes != nullptr ? mpNotes->GetNote(id) : nullptr;
}

void DlgNodeExchange::RemoveLines(bool deleteCollection)
{
    if (mpLines == nullptr)
        return;
    if (deleteCollection)
    {
        delete mpLines;
        mpLines = nullptr;
        mFlags.Clear(eDlgNodeFlags_HasLines);
    }
    else
    {
        mpLines->Clear();
    }
    PruneEntries();
}

void DlgNodeExchange::RemoveNotes(bool deleteCollection)
{
    if (mpNotes == nullptr)
        return;
    if (deleteCollection)
    {
        delete mpNotes;
        mpNotes = nullptr;
        mFlags.Clear(eDlgNodeFlags_HasNotes);
    }
    else
    {
        mpNotes->Clear();
    }
    PruneEntries();
}

void DlgNodeExchange::PruneEntries()
{
    DCArray<Entry> kept;
    for (int32_t i = 0; i < mEntries.GetSize(); ++i)
    {
        const Entry& entry = mEntries[i];
        bool keep = true;
        if (entry.mType == Entry::eNote)
            keep = FindNote(entry.mID) != nullptr;
        else if (entry.mType == Entry::eLine)
            keep = FindLine(entry.mID) != nullptr;
        if (keep)
            kept.Push(entry);
    }
    mEntries = kept;
}

void DlgNodeExchange::DropEmptyCollections()
{
    if (mpNotes != nullptr && mpNotes->mNotes.empty())
        RemoveNotes(true);
    if (mpLines != nullptr && mpLines->mLines.empty())
        RemoveLines(true);
}

// --- Stats -------------------------------------------------------------------------------------------

DlgNodeStats::DlgNodeStats()
{
    AddChildSet(DlgKeys::kCohorts, &mCohorts);
}

DlgNodeStats::DlgNodeStats(const DlgNodeStats& other)
    : DlgNode(other), mStatsType(other.mStatsType), mCohorts(other.mCohorts), mhImage(other.mhImage),
      mDisplayText(other.mDisplayText)
{
    AddChildSet(DlgKeys::kCohorts, &mCohorts);
}

int32_t DlgNodeStats::GetChildSets(DCArray<DlgChildSet*>& out)
{
    out.Push(&mCohorts);
    return out.GetSize();
}

// --- Agent remap -------------------------------------------------------------------------------------

Map<String, String>& GetExchangeChoreAgentRemap()
{
    static Map<String, String> sRemap;
    return sRemap;
}

void SetExchangeChoreAgentRemap(const Map<String, String>& remap)
{
    Map<String, String>& current = GetExchangeChoreAgentRemap();
    current.clear();
    for (const auto& [from, to] : remap)
        current[from] = to;
}

void ClearExchangeChoreAgentRemap()
{
    GetExchangeChoreAgentRemap().clear();
}
