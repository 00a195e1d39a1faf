#pragma once

// DialogExchange: one turn of a legacy dialog: its lines (keys of the resource's line store) with
// tool notes between them, the chore that performs them, the scripts and texts that frame them.
// The exchange owns its notes, never its lines.

#include "chore/StyleGuideRef.h"
#include <vector>

#include "containers/Map.h"
#include "dialog/DialogBase.h"
#include "language/LanguageResourceProxy.h"
#include "language/Note.h"
#include "render/QXTexture.h"

class Chore;
class DialogLine;
class RandomGenerator;

// What times one line of an exchange: whether it has a language resource (lines without one are
// not placed), its pauses before and after it, and its voice length.
struct DialogLineTiming
{
    bool mbHasResource = false;
    bool mbStartPause = false;
    float mStartPause = 0.0f;
    bool mbEndPause = false;
    float mEndPause = 0.0f;
    float mLength = 0.0f;
};

// The start time of each line (-1 for a line not placed). Lines follow each other with a random
// gap of 0.25 s to 0.35 s (the first starts at 0); a pause before a line delays it, a pause after
// one delays the next placed line, and a delayed line starts no earlier than 0.011 s after the
// previous one started.
void PlanDialogLineStarts(const std::vector<DialogLineTiming>& lines, std::vector<float>& starts,
                          RandomGenerator* pGenerator = nullptr);
// The pauses of a line's text: every "{...}" directive that parses as a pause, lasting its
// "pausetime" (the default when missing, not a number, infinite or negative), before the line when
// the directive opens the text, else after it.
void ReadDialogLinePauses(const String& text, const String& speaker, float defaultPause, DialogLineTiming& timing);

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

    // One spoken line of a chore build.
    struct LineInfo
    {
        String mSpeakerAgentName;
        StyleGuideRef* mpStyleGuideRef = nullptr;
        LanguageResourceProxy* mpLangResProxy = nullptr;
    };

    DialogExchange() : DialogBase(nullptr, eDialogElem_Exchange) {}
    explicit DialogExchange(DialogResource* pOwner) : DialogBase(pOwner, eDialogElem_Exchange) {}
    DialogExchange(const DialogExchange& other) = default;
    ~DialogExchange() override = default;

    Handle<PropertySet> GetDefaultProps() const override
    {
        return FindDialogDefaultProps(DialogKeys::kDefaultExchangeProps);
    }

    // Deep assignment: lines become new lines of this resource, notes keep their ids; the texture
    // and the actors' style guides stay.
    void CopyFrom(const DialogExchange& other);
    // Takes the other's elements (lines copied under new keys, notes as they are), leaving it empty.
    void TakeElements(DialogExchange& other);

    // Brings the chore in line with the spoken lines: speaking agents lose their old voices and
    // bindings, each line's voice is placed at its start time, agents are bound to their actors,
    // and the chore is saved. Style guides come from the map given (else mActorStyleGuides).
    void BuildChore(Map<String, StyleGuideRef>* pStyleGuides = nullptr);
    void PrepareChoreAgents(Chore& chore, const std::vector<LineInfo>& lines);
    void PlaceLineVoices(Chore& chore, const std::vector<LineInfo>& lines);
    void BindChoreActors(Chore& chore, const std::vector<LineInfo>& lines);
    static bool IsSpeaker(const String& name, const std::vector<LineInfo>& lines);

    // The chore's handle itself, for callers that set it in place.
    Handle<Chore>* GetChoreHandle() { return &mhChore; }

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
