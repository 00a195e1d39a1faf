#pragma once
// Stand-in for the save/load manager, as far as bundles use it: it holds the current save bundle
// (whose stored entries a save carries over) and the pending one (which becomes current once it
// has been saved), and counts the saves in progress. The real manager replaces it without
// changing callers.
#include "resources/HandleBase.h"

#include <cstdint>

class ResourceBundle;

class SaveLoadManager
{
public:
    static SaveLoadManager& Get();

    // Nesting of saves in progress: BeginSave raises it, EndSave lowers it (never below 0).
    void BeginSave();
    void EndSave();
    int32_t GetSaveNesting() const { return mSaveNesting; }
    int32_t GetBeginSaveCount() const { return mBeginSaves; }
    int32_t GetEndSaveCount() const { return mEndSaves; }

    // The current bundle, loaded on demand; null when there is none or it cannot be loaded.
    ResourceBundle* GetCurrentBundle();
    void SetCurrentBundle(const HandleBase& bundle);
    void SetPendingBundle(const HandleBase& bundle);
    const HandleBase& GetCurrentBundleHandle() const { return mCurrent; }
    const HandleBase& GetPendingBundleHandle() const { return mPending; }
    // When the pending handle holds a bundle, it becomes current: the lock count moves from the old
    // current bundle to the new one, and the pending handle is cleared.
    void PromotePendingBundle();

    // Clears both handles and the counts.
    void Reset();

private:
    HandleBase mCurrent;
    HandleBase mPending;
    int32_t mSaveNesting = 0;
    int32_t mBeginSaves = 0;
    int32_t mEndSaves = 0;
};
