#pragma once

// PathMover: walks an agent along a path planned on its walk boxes. PathTo stops what the mover
// was doing, plans a WalkPath from the agent's position to the destination (the walk boxes of the
// agent's "Walk Animator - Walk Boxes" key when it holds loadable ones, else its scene's; the walk
// radius and "Enable Pathing" of its path-to module; its "Max Path Length") and, for a path of
// positive length, starts a looping controller named "<agent> - Path mover controller" that lives
// as long as the walk: scripts wait on it. Each frame update (UpdateAll) advances every walking
// mover by the walk speed ("Walk Animator - WalkSpeed", scaled by the speed scale), places the
// agent at that point of the path and turns it along the path about its up axis; at the end the
// controller ends (its waiters resume) and the path stays for questions about it until the next
// PathTo or Stop.
//
// A path mover is the object data of its agent's node (type PathMover, empty name), made by
// whoever needs it first. Main thread only.

#include <memory>

#include "core/math/Vector3.h"
#include "core/object/Ptr.h"
#include "meta/MetaFwd.h"
#include "playback/PlaybackController.h"
#include "resources/Handle.h"

class Agent;
class WalkBoxes;
class WalkPath;

class PathMover
{
public:
    // Metres a second without the walk-speed key.
    static constexpr float kDefaultWalkSpeed = 1.0f;

    PathMover();
    // Ends its controller (waiting scripts resume) and leaves the frame updates.
    ~PathMover();
    PathMover(const PathMover&) = delete;
    PathMover& operator=(const PathMover&) = delete;

    // Nothing when the agent is already its own; another agent stops the current walk first.
    void SetAgent(Agent* pAgent);
    Agent* GetAgent() const { return mpAgent; }

    // Plans and starts a walk to the destination; the walk's controller, or null when there is no
    // agent, no walk boxes, pathing is off or no path of positive length exists.
    PlaybackController* PathTo(const Vector3& destination);
    // Drops the path and ends the controller.
    void Stop();
    // True while the controller plays.
    bool IsPathing() const;
    // Advances the walk by `seconds`; false when there is no walk.
    bool Update(float seconds);

    WalkPath* GetWalkPath() const { return mpPath.get(); }
    PlaybackController* GetController() const { return mpController.Get(); }
    // The path's length less the distance walked; 0 without a path.
    float GetDistanceRemaining() const;
    float GetDistanceTravelled() const { return mDistance; }
    // Metres a second the walk advances: "Walk Animator - WalkSpeed" (or the default) times the
    // speed scale; 0 when that is not a positive number.
    float WalkSpeed() const;

    // Every walking mover, by the frame delta.
    static void UpdateAll(float seconds);

    Agent* mpAgent = nullptr;
    float mSpeedScale = 1.0f;

private:
    void EndController();
    void PlaceAgent();

    std::unique_ptr<WalkPath> mpPath;
    Ptr<PlaybackController> mpController;
    float mDistance = 0.0f;
};

// The walk boxes an agent walks on: those of its "Walk Animator - Walk Boxes" key (the agent's
// property set and its parents) when they are present or load at once, else its scene's handle
// (loadable or not); an empty handle without either.
Handle<WalkBoxes> GetAgentWalkBoxesHandle(Agent* pAgent);
// The agent's path mover, made on its node and given the agent when it has none; null without an
// agent or node.
PathMover* GetOrCreateAgentPathMover(Agent* pAgent);

void RegisterPathMoverType();

constexpr const char* MetaTypeNameOf(MetaTypeTag<PathMover>)
{
    return "PathMover";
}
template <>
MetaClassDescription* GetMetaClassDescription<PathMover>();
