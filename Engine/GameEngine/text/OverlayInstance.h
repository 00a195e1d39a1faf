#pragma once

// The run-time form of one overlay resource: its objects (the background, then sprites, then texts),
// its display timers and visibility, and the binding of its objects to the overlay's chore. Made,
// activated, deactivated and destroyed on the main thread; timed and drawn on the render thread
// while its entry is on the render side (text/OverlayManager.h).
//
// The chore does not play through controllers: each object samples the overlay keys of its agent
// at the instance's own time, looped over the chore's length.

#include <cstdint>

#include "core/text/Symbol.h"
#include "render/QXOverlayData.h"
#include "resources/HandleLock.h"
#include "text/OverlayObjects.h"

class Animation;
class Chore;

class OverlayInstance
{
public:
    // Null when the handle does not resolve to an overlay. Objects whose sprite sheet or font does
    // not resolve are left out; a background texture that does not resolve means no background.
    static OverlayInstance* Create(const Handle<QXOverlayData>& overlay);
    static void Destroy(OverlayInstance* pInstance);

    // Locks the chore, finds each object's agent values and binds the objects; nothing when active.
    void Activate();
    // Lets go of the values, the objects' resources and the chore; nothing when not active.
    void Deactivate();

    // The remaining display time becomes at least `seconds` (after the minimum display rule).
    void Bump(float seconds);
    void SetVisible(bool visible);
    bool IsVisible() const { return mbVisible; }
    void Reset();
    bool IsAlive() const { return mRemaining > 0.0f || mbVisible; }
    bool HasBackground() const { return mbHasBackground; }

    // One pass: counts the remaining time down by dt, advances the time and draws the visible
    // objects with the object alpha (the background with its own).
    void Draw(OverlayDrawSink& sink, float dt, float objectAlpha, float backgroundAlpha);

    // The value of an overlay key (index 0..7) in the animation, or null.
    static AnimationValueInterfaceBase* FindOverlayValue(const Animation& animation, int32_t index);

    Symbol mName;
    HandleLock<QXOverlayData> mhData;
    Handle<QXTexture> mhBackground;
    Handle<Chore> mhChore;
    HandleLock<Chore> mChoreLock; // held while active
    float mMinDisplayTime = 0.0f;
    float mFadeTime = 0.5f;
    float mChoreLength = 0.0f;
    float mRemaining = 0.0f;
    float mTime = 0.0f;
    bool mbHasBackground = false;
    bool mbVisible = false;
    bool mbActivated = false;
    bool mbHasValues = false; // an object has a chore value (set at activation)
    int32_t mObjectCount = 0;
    QXOverlayObject* mpFirst = nullptr;
    QXOverlayObject* mpLast = nullptr;

private:
    OverlayInstance() = default;
    void Append(QXOverlayObject* pObject);
    void ApplyMinimumDisplay();
};
