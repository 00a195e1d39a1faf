#pragma once

// Cursors: the game draws its own pointers. A cursor holds a position in back-buffer pixels (the
// window client position plus the render view's offset), a look read from a property set, its
// visibility and the roll-over state: moving onto an agent that carries a roll-over object changes
// the look or calls a script function. One cursor normally; with several enabled every raw mouse
// gets one. Main thread only.

#include "app/window/ScreenPositions.h"
#include "core/math/Color.h"
#include "core/object/WeakPtr.h"
#include "core/text/String.h"
#include "properties/PropertySet.h"
#include "render/QXTexture.h"
#include "resources/Handle.h"

#include <cstdint>

class Agent;

// What the cursors ask of roll-over objects, which live above them; an empty slot finds none.
struct CursorRolloverHooks
{
    // Whether the agent carries a roll-over object (attached under the empty name), and its cursor
    // property set.
    bool (*findRollover)(Agent* agent, Handle<PropertySet>& cursorProps) = nullptr;
};
CursorRolloverHooks& GetCursorRolloverHooks();

class Cursor
{
public:
    static constexpr float kDefaultSize = 24.0f;

    explicit Cursor(int32_t index) : mIndex(index) {}

    static void EnableMultiple(bool enable);
    static bool IsMultipleEnabled();

    // The client position (mPosition without the render view's offset).
    PixelPosition GetDevicePosition() const;
    // Nothing when the client position is unchanged; otherwise stores it and places the window's
    // pointer for this cursor there.
    void SetPosition(PixelPosition client);
    Vector2 GetScreenPosition() const;

    void SetVisible(bool visible) { mbVisible = visible; }
    bool IsVisible() const { return mbVisible; }
    void SetEnabled(bool enabled) { mbEnabled = enabled; }
    bool IsEnabled() const { return mbEnabled; }

    void Set(const Handle<PropertySet>& props);
    void ApplyPrefs();
    void ClearHandles();

    void SetRolledOnCallback(const String& name) { mRolledOnCallback = name; }
    void SetRolledOffCallback(const String& name) { mRolledOffCallback = name; }
    void RollOn(Agent* agent);
    void RollOff();
    // The check of one frame: the agent under the cursor rolls on, none rolls off.
    void CheckRollover();
    Agent* GetRolloverAgent() const;
    void ResetRolloverStatus() { mRolloverAgent = nullptr; }

    int32_t mIndex = 0;
    PixelPosition mPosition;
    bool mbVisible = false;
    bool mbEnabled = true;
    Handle<PropertySet> mhDefaultProps;
    Handle<PropertySet> mhProps;
    Handle<QXTexture> mhTexture;
    WeakPtr<Agent> mRolloverAgent;
    String mRolledOnCallback;
    String mRolledOffCallback;
    float mSize = kDefaultSize;
    Color mColor{1.0f, 1.0f, 1.0f, 1.0f};
    float mOffsetX = 1.0f;
    float mOffsetY = 1.0f;
};

// The first cursor when there is none, and the frame's cursor source (render/frame/DebugDraw.h:
// the roll-over check of each visible cursor runs as the frame draws it).
void InitCursors();
// Every cursor destroyed; the frame's cursor source emptied.
void ShutdownCursors();
Cursor* CreateCursors();
int32_t GetCursorCount();
// Null for an index out of range.
Cursor* GetCursor(int32_t index);
Cursor* GetFirstCursor();
// The cursor's client position, (0, 0) without it.
PixelPosition GetCursorPosition(int32_t index);
// The client position normalised, (0, 0) without the cursor or a window.
Vector2 GetNormalizedCursorPosition(int32_t index);
// From the window's pointers, for every enabled cursor.
void UpdateCursorPositions();
// Every visible cursor's roll-over check.
void CheckCursorRollovers();
void ResetRolloverStatus();
void ClearRolloverCallbacks();
