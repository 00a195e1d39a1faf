#pragma once

// DialogInstance: one running legacy dialog or solo item, made by the dialog manager and known to
// scripts only by its id. It keeps its resource loaded for its whole life (one lock count), the
// delegate the manager gives it for new choices, the end callbacks (waiting script threads resume
// there) and the spoken flag of the last item that started. It ends by Stop, which calls the end
// callbacks and marks it stopped; the manager deletes stopped instances at its next update.
//
// An instance plays either dialogs or one solo item, never both. It keeps one DialogDialogInstance
// per dialog it has entered (keyed by the name as given; only the current one is updated) or one
// DialogItemInstance for a solo item, and ends when the current dialog finishes or the solo item
// exits.
//
// InstanceID is the small record through which other systems carry an instance's id: a line's
// controller carries one under the name "dialog_instance" (subtitles and timed text read it).
//
// Main thread only.

#include <cstdint>

#include "containers/DArray.h"
#include "containers/Map.h"
#include "core/object/Callbacks.h"
#include "core/object/Ptr.h"
#include "core/text/String.h"
#include "core/text/Symbol.h"
#include "meta/MetaFwd.h"
#include "resources/HandleLock.h"

class DialogBranchInstance;
class DialogDialogInstance;
class DialogItemInstance;
class DialogResource;
class FunctionBase;
class PlaybackController;
class QXTexture;

class DialogInstance
{
public:
    struct InstanceID
    {
        int32_t mID = -1;
    };

    // One background chore: the priorities of its requesters in push order (the top is the
    // controller's priority) and the controller that plays it.
    struct BGChoreState
    {
        DArray<int> mPriorityStack;
        Ptr<PlaybackController> mChorePBC;
    };

    // Takes one lock count on the resource and owns the new-choices delegate (may be null).
    DialogInstance(const Handle<DialogResource>& resource, FunctionBase* newChoicesCallback);
    // Stops the style idles started while it was the active dialog, releases the background chores
    // once each, deletes the dialog and item instances, the new-choices delegate and the end
    // callbacks without calling them.
    ~DialogInstance();
    DialogInstance(const DialogInstance&) = delete;
    DialogInstance& operator=(const DialogInstance&) = delete;

    // Enters the dialog of the name (ignoring case): its earlier instance when it was entered
    // before (the branch name is then ignored), else a new one starting in the branch. A missing
    // dialog is reported under "Dialog System" and stops the instance, as does an unloadable
    // resource. Nothing while a solo item plays.
    void EnterDialog(const String& dialogName, const String& branchName);
    // Finds the visible solo item of the name and plays it; stops the instance when the resource
    // cannot be loaded or no such item passes its visibility test. Nothing while dialogs play.
    void StartSoloItem(const String& itemName);
    // Once a frame, stopped instances too: updates the current dialog (ending everything once it
    // finished) or the solo item (stopping once it exited).
    void Update();
    // Calls the end callbacks with the instance's id (every time it runs) and marks the instance
    // stopped; the current dialog's name is emptied.
    void Stop();

    // Where the dialog of the name starts the next time it is entered: its branch stack becomes
    // that one branch. The current dialog is left alone; a missing dialog or branch is reported.
    void SetActiveBranch(const String& dialogName, const String& branchName);
    DialogDialogInstance* GetCurrentDialogInstance() const;
    // The first entered dialog (in key order) whose dialog has the name, ignoring case.
    DialogDialogInstance* FindDialogInstance(const String& dialogName) const;
    // A new instance of the dialog stored under the name as given; null (reported) when the
    // resource has no such dialog.
    DialogDialogInstance* CreateDialogInstance(const String& dialogName, const String& branchName);
    // Deletes every dialog instance.
    void EndDialogs();
    DialogItemInstance* GetSoloItemInstance() const { return mpSoloItemInstance; }
    // The solo item, else the item playing in the current dialog's top branch; null for none.
    DialogItemInstance* GetCurrentItemInstance() const;
    // That item is done (its exchange ended).
    void SetCurrentItemDone();

    // The choices offered by the current dialog's top branch; an index is 0-based and checked by
    // the caller against GetNumChoices. Without a branch: 0, empty values, no effect.
    int32_t GetNumChoices() const;
    String GetChoiceDisplayText(int32_t index) const;
    String GetChoiceFirstLine(int32_t index) const;
    String GetChoiceName(int32_t index) const;
    Handle<QXTexture> GetChoiceTexture(int32_t index) const;
    Symbol GetChoiceUserData(int32_t index) const;
    void SelectChoice(int32_t index);

    bool IsStopped() const { return mbStopped; }
    bool IsSpoken() const { return mbItemSpoken; }
    void SetSpoken(bool spoken) { mbItemSpoken = spoken; }
    Callbacks& GetEndCallbacks() { return mEndCallbacks; }
    // Calls the new-choices delegate with the instance's id.
    void FireNewChoices();

    void SetInstanceID(int32_t id) { mInstanceID.mID = id; }
    int32_t GetInstanceID() const { return mInstanceID.mID; }
    const Handle<DialogResource>& GetResourceHandle() const { return mhResource; }
    // The resource, loaded on demand; null when it cannot be loaded.
    DialogResource* GetResource() const;
    const String& GetCurrentDialogName() const { return mCurDialogName; }
    bool HasSoloItem() const { return mpSoloItemInstance != nullptr; }
    const Map<String, DialogDialogInstance*>& GetDialogInstances() const { return mDialogInstances; }

    // Background chores by chore name. Playing one already held only pushes the priority (the
    // controller takes it); the first request loads the chore and plays it, fading in when the
    // chore asks to, looping when it asks to. Releasing pops the top priority; the last release
    // fades the chore out (or kills it) and forgets it.
    bool HasBackgroundChore(Symbol name) const;
    const BGChoreState* FindBackgroundChore(Symbol name) const;
    void PlayBackgroundChore(Symbol name, int32_t priority);
    void ReleaseBackgroundChore(Symbol name);
    // Names each chore on the console and releases it once: a chore pushed more than once keeps
    // playing at its next lower priority until the instance goes.
    void ReleaseAllBackgroundChores();

private:
    DialogBranchInstance* CurrentBranch() const;
    static void ReportMissingDialog(const String& dialogName);

    bool mbItemSpoken = true;
    bool mbStopped = false;
    HandleLock<DialogResource> mhResource;
    FunctionBase* mpNewChoicesCallback = nullptr;
    Callbacks mEndCallbacks;
    Map<String, DialogDialogInstance*> mDialogInstances;
    String mCurDialogName;
    DialogItemInstance* mpSoloItemInstance = nullptr;
    InstanceID mInstanceID;
    Map<Symbol, BGChoreState> mBGChores;
};

constexpr const char* MetaTypeNameOf(MetaTypeTag<DialogInstance::InstanceID>)
{
    return "DialogInstance::InstanceID";
}
template <>
MetaClassDescription* GetMetaClassDescription<DialogInstance::InstanceID>();
constexpr const char* MetaTypeNameOf(MetaTypeTag<DialogInstance::BGChoreState>)
{
    return "DialogInstance::BGChoreState";
}
template <>
MetaClassDescription* GetMetaClassDescription<DialogInstance::BGChoreState>();
constexpr const char* MetaTypeNameOf(MetaTypeTag<DialogInstance>)
{
    return "DialogInstance";
}
