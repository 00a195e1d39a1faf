#pragma once

// Physics moves: simple ballistic movements of an agent's position (straight lines, gravity arcs,
// bounces on the ground plane y = 0 of the node's parent space). Each move is a Periodic that
// advances once per frame by the frame time times its scene's time scale (nothing while the scene is
// inactive): position = start + v t + a t^2 / 2. A move ends by time (at its duration) or at rest
// (a step of no more than 0.01); ending, it calls the done-moving callbacks with the agent's name
// and goes. One move per agent: starting one replaces the agent's current move unannounced.
//
// The moves are kept by this module (not as node data): an agent that goes ends its move silently.

#include <cstdint>

#include "core/math/Vector3.h"
#include "core/object/Periodic.h"
#include "core/object/WeakPtr.h"

class Agent;
class Callbacks;

namespace Physics
{
enum class EndCondition
{
    ByTime,
    AtRest,
};

struct MoveParams
{
    Vector3 mVelocity;
    Vector3 mAcceleration;
    bool mbMoveAgent = true;
    EndCondition mEnd = EndCondition::ByTime;
    float mDuration = 0.0f;
    bool mbBounce = false;
    float mRestitution = 0.5f;
    float mKeptValue = 0.0f; // kept with the move, no effect on it
};

// The acceleration of gravity, downward along y.
inline constexpr float kGravity = 9.8f;
// A step of no more than this ends a move that ends at rest.
inline constexpr float kRestDistance = 0.01f;
// A bounce whose next one is nearer than this (seconds) keeps its whole speed.
inline constexpr float kFullBounceTime = 0.1f;

class State : public Periodic
{
public:
    State(Agent* agent, const Vector3& start, const MoveParams& params);
    ~State() override;

    // One frame: the frame time scaled by the agent's scene; may delete this move.
    void Update() override;
    // Advances `dt` seconds and writes the agent's position when asked to; true when the move has
    // ended (the caller ends it).
    bool Advance(float dt);

    Agent* GetAgent() const { return mpAgent.Get(); }
    const Vector3& GetPosition() const { return mPosition; }
    const Vector3& GetVelocity() const { return mVelocity; }
    const MoveParams& GetParams() const { return mParams; }
    float GetElapsed() const { return mElapsed; }

private:
    // Position and velocity `t` seconds into the current piece (the flight since the last bounce).
    Vector3 PieceAt(float t) const;

    WeakPtr<Agent> mpAgent;
    MoveParams mParams;
    Vector3 mPieceStart;
    Vector3 mPieceVelocity;
    float mPieceTime = 0.0f;
    float mElapsed = 0.0f;
    Vector3 mPosition;
    Vector3 mVelocity;
};

// Every move under way, oldest first (a move is listed from its start to its end).
int32_t GetMovingAgentCount();
State* GetMove(Agent* agent);

// The done-moving callbacks, called with the agent's name (a String) when a move ends.
Callbacks& GetDoneMovingCallbacks();

// Starts a move from the agent's local position toward `target` arriving after `time` seconds (with
// gravity, an arc with the vertical speed to land there). A target within 1e-4 stops the current
// move unannounced and starts none, as do a time that is not positive and finite or a target that
// is not finite.
void MoveAgentToByTime(Agent* agent, const Vector3& target, float time, const MoveParams& how, bool gravity);
// As MoveAgentToByTime with time = distance / speed; a target at the agent's position changes nothing.
void MoveAgentToBySpeed(Agent* agent, const Vector3& target, float speed, const MoveParams& how, bool gravity);
// Starts a move from the agent's local position with the velocity and acceleration given (none when
// they or the duration are not finite).
void MoveAgent(Agent* agent, const MoveParams& params);
// Ends the agent's move, calling the done-moving callbacks first when asked.
void StopMovingAgent(Agent* agent, bool notify);
void StopAllMovingAgents(bool notify);
// The position of the agent's move; false (and the zero vector) without one.
bool GetMovingAgentPos(Agent* agent, Vector3* position);
} // namespace Physics
