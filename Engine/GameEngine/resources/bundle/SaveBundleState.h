#pragma once
// The save/load manager's state as far as bundles use it: the current save bundle (whose stored
// entries a save into another bundle carries over), the pending one (which becomes current once its
// bytes are on disk), and the nesting of saves in progress, which a bundle's write keeps open until
// it has finished. The save layer owns the manager; what the outermost begin and end of a save do
// above resources (the indicator, the platform's notifications, the script callback) it installs as
// hooks here. Main thread only.
#include "resources/HandleBase.h"

#include <cstdint>

class ResourceBundle;

// Filled by the save layer while its manager exists; an empty slot does nothing.
struct SaveNestingHooks
{
    // BeginSave, when the nesting became exactly 1.
    void (*firstBegin)() = nullptr;
    // EndSave, when the nesting became exactly 0.
    void (*lastEnd)() = nullptr;
};

class SaveBundleState
{
public:
    static SaveBundleState& Get();

    // Nesting of saves in progress: BeginSave raises it, EndSave lowers it. It is not clamped: an
    // end without a begin makes it negative (and logs), and the transitions then come later.
    void BeginSave();
    void EndSave();
    int32_t GetSaveNesting() const { return mSaveNesting; }
    void SetSaveNesting(int32_t nesting) { mSaveNesting = nesting; }
    int32_t GetBeginSaveCount() const { return mBeginSaves; }
    int32_t GetEndSaveCount() const { return mEndSaves; }
    void SetHooks(const SaveNestingHooks& hooks) { mHooks = hooks; }

    // The current bundle, loaded on demand; null when there is none or it cannot be loaded.
    ResourceBundle* GetCurrentBundle();
    // Each handle holds one lock on its bundle while it is set.
    void SetCurrentBundle(const HandleBase& bundle);
    void SetPendingBundle(const HandleBase& bundle);
    const HandleBase& GetCurrentBundleHandle() const { return mCurrent; }
    const HandleBase& GetPendingBundleHandle() const { return mPending; }
    // When the pending handle holds a bundle, it becomes current with its lock (the old current
    // bundle's lock is released), and the pending handle is cleared.
    void PromotePendingBundle();

    // Clears both handles and the counts; the hooks stay with the manager that set them.
    void Reset();

private:
    HandleBase mCurrent;
    HandleBase mPending;
    SaveNestingHooks mHooks;
    int32_t mSaveNesting = 0;
    int32_t mBeginSaves = 0;
    int32_t mEndSaves = 0;
};
