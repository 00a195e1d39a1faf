#pragma once

// DialogInstance: one running legacy dialog or solo item, made by the dialog manager and known to
// scripts only by its id. It keeps its resource loaded for its whole life (one lock count), the
// delegate the manager gives it for new choices, the end callbacks (waiting script threads resume
// there) and the spoken flag of the last item that started. It ends by Stop, which calls the end
// callbacks and marks it stopped; the manager deletes stopped instances at its next update.
//
// An instance plays either dialogs or one solo item, never both. So far it finds what it is asked
// to play and stops when it is missing; the branch and item instances that play the elements come
// with their own classes.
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

class DialogItem;
class DialogResource;
class FunctionBase;
class PlaybackController;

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
    // Releases the background chores once each, deletes the new-choices delegate and the end
    // callbacks without calling them.
    ~DialogInstance();
    DialogInstance(const DialogInstance&) = delete;
    DialogInstance& operator=(const DialogInstance&) = delete;

    // Enters the dialog of the name (ignoring case); a missing dialog is reported under "Dialog
    // System" and stops the instance, as does an unloadable resource. Nothing while a solo item
    // plays.
    void EnterDialog(const String& dialogName, const String& branchName);
    // Finds the visible solo item of the name and plays it; stops the instance when the resource
    // cannot be loaded or no such item passes its visibility test. Nothing while dialogs play.
    void StartSoloItem(const String& itemName);
    // Once a frame, stopped instances too. Nothing advances yet: the branch and item instances
    // that play the elements are still to come.
    void Update();
    // Calls the end callbacks with the instance's id (every time it runs) and marks the instance
    // stopped; the current dialog's name is emptied.
    void Stop();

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
    // The solo item being played, null for none.
    DialogItem* GetSoloItem() const { return mpSoloItem; }
    bool HasSoloItem() const { return mpSoloItem != nullptr; }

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
    bool mbItemSpoken = true;
    bool mbStopped = false;
    HandleLock<DialogResource> mhResource;
    FunctionBase* mpNewChoicesCallback = nullptr;
    Callbacks mEndCallbacks;
    String mCurDialogName;
    DialogItem* mpSoloItem = nullptr;
    InstanceID mInstanceID;
    Map<Symbol, BGChoreState> mBGChores;
};

constexpr const char* MetaTypeNameOf(MetaTypeTag<DialogInstance::InstanceID>)
{
    return "DialogInstance::InstanceID";
}
template <>
MetaClassDescription* GetMetaClassDescription<DialogInstance::InstanceID>();
