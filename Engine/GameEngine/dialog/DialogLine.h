#pragma once

// DialogLine: one spoken line of an exchange, a reference to a localised line whose prefix is the
// speaker and whose text carries the words with their remarks ("[...]") and acting commands
// ("{...}").

#include "dialog/DialogBase.h"
#include "language/LanguageResourceProxy.h"

// What a line report row holds besides the line's id, resource, speaker, text, number and flags.
struct LineReportOptions
{
    bool mbStripActCommands = false;
    bool mbListActCommands = false;
    bool mbStripLookCommands = false;
    bool mbListLookCommands = false;
    bool mbStripAnnotations = false;
    bool mbListAnnotations = false;
    bool mbCheckVoiceFile = false;
    bool mbUnused = false;
    bool mbKnownActorsOnly = false;
};

class DialogLine : public DialogBase
{
public:
    DialogLine() : DialogBase(nullptr, eDialogElem_Line) {}
    explicit DialogLine(DialogResource* pOwner) : DialogBase(pOwner, eDialogElem_Line) {}
    DialogLine(const DialogLine& other) = default;
    ~DialogLine() override = default;

    Handle<PropertySet> GetDefaultProps() const override
    {
        return FindDialogDefaultProps(DialogKeys::kDefaultLineProps);
    }

    // The common part and the proxy.
    void CopyFrom(const DialogLine& other);
    // The line's own id, whatever the flags say.
    void CollectLangIDs(DArray<int>& ids, bool skipOwn, bool recurse) override;
    void CountLangIDs(DialogLangIDCounts& counts, bool skipOwn, bool recurse) override;
    int32_t GetID() const override;
    MetaClassDescription* GetMetaClassDescription() const override;
    void RemapLangID(int32_t oldID, int32_t newID);
    // One tab-separated report row (empty when the options filter the line out): id, resource,
    // speaker, text, the row number padded with zeros to the width, whether the line's flags are
    // set, then the listed columns.
    void BuildReportRow(String& row, int32_t number, int32_t width, const LineReportOptions& options);
    // True when every acting command of the line parses; else false with a report of those that
    // do not.
    bool ValidateActingCommands(String& report);

    LanguageResourceProxy mLangResProxy;
};

inline void PtrModifyRefCount(DialogLine*, int) {}

constexpr const char* MetaTypeNameOf(MetaTypeTag<DialogLine>)
{
    return "DialogLine";
}
template <>
MetaClassDescription* GetMetaClassDescription<DialogLine>();
