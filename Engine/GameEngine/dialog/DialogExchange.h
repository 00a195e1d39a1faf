#pragma once

// DialogExchange: one turn of a legacy dialog: its lines (keys of the resource's line store) with
// tool notes between them, the chore that performs them, the scripts and texts that frame them.
// The exchange owns its notes, never its lines.

#include "chore/StyleGuideRef.h"
#include "containers/Map.h"
#include "dialog/DialogBase.h"
#include "language/LanguageResourceProxy.h"
#include "language/Note.h"
#include "render/QXTexture.h"

class DialogLine;

class DialogExchange : public DialogBase
{
public:
    static constexpr int32_t kElem_Line = 1;
    static constexpr int32_t kElem_Note = 2;

    struct ExchangeElem
    {
        int32_t mID = 0;
        int32_t mType = 0;
    };

    DialogExchange() : DialogBase(nullptr, eDialogElem_Exchange) {}
    explicit DialogExchange(DialogResource* pOwner) : DialogBase(pOwner, eDialogElem_Exchange) {}
    DialogExchange(const DialogExchange& other) = default;
    ~DialogExchange() override = default;

    Handle<PropertySet> GetDefaultProps() const override { return FindDialogDefaultProps(kDefaultDialogExchangeProps); }

    // Deep assignment: lines become new lines of this resource, notes keep their ids; the texture
    // and the actors' style guides stay.
    void CopyFrom(const DialogExchange& other);
    // Takes the other's elements (lines copied under new keys, notes as they are), leaving it empty.
    void TakeElements(DialogExchange& other);

    int32_t GetNumLines() const;
    // The n-th line (lines counted alone), or null.
    DialogLine* GetLine(int32_t n) const;
    bool HasLine(int32_t key) const;
    void GetElemIDs(int32_t type, DArray<int>& out) const;
    DialogLine* AddLine();
    void RemoveLine(int32_t n);
    bool RemoveLastLine();
    int32_t AddNote(Note** ppNote = nullptr);
    bool RemoveLastNote();

    void RemoveChildren() override;
    void CollectLangIDs(DArray<int>& ids, bool skipOwn, bool recurse) override;
    void CountLangIDs(DialogLangIDCounts& counts, bool skipOwn, bool recurse) override;
    // The display text, else the first line's text, else empty.
    const String& GetName(bool refresh) override;
    bool IsVisible() override;
    bool HasUIDs() override;
    int32_t GetID() const override;
    void PropagateParentUID() override;
    MetaClassDescription* GetMetaClassDescription() const override;

    String mBranchLink;
    String mEnterScript;
    String mExitScript;
    int32_t mExitTrigger = 0;
    Handle<Chore> mhChore;
    Handle<QXTexture> mhTexture;
    // Run time only: neither stored nor copied.
    Map<String, StyleGuideRef> mActorStyleGuides;
    LanguageResourceProxy mDispTextProxy;
    NoteCollection mNotes;
    DArray<ExchangeElem> mElems;

private:
    // The index in mElems of the n-th line element, or -1.
    int32_t LineElemIndex(int32_t n) const;
    void EraseElemAt(int32_t index);
};

inline void PtrModifyRefCount(DialogExchange*, int) {}

constexpr const char* MetaTypeNameOf(MetaTypeTag<DialogExchange>)
{
    return "DialogExchange";
}
template <>
MetaClassDescription* GetMetaClassDescription<DialogExchange>();
constexpr const char* MetaTypeNameOf(MetaTypeTag<DialogExchange::ExchangeElem>)
{
    return "DialogExchange::ExchangeElem";
}
template <>
MetaClassDescription* GetMetaClassDescription<DialogExchange::ExchangeElem>();
