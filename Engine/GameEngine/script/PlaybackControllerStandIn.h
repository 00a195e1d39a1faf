#pragma once

// STAND-IN, to be replaced by the animation subsystem's playback controllers (and its scenes) once
// they are built. Script threads wait on controllers, so the script layer needs a controller now;
// this is the least one it relies on: a counted object with a name, the scene it plays in, and the
// ring of callbacks fired when it ends. Nothing here plays anything.
//
// Controllers are never deleted when their count reaches 0, only by the next controller update
// (FlushDeleted here), so an end callback that lets go of the controller leaves the ring it is
// being called from intact. Main thread only, apart from the count.

#include "core/object/Callbacks.h"
#include "core/object/ListNode.h"
#include "core/text/String.h"
#include "core/text/Symbol.h"
#include "meta/MetaFwd.h"

#include <atomic>
#include <cstdint>

// Scenes sit above the script layer: a controller only points at its scene, and what a wait asks
// of it goes through the script host's scene slots (ScriptHostHooks).
class Scene;

class PlaybackController : public ListNode<PlaybackController>
{
public:
    // The new controller joins the list of all controllers, unheld.
    explicit PlaybackController(Symbol name, Scene* scene = nullptr);
    ~PlaybackController();
    PlaybackController(const PlaybackController&) = delete;
    PlaybackController& operator=(const PlaybackController&) = delete;

    // The scene the controller plays in; null when it has none.
    Scene* GetScene() const { return mpScene; }
    // Delegates taking the controller, called when it ends.
    Callbacks& GetEndCallbacks() { return mEndCallbacks; }
    void FireEndCallbacks();
    int32_t GetRefCount() const { return mRefCount.load(); }

    // The controller update with no time passing: deletes every controller that nothing holds.
    static void FlushDeleted();
    static int CountControllers();

    Symbol mName;
    Scene* mpScene = nullptr;

private:
    friend void PtrModifyRefCount(PlaybackController* controller, int delta);

    std::atomic<int32_t> mRefCount{0};
    Callbacks mEndCallbacks;
};

// Counted: holders change the count; the controller outlives a count of 0 until FlushDeleted.
void PtrModifyRefCount(PlaybackController* controller, int delta);

constexpr const char* MetaTypeNameOf(MetaTypeTag<PlaybackController>)
{
    return "PlaybackController";
}
