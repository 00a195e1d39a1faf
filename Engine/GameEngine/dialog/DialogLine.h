#pragma once

// DialogLine: one spoken line of an exchange, a reference to a localised line whose prefix is the
// speaker and whose text carries the words with their remarks ("[...]") and acting commands
// ("{...}").

#include "dialog/DialogBase.h"
#include "language/LanguageResourceProxy.h"

class DialogLine : public DialogBase
{
public:
    DialogLine() : DialogBase(nullptr, eDialogElem_Line) {}
    explicit DialogLine(DialogResource* pOwner) : DialogBase(pOwner, eDialogElem_Line) {}
    DialogLine(const DialogLine& other) = default;
    ~DialogLine() override = default;

    // The common part and the proxy.
    void CopyFrom(const DialogLine& other);
    // The line's own id, whatever the flags say.
    void CollectLangIDs(DArray<int>& ids, bool skipOwn, bool recurse) override;
    void CountLangIDs(DialogLangIDCounts& counts, bool skipOwn, bool recurse) override;
    int32_t GetID() const override;
    MetaClassDescription* GetMetaClassDescription() const override;
    void RemapLangID(int32_t oldID, int32_t newID);

    LanguageResourceProxy mLangResProxy;
};

inline void PtrModifyRefCount(DialogLine*, int) {}

constexpr const char* MetaTypeNameOf(MetaTypeTag<DialogLine>)
{
    return "DialogLine";
}
template <>
MetaClassDescription* GetMetaClassDescription<DialogLine>();
