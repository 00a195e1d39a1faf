#pragma once

// The node kinds that present something: exchange (lines and notes with an optional chore), chore,
// idle, text, notes, storyboard and stats (with its cohorts); and the global agent-name remap that
// exchange playback applies.

#include <cstdint>

#include "chore/Chore.h"
#include "containers/DCArray.h"
#include "containers/Map.h"
#include "dlg/DlgLine.h"
#include "dlg/DlgNode.h"
#include "language/Note.h"
#include "render/QXTexture.h"
#include "script/lua/LanguageResProxy.h"

class DlgNodeExchange final : public DlgNode
{
public:
    struct Entry
    {
        enum Type : int32_t
        {
            eLine = 1,
            eNote = 2,
        };
        int32_t mID = 0;
        int32_t mType = eLine;
    };

    DlgNodeExchange() = default;
    // The copy owns copies of the source's collections.
    DlgNodeExchange(const DlgNodeExchange& other);
    ~DlgNodeExchange() override;
    DLG_NODE_KIND_DECLARATIONS();
    DlgNodeInstance* CreateInstance(DlgContext* pParent, const Handle<Dlg>& dialog) override;

    // Appends the ids of the entries of that type in order; answers how many.
    int32_t GetEntryIDsOfType(int32_t type, DCArray<int>& out) const;
    DlgLineCollection* GetOrCreateLines();
    NoteCollection* GetOrCreateNotes();
    // The line with that id (the collection created when missing), or null.
    DlgLine* GetLine(int32_t id);
    // As GetLine without creating the collection.
    DlgLine* FindLine(int32_t id) const;
    Note* GetNote(int32_t id);
    Note* FindNote(int32_t id) const;
    void RemoveLines(bool deleteCollection);
    void RemoveNotes(bool deleteCollection);
    // Drops the entries whose line or note does not exist.
    void PruneEntries();
    // Removes an empty collection (and its flag and entries) before the exchange is stored.
    void DropEmptyCollections();

    float mPriority = 9900.0f;
    Handle<Chore> mhChore;
    DCArray<Entry> mEntries;
    // Owned; present exactly while mFlags has 0x1 (notes) and 0x2 (lines).
    NoteCollection* mpNotes = nullptr;
    DlgLineCollection* mpLines = nullptr;
};

class DlgNodeChore final : public DlgNode
{
public:
    DLG_NODE_KIND_DECLARATIONS();
    DlgNodeInstance* CreateInstance(DlgContext* pParent, const Handle<Dlg>& dialog) override;

    Handle<Chore> mChore;
    int32_t mPriority = 100;
    bool mLooping = false;
};

class DlgNodeIdle final : public DlgNode
{
public:
    enum OverrideOption : int32_t
    {
        eUseDefaults = 1,
        eOverride = 2,
    };

    DLG_NODE_KIND_DECLARATIONS();
    DlgNodeInstance* CreateInstance(DlgContext* pParent, const Handle<Dlg>& dialog) override;
    // Idle nodes name no group: the instance uses its context's.
    const Symbol& GetIdleGroupName() const { return Symbol::EmptySymbol; }

    Handle<Chore> mhIdle;
    int32_t mOverrideOptionTime = eUseDefaults;
    int32_t mOverrideOptionStyle = eUseDefaults;
    float mTransitionTimeOverride = 0.25f;
    int32_t mTransitionStyleOverride = 4;
    int32_t mIdleSlot = 1;
};

class DlgNodeText final : public DlgNode
{
public:
    DLG_NODE_KIND_DECLARATIONS();
    DlgNodeInstance* CreateInstance(DlgContext* pParent, const Handle<Dlg>& dialog) override;

    LanguageResProxy mLangResProxy;
};

class DlgNodeNotes final : public DlgNode
{
public:
    DLG_NODE_KIND_DECLARATIONS();
    DlgNodeInstance* CreateInstance(DlgContext* pParent, const Handle<Dlg>& dialog) override;

    String mNoteText;
};

class DlgNodeStoryBoard final : public DlgNode
{
public:
    DLG_NODE_KIND_DECLARATIONS();
    DlgNodeInstance* CreateInstance(DlgContext* pParent, const Handle<Dlg>& dialog) override;

    Symbol mStoryBoardImage;
};

class DlgNodeStats final : public DlgNode
{
public:
    enum StatsType : int32_t
    {
        kChoices = 1,
        kExtended = 2,
        kAudienceVote = 3,
    };

    class Cohort final : public DlgChild
    {
    public:
        MetaClassDescription* GetMetaClassDescription() override;
        void* GetObjectPointer() override { return this; }
        // The number held in its class-info record.
        int32_t GetType() override;
        DlgChildClassInfo* GetClassInfo() override;
        const String& GetLabel() override;

        Handle<QXTexture> mhImage;
        LanguageResProxy mDisplayText1;
        LanguageResProxy mDisplayText2;
    };
    DLG_CHILD_SET_CLASS(DlgChildSetCohort);

    DlgNodeStats();
    DlgNodeStats(const DlgNodeStats& other);
    DLG_NODE_KIND_DECLARATIONS();
    DlgNodeInstance* CreateInstance(DlgContext* pParent, const Handle<Dlg>& dialog) override;
    int32_t GetChildSets(DCArray<DlgChildSet*>& out) override;
    DlgChildSet* GetDefaultChildSet() override { return &mCohorts; }

    int32_t mStatsType = kChoices;
    DlgChildSetCohort mCohorts;
    Handle<QXTexture> mhImage;
    LanguageResProxy mDisplayText;
};

// The agent-name remap of exchange playback.
Map<String, String>& GetExchangeChoreAgentRemap();
void SetExchangeChoreAgentRemap(const Map<String, String>& remap);
void ClearExchangeChoreAgentRemap();

#include "dlg/DlgDescribed.h"
// clang-format off
#define DLG_CONTENT_NODE_NAMES(X) \
    X(DlgNodeExchange) \
    X(DlgNodeExchange::Entry) \
    X(DlgNodeChore) \
    X(DlgNodeIdle) \
    X(DlgNodeText) \
    X(DlgNodeNotes) \
    X(DlgNodeStoryBoard) \
    X(DlgNodeStats) \
    X(DlgNodeStats::Cohort) \
    X(DlgNodeStats::DlgChildSetCohort)
// clang-format on
DLG_CONTENT_NODE_NAMES(DLG_DESCRIBED)
