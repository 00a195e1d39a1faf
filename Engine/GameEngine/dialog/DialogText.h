#pragma once

// DialogText: a named, free-standing localised text of a legacy dialog resource (a caption, a
// label), listed among the resource's top-level texts.

#include "dialog/DialogBase.h"
#include "language/LanguageResourceProxy.h"

class DialogText : public DialogBase
{
public:
    DialogText() : DialogBase(nullptr, eDialogElem_Text) {}
    explicit DialogText(DialogResource* pOwner, const String& name = String())
        : DialogBase(pOwner, eDialogElem_Text), mName(name)
    {
    }
    DialogText(const DialogText& other) = default;
    ~DialogText() override = default;

    Handle<PropertySet> GetDefaultProps() const override { return Handle<PropertySet>(); }

    void CopyFrom(const DialogText& other);
    LanguageResourceProxy& GetLangResProxy() { return mLangResProxy; }

    void CollectLangIDs(DArray<int>& ids, bool skipOwn, bool recurse) override;
    void CountLangIDs(DialogLangIDCounts& counts, bool skipOwn, bool recurse) override;
    const String& GetName(bool) override { return mName; }
    int32_t GetID() const override;
    MetaClassDescription* GetMetaClassDescription() const override;

    String mName;
    LanguageResourceProxy mLangResProxy;
};

inline void PtrModifyRefCount(DialogText*, int) {}

constexpr const char* MetaTypeNameOf(MetaTypeTag<DialogText>)
{
    return "DialogText";
}
template <>
MetaClassDescription* GetMetaClassDescription<DialogText>();
