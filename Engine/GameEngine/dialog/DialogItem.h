#pragma once

// DialogItem: one thing a legacy dialog plays: a choice, an item played on entering or leaving a
// branch, or a solo item started by name. It lists its exchanges by key (one plays each time the
// item runs, picked by the playback mode) and holds the choice text, scripts and switches the
// run-time instances read.

#include "dialog/DialogBase.h"
#include "language/LanguageResourceProxy.h"
#include "meta/EnumWrapperTables.h"
#include "render/QXTexture.h"

class DialogExchange;

class DialogItem : public DialogBase
{
public:
    using EnumPlaybackMode = DialogItem_EnumPlaybackMode;

    DialogItem() : DialogBase(nullptr, eDialogElem_Item) { mPlaybackMode.mVal = 0; }
    // With an owner: mPlaybackMode from the preference "Default Item Playback Mode" (0 without it).
    explicit DialogItem(DialogResource* pOwner, const String& name = String());
    DialogItem(const DialogItem& other) = default;
    ~DialogItem() override = default;

    Handle<PropertySet> GetDefaultProps() const override
    {
        return FindDialogDefaultProps(DialogKeys::kDefaultItemProps);
    }

    // Deep assignment: this item's exchanges leave the resource, the other's are cloned into it.
    // mUserData stays.
    void CopyFrom(const DialogItem& other);

    DialogExchange* GetExchange(int32_t index) const;
    int32_t IndexOfExchange(const DialogExchange* pExchange) const;
    bool HasExchangeID(int32_t key) const { return FindDialogKey(mExchanges, key) >= 0; }
    DialogExchange* AddExchange();
    void RemoveExchangeAt(int32_t index);
    bool RemoveExchange(const DialogExchange* pExchange);
    // False when there is no exchange.
    bool RemoveLastExchange();
    bool MoveExchange(const DialogExchange* pExchange, bool up)
    {
        return SwapDialogKey(mExchanges, IndexOfExchange(pExchange), up);
    }
    // A new exchange copied from the source (its lines cloned into this resource); null for null.
    DialogExchange* PasteExchange(const DialogExchange* pSource);

    void RemoveChildren() override;
    void CollectLangIDs(DArray<int>& ids, bool skipOwn, bool recurse) override;
    void CountLangIDs(DialogLangIDCounts& counts, bool skipOwn, bool recurse) override;
    // The name, or for a placeholder name ("item <digit 1-9>..." in any case, or empty) the first
    // text found: the display text, the first exchange's display text, its first line.
    const String& GetName(bool refresh) override;
    // Through a short-lived item instance: its visible flag, a playable exchange, the dependent
    // branch and the item's rule.
    bool IsVisible() override;
    bool HasUIDs() override;
    bool MoveChild(int32_t key, bool up) override;
    int32_t GetID() const override;
    void PropagateParentUID() override;
    MetaClassDescription* GetMetaClassDescription() const override;

    DArray<int> mExchanges;
    String mName;
    String mEnterScript;
    String mExitScript;
    String mBranchLink;
    bool mbSpoken = true;
    bool mbResetCurExchangeOnBranchReEntry = false;
    bool mbFallbackModeOn = false;
    bool mbAllowAutoActing = true;
    bool mbCutscene = false;
    int32_t mFallbackInput = 0;
    Handle<QXTexture> mhTexture;
    Symbol mUserData;
    LanguageResourceProxy mDispTextProxy;
    EnumPlaybackMode mPlaybackMode;
    int32_t mExitTrigger = 0;
};

inline void PtrModifyRefCount(DialogItem*, int) {}

constexpr const char* MetaTypeNameOf(MetaTypeTag<DialogItem>)
{
    return "DialogItem";
}
template <>
MetaClassDescription* GetMetaClassDescription<DialogItem>();
