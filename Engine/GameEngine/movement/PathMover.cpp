// Planning a walk, following it frame by frame and ending it.

#include "movement/PathMover.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#include "chore/WalkPath.h"
#include "core/math/Transform.h"
#include "meta/MetaDescriptionTables.h"
#include "movement/PathTo.h"
#include "movement/WalkBoxPathSearch.h"
#include "properties/EnginePropertyKeys.h"
#include "properties/PropertySet.h"
#include "scene/Scene.h"
#include "scene/WalkBoxes.h"
#include "scene/agent/Agent.h"
#include "scene/agent/Node.h"

namespace
{
// Every path mover, in creation order. A mover that goes while the frame update walks the list
// leaves a null, swept once the walk is over.
struct PathMoverList
{
    std::vector<PathMover*> mMovers;
    int mWalkDepth = 0;
};

PathMoverList& GetPathMoverList()
{
    static PathMoverList sList;
    return sList;
}

void DescribePathMover(MetaClassDescription* d)
{
    static MetaMemberDescription sMembers[2];
    BeginDescription<PathMover>(d, "PathMover");
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    AddMemberRows(d, sMembers,
                  {
                      {"mpAgent", offsetof(PathMover, mpAgent), &GetMetaClassDescription<Ptr<PtrBase>>},
                      {"mSpeedScale", offsetof(PathMover, mSpeedScale), &GetMetaClassDescription<float>},
                  });
#pragma GCC diagnostic pop
}

const char kPathMoverControllerSuffix[] = " - Path mover controller";
} // namespace

META_DESCRIPTION_GETTER(PathMover, &DescribePathMover)

void RegisterPathMoverType()
{
    GetMetaClassDescription<PathMover>();
}

PathMover::PathMover()
{
    GetPathMoverList().mMovers.push_back(this);
}

PathMover::~PathMover()
{
    EndController();
    PathMoverList& list = GetPathMoverList();
    auto found = std::find(list.mMovers.begin(), list.mMovers.end(), this);
    if (found == list.mMovers.end())
        return;
    if (list.mWalkDepth > 0)
        *found = nullptr;
    else
        list.mMovers.erase(found);
}

void PathMover::SetAgent(Agent* pAgent)
{
    if (pAgent == mpAgent)
        return;
    Stop();
    mpAgent = pAgent;
}

void PathMover::EndController()
{
    Ptr<PlaybackController> controller = mpController;
    mpController = Ptr<PlaybackController>();
    // Its end callbacks resume the scripts waiting on the walk.
    if (controller)
        controller->Kill();
}

void PathMover::Stop()
{
    mpPath.reset();
    mDistance = 0.0f;
    EndController();
}

bool PathMover::IsPathing() const
{
    return mpController && mpController->IsPlaying();
}

float PathMover::GetDistanceRemaining() const
{
    return mpPath ? std::max(mpPath->GetLength() - mDistance, 0.0f) : 0.0f;
}

float PathMover::WalkSpeed() const
{
    PropertySet* props = mpAgent != nullptr ? mpAgent->GetAgentProps() : nullptr;
    const float* speed = props != nullptr ? props->GetKeyValue<float>(PropertyKeys::WalkAnimatorWalkSpeed) : nullptr;
    const float value = (speed != nullptr ? *speed : kDefaultWalkSpeed) * mSpeedScale;
    return std::isfinite(value) && value > 0.0f ? value : 0.0f;
}

PlaybackController* PathMover::PathTo(const Vector3& destination)
{
    Stop();
    Node* node = mpAgent != nullptr ? mpAgent->GetNode() : nullptr;
    if (node == nullptr)
        return nullptr;
    const ::PathTo* module = GetAgentPathTo(mpAgent);
    if (module != nullptr && !module->IsPathingEnabled())
        return nullptr;
    Handle<WalkBoxes> hBoxes = GetAgentWalkBoxesHandle(mpAgent);
    WalkBoxes* boxes = hBoxes.GetObject();
    if (boxes == nullptr)
        return nullptr;

    WalkBoxPathRequest request;
    request.mStart = node->GetGlobalPosition();
    request.mGoal = destination;
    request.mWalkRadius = module != nullptr ? module->GetWalkRadius() : 0.0f;
    request.mMaxLength = AgentMaxPathLength(mpAgent);
    std::unique_ptr<WalkPath> path(new (std::nothrow) WalkPath());
    if (!path || FindWalkBoxPath(*boxes, request, path.get()) == WalkBoxPathResult::NoPath ||
        !(path->GetLength() > 0.0f))
        return nullptr;
    path->mhWalkBoxes = hBoxes;

    PlaybackController* controller = PlaybackController::New();
    if (controller == nullptr)
        return nullptr;
    mpController = Ptr<PlaybackController>(controller);
    controller->SetName(Symbol((mpAgent->GetName() + kPathMoverControllerSuffix).c_str()));
    controller->mFlags.Set(PlaybackController::eController_Looping);
    controller->SetLength(1.0f);
    if (Scene* scene = mpAgent->GetScene())
        controller->SetScene(scene);
    mpPath = std::move(path);
    controller->Play();
    return controller;
}

void PathMover::PlaceAgent()
{
    Node* node = mpAgent != nullptr ? mpAgent->GetNode() : nullptr;
    if (node == nullptr || !mpPath)
        return;
    const Vector3 position = mpPath->GetPosition(mDistance);
    Transform world = node->GetGlobalTransform();
    world.mTrans = position;
    node->SetWorldTransform(world);
    // Turned along the path about its up axis: the direction levelled in the ground plane.
    Vector3 direction = mpPath->GetDirection(mDistance);
    direction.y = 0.0f;
    if (Dot(direction, direction) > 1e-12f)
        node->LookAt(position + direction);
}

bool PathMover::Update(float seconds)
{
    if (!mpPath || !mpController)
        return false;
    if (!mpController->IsPlaying())
    {
        // Something else stopped the controller: the walk ends where it is.
        EndController();
        return false;
    }
    const float length = mpPath->GetLength();
    const float step = std::isfinite(seconds) && seconds > 0.0f ? WalkSpeed() * seconds : 0.0f;
    mDistance = std::min(mDistance + step, length);
    PlaceAgent();
    if (mDistance >= length)
        EndController();
    return true;
}

void PathMover::UpdateAll(float seconds)
{
    PathMoverList& list = GetPathMoverList();
    ++list.mWalkDepth;
    for (size_t i = 0; i < list.mMovers.size(); ++i)
        if (PathMover* mover = list.mMovers[i])
            mover->Update(seconds);
    if (--list.mWalkDepth == 0)
        list.mMovers.erase(std::remove(list.mMovers.begin(), list.mMovers.end(), nullptr), list.mMovers.end());
}

Handle<WalkBoxes> GetAgentWalkBoxesHandle(Agent* pAgent)
{
    PropertySet* props = pAgent != nullptr ? pAgent->GetAgentProps() : nullptr;
    const Handle<WalkBoxes>* own =
        props != nullptr ? props->GetKeyValue<Handle<WalkBoxes>>(PropertyKeys::WalkAnimatorWalkBoxes) : nullptr;
    if (own != nullptr && own->GetObject() != nullptr)
        return *own;
    Scene* scene = pAgent != nullptr ? pAgent->GetScene() : nullptr;
    return scene != nullptr ? scene->GetWalkBoxesHandle() : Handle<WalkBoxes>();
}

PathMover* GetOrCreateAgentPathMover(Agent* pAgent)
{
    Node* node = pAgent != nullptr ? pAgent->GetNode() : nullptr;
    PathMover* mover = node != nullptr ? node->GetOrCreateObjData<PathMover>(Symbol()) : nullptr;
    if (mover != nullptr)
        mover->SetAgent(pAgent);
    return mover;
}
