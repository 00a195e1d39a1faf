#include "movement/PhysicsMove.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "core/object/Callbacks.h"
#include "core/text/String.h"
#include "core/thread/FrameTimer.h"
#include "meta/MetaClassDescription.h"
#include "scene/Scene.h"
#include "scene/agent/Agent.h"
#include "scene/agent/Node.h"

namespace Physics
{
namespace
{
std::vector<State*>& MovingStates()
{
    static std::vector<State*> sStates;
    return sStates;
}

// Bounces handled within one step at most; a step past them ends on the ground.
constexpr int kMaxBouncesPerStep = 16;

void CallDoneMoving(Agent* agent)
{
    if (!agent)
        return;
    String name = agent->GetName();
    GetDoneMovingCallbacks().Call(&name, GetMetaClassDescription<String>());
}

Vector3 AgentLocalPosition(Agent* agent)
{
    Node* node = agent->GetNode();
    return node ? node->mLocalXform.mTrans : Vector3();
}

// Ends a move: the callbacks first (they may start another move of the agent), then the move goes.
void EndMove(State* state, bool notify)
{
    Agent* agent = state->GetAgent();
    auto& states = MovingStates();
    states.erase(std::remove(states.begin(), states.end(), state), states.end());
    delete state;
    if (notify)
        CallDoneMoving(agent);
}
} // namespace

State::State(Agent* agent, const Vector3& start, const MoveParams& params)
    : mpAgent(agent), mParams(params), mPieceStart(start), mPieceVelocity(params.mVelocity), mPosition(start),
      mVelocity(params.mVelocity)
{
}

State::~State() = default;

Vector3 State::PieceAt(float t) const
{
    return mPieceStart + mPieceVelocity * t + mParams.mAcceleration * (0.5f * t * t);
}

bool State::Advance(float dt)
{
    if (!(dt > 0.0f))
        return false;
    bool ended = false;
    if (mParams.mEnd == EndCondition::ByTime && mElapsed + dt >= mParams.mDuration)
    {
        dt = std::max(0.0f, mParams.mDuration - mElapsed);
        ended = true;
    }
    const Vector3 before = mPosition;
    float left = dt;
    for (int bounce = 0; bounce <= kMaxBouncesPerStep; ++bounce)
    {
        const float end = mPieceTime + left;
        Vector3 next = PieceAt(end);
        const float ay = mParams.mAcceleration.y;
        if (!mParams.mbBounce || next.y >= 0.0f || bounce == kMaxBouncesPerStep)
        {
            mPieceTime = end;
            mPosition = next;
            mVelocity = mPieceVelocity + mParams.mAcceleration * mPieceTime;
            break;
        }
        // The time the piece reaches the ground: the root of y0 + vy t + ay t^2 / 2 = 0 after now.
        const float y0 = mPieceStart.y, vy = mPieceVelocity.y;
        // Falling under gravity the later root is the way down (a piece starting on the ground after
        // a bounce also has its start as a root).
        float hit = end;
        if (ay < 0.0f)
            hit = (vy + std::sqrt(std::max(0.0f, vy * vy - 2.0f * ay * y0))) / -ay;
        else if (vy != 0.0f)
            hit = -y0 / vy;
        hit = std::isfinite(hit) ? std::clamp(hit, mPieceTime, end) : end;
        Vector3 velocity = mPieceVelocity + mParams.mAcceleration * hit;
        Vector3 ground = PieceAt(hit);
        ground.y = 0.0f;
        float restitution = mParams.mRestitution;
        const float upward = -velocity.y * restitution;
        if (ay < 0.0f && 2.0f * upward / -ay < kFullBounceTime)
            restitution = 1.0f;
        velocity.y = -velocity.y * restitution;
        left = end - hit;
        mPieceStart = ground;
        mPieceVelocity = velocity;
        mPieceTime = 0.0f;
    }
    // Finite arguments far out of range (huge speeds, accelerations, restitutions or times) overflow:
    // the move ends where it stood rather than placing the agent at infinity.
    if (!IsFinite(mPosition) || !IsFinite(mVelocity))
    {
        mPosition = before;
        mVelocity = Vector3();
        ended = true;
    }
    mElapsed += dt;
    if (Agent* agent = mpAgent.Get(); agent && mParams.mbMoveAgent)
    {
        Node* node = agent->GetNode();
        if (node && !node->IsStatic())
        {
            node->mLocalXform.mTrans = mPosition;
            node->Invalidate();
        }
    }
    if (mParams.mEnd == EndCondition::AtRest && (mPosition - before).LengthSquared() <= kRestDistance * kRestDistance)
        ended = true;
    return ended;
}

void State::Update()
{
    Agent* agent = mpAgent.Get();
    if (!agent)
    {
        EndMove(this, false);
        return;
    }
    Scene* scene = agent->GetScene();
    if (scene && !scene->IsActive())
        return;
    const float scale = scene ? scene->GetTimeScale() : 1.0f;
    if (Advance(FrameTimer::GetFrameDelta() * scale))
        EndMove(this, true);
}

int32_t GetMovingAgentCount()
{
    return static_cast<int32_t>(MovingStates().size());
}

State* GetMove(Agent* agent)
{
    for (State* state : MovingStates())
        if (agent && state->GetAgent() == agent)
            return state;
    return nullptr;
}

Callbacks& GetDoneMovingCallbacks()
{
    static Callbacks sCallbacks;
    return sCallbacks;
}

void MoveAgent(Agent* agent, const MoveParams& params)
{
    if (!agent)
        return;
    StopMovingAgent(agent, false);
    // Non-finite values would give non-finite positions: no move.
    if (!IsFinite(params.mVelocity) || !IsFinite(params.mAcceleration) || std::isnan(params.mDuration))
        return;
    if (State* state = new (std::nothrow) State(agent, AgentLocalPosition(agent), params))
        MovingStates().push_back(state);
}

void MoveAgentToByTime(Agent* agent, const Vector3& target, float time, const MoveParams& how, bool gravity)
{
    if (!agent)
        return;
    StopMovingAgent(agent, false);
    const Vector3 start = AgentLocalPosition(agent);
    if ((target - start).LengthSquared() < 1e-8f || !(time > 0.0f) || !std::isfinite(time) || !IsFinite(target))
        return;
    MoveParams params = how;
    params.mDuration = time;
    params.mVelocity = (target - start) / time;
    params.mAcceleration = Vector3();
    if (gravity)
    {
        params.mAcceleration = Vector3(0.0f, -kGravity, 0.0f);
        params.mVelocity.y = (target.y - start.y) / time + 0.5f * kGravity * time;
    }
    if (!IsFinite(params.mVelocity))
        return;
    if (State* state = new (std::nothrow) State(agent, start, params))
        MovingStates().push_back(state);
}

void MoveAgentToBySpeed(Agent* agent, const Vector3& target, float speed, const MoveParams& how, bool gravity)
{
    if (!agent)
        return;
    const float distance = (target - AgentLocalPosition(agent)).Length();
    if (distance > 0.0f)
        MoveAgentToByTime(agent, target, distance / speed, how, gravity);
}

void StopMovingAgent(Agent* agent, bool notify)
{
    if (State* state = GetMove(agent))
        EndMove(state, notify);
}

void StopAllMovingAgents(bool notify)
{
    std::vector<State*> states;
    states.swap(MovingStates());
    for (State* state : states)
    {
        Agent* agent = state->GetAgent();
        delete state;
        if (notify)
            CallDoneMoving(agent);
    }
}

bool GetMovingAgentPos(Agent* agent, Vector3* position)
{
    const State* state = GetMove(agent);
    *position = state ? state->GetPosition() : Vector3();
    return state != nullptr;
}
} // namespace Physics
