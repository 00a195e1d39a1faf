#pragma once

// The selectable agent module: a pickable box in the agent's local space ("Extents Min" and
// "Extents Max"), a place in the one process-wide list of selectables, and a per-frame cache of the
// box's outline on the screen of its scene's camera.
//
// List order: game-selectable entries first, led by those whose agent's name begins with "blocker"
// (case-sensitive) in link order, then the other game-selectable entries, newest first; entries
// that are not game-selectable follow in link order. A query limited to game selectables stops at
// the first entry that is not one.
//
// The hull is computed at most once per frame number: later queries in that frame reuse it even
// when the agent has moved. A box the camera does not see leaves the hull empty and is tested again
// at the next query. Without an agent, node, scene or camera the hull is empty.
//
// A copy takes the box and settings but not the identity: it has no weak slot, is in no list and
// has no key callbacks.
//
// Main thread only.

#include <cstdint>

#include "core/geometry/BoundingBox.h"
#include "core/object/ListNode.h"
#include "core/object/WeakPtr.h"
#include "meta/MetaFwd.h"
#include "scene/select/SelectablePickCache.h"

class Agent;
class Camera;
class PropertySet;

// One vertex of the screen outline: logical screen x and y (0 to 1 from the top left) and the
// camera-space depth.
struct ScreenHullPoint
{
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};

class Selectable : public WeakPointerID, public ListNode<Selectable, 0>
{
public:
    static constexpr int32_t kMaxHullPoints = 12;
    // A box thinner than this on an axis when the agent is set up is widened to it.
    static constexpr float kMinExtent = 0.001f;

    // Linked as a game selectable (the agent is not known yet).
    Selectable();
    Selectable(const Selectable& other);
    Selectable& operator=(const Selectable&) = delete;
    virtual ~Selectable();

    static LinkedList<Selectable, 0>& List();

    // Holds the agent, binds the extents and "Game Selectable" keys, fires them once and widens a
    // degenerate box.
    void AttachToAgent(Agent* pAgent);
    Agent* GetAgent() const { return mpAgent.Get(); }

    // Links into the list at the place the game-selectable flag gives.
    void InsertIntoList();
    // Relinks only when the value changes.
    void OnGameSelectableChanged(bool bGameSelectable);
    void SetExtentsMin(const Vector3& value) { mBoundingBox.mMin = value; }
    void SetExtentsMax(const Vector3& value) { mBoundingBox.mMax = value; }

    // Whether the agent's name makes this entry lead the list.
    bool IsBlocker() const;

    // The hull of this frame (see above); the count includes the closing repeat of the first vertex.
    void UpdateScreenHull();
    // Copies the refreshed hull into `out` (room for kMaxHullPoints) and reports its depth range;
    // answers the count.
    int32_t GetScreenHull(ScreenHullPoint* out, float& minDepth, float& maxDepth);
    bool IsOnScreen();

    // Whether the line from the scene camera through the pixel (the render view's origin taken
    // off) or the logical position meets the box; boxes are only geometry here (hidden flags, input
    // and priorities are not consulted). The camera inside the box: false for a pixel, true for a
    // logical position. False without a camera.
    bool IsAtScreenPos(int32_t x, int32_t y);
    bool IsAtLogicalScreenPos(float x, float y);
    // Whether the agent is hidden, or another shown, input-taking game selectable of its scene
    // covers its whole screen outline and is entered first on the line from the camera through its
    // box centre. False without a camera.
    bool IsOccluded();

    // The camera of the agent's scene, or null.
    Camera* GetSceneCamera() const;

    BoundingBox mBoundingBox;
    WeakPtr<Agent> mpAgent;
    int32_t mSelectionOrder = 0;
    bool mbGameSelectable = true;
    int32_t mHullFrame = 0;
    ScreenHullPoint mScreenHull[kMaxHullPoints];
    int32_t mHullCount = 0;
    bool mbOnScreen = false;
    // Tells the screen pick's flat copy of the list when the agent's node moves.
    SelectableNodeWatch mNodeWatch;
};

// Builds the closed convex outline of points sorted by x, then y (z rides along); vertices on an
// edge are dropped. `out` needs room for count + 1 entries; answers the number written, the closing
// repeat of the first vertex included.
int32_t ConvexHull2D(const ScreenHullPoint* sorted, int32_t count, ScreenHullPoint* out);

// Writes every selectable key with its default: the content of the selectable module's set.
void WriteSelectableModuleDefaults(PropertySet& props);
// The module's set-up step: a selectable for an agent whose properties inherit the module.
void SetupSelectableModule(Agent* pAgent);
// The start-up row of the selectable module: installs and removes its set-up step.
bool InstallSelectableModule();
void RemoveSelectableModule();

constexpr const char* MetaTypeNameOf(MetaTypeTag<Selectable>)
{
    return "Selectable";
}
template <>
MetaClassDescription* GetMetaClassDescription<Selectable>();
