// Picking among 1,000 selectables: PickSelectableAtScreenPos (the flat copy of the selectable list
// and its reach test, then for the few boxes in reach the scene filter, the line through the pixel
// into the box's local space and outcode clipping) beside a brute-force ray-slab loop over the same
// boxes placed in the world, with the same pixel ray. A second pair moves 10 of the agents before
// each pick (the slab loop moves its boxes alike), so the copy refreshes their entries. Times are
// per pick.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "BenchRandom.h"
#include "BenchScale.h"
#include "core/geometry/BoundingBox.h"
#include "scene/Scene.h"
#include "scene/SceneStartUp.h"
#include "scene/agent/Agent.h"
#include "scene/agent/Node.h"
#include "scene/camera/Camera.h"
#include "scene/select/Selectable.h"
#include "scene/select/SelectablePick.h"

namespace
{
struct PickWorld
{
    std::unique_ptr<Scene> scene;
    Camera* camera = nullptr;
    std::vector<BoundingBox> worldBoxes; // the same boxes, moved to their agents' places
    std::vector<Node*> nodes;
    std::vector<Vector3> places;
};

// A scene whose camera agent stands at the origin facing +Z, and agents with boxes scattered in
// front of it.
PickWorld& GetPickWorld()
{
    static PickWorld sWorld = [] {
        static const bool sStarted = StartUpToScene();
        (void)sStarted;
        PickWorld world;
        world.scene = std::make_unique<Scene>();
        world.scene->SetName("bench_pick.scene");
        world.scene->FindOrCreateCameraLayer("bench_pick.scene", 0);
        Scene::AgentInfo* cameraInfo = world.scene->AddAgentInfo("BenchCam", Handle<PropertySet>());
        Agent* cameraAgent = world.scene->CreateAgentFromInfo(cameraInfo, false);
        world.camera = new Camera();
        cameraAgent->GetNode()->AddObjData(Symbol(), world.camera);
        world.camera->BindToAgent(cameraAgent);
        world.camera->SetFOV(60.0f);
        world.camera->SetNearClip(0.01f);
        world.camera->SetFarClip(200.0f);
        world.scene->ActivateCamera(world.camera);

        BenchRandom random(0x2545F4914F6CDD1Dull);
        const size_t count = BenchSize(1000);
        for (size_t i = 0; i < count; ++i)
        {
            const std::string name = "pick_" + std::to_string(i);
            Scene::AgentInfo* info = world.scene->AddAgentInfo(name.c_str(), Handle<PropertySet>());
            Agent* agent = world.scene->CreateAgentFromInfo(info, false);
            const Vector3 at(random.Next(-40.0f, 40.0f), random.Next(-20.0f, 20.0f), random.Next(5.0f, 150.0f));
            agent->GetNode()->SetWorldPosition(at);
            Selectable* selectable = new Selectable();
            selectable->AttachToAgent(agent);
            const Vector3 half(random.Next(0.2f, 3.0f), random.Next(0.2f, 3.0f), random.Next(0.2f, 3.0f));
            selectable->mBoundingBox = BoundingBox(-half, half);
            agent->GetNode()->AddObjData(Symbol(), selectable);
            world.worldBoxes.emplace_back(at - half, at + half);
            world.nodes.push_back(agent->GetNode());
            world.places.push_back(at);
        }
        return world;
    }();
    return sWorld;
}

// The slab test: the entry fraction of the ray into the box, or false.
bool RaySlab(const Vector3& origin, const Vector3& direction, const BoundingBox& box, float& tEnter)
{
    const float o[3] = {origin.x, origin.y, origin.z};
    const float d[3] = {direction.x, direction.y, direction.z};
    const float lo[3] = {box.mMin.x, box.mMin.y, box.mMin.z};
    const float hi[3] = {box.mMax.x, box.mMax.y, box.mMax.z};
    float t0 = 0.0f, t1 = 1e30f;
    for (int axis = 0; axis < 3; ++axis)
    {
        const float inverse = 1.0f / d[axis];
        float a = (lo[axis] - o[axis]) * inverse;
        float b = (hi[axis] - o[axis]) * inverse;
        if (a > b)
            std::swap(a, b);
        t0 = std::max(t0, a);
        t1 = std::min(t1, b);
        if (t0 > t1)
            return false;
    }
    tEnter = t0;
    return true;
}

// The index of the box the pixel ray enters first, or the count of boxes.
size_t SlabPick(const PickWorld& world, const int32_t* pixel)
{
    const Vector3 origin = world.camera->GetAgent()->GetNode()->GetGlobalPosition();
    const Vector3 direction = world.camera->ScreenPosToWorldRay(pixel[0], pixel[1]);
    size_t best = world.worldBoxes.size();
    float bestT = 1e30f;
    for (size_t i = 0; i < world.worldBoxes.size(); ++i)
    {
        float t = 0.0f;
        if (RaySlab(origin, direction, world.worldBoxes[i], t) && t < bestT)
        {
            bestT = t;
            best = i;
        }
    }
    return best;
}

// Pixels across the middle band of the 1024 x 576 view.
constexpr int32_t kPickPixels[][2] = {{512, 288}, {300, 250}, {700, 320}, {450, 300}, {600, 260}, {520, 330}};

void BM_SelectablePick_Engine(benchmark::State& state)
{
    GetPickWorld();
    size_t next = 0;
    for (auto _ : state)
    {
        const int32_t* pixel = kPickPixels[next++ % std::size(kPickPixels)];
        benchmark::DoNotOptimize(PickSelectableAtScreenPos(pixel[0], pixel[1], true, nullptr));
    }
}
BENCHMARK(BM_SelectablePick_Engine);

void BM_SelectablePick_RaySlabLoop(benchmark::State& state)
{
    PickWorld& world = GetPickWorld();
    size_t next = 0;
    for (auto _ : state)
    {
        const int32_t* pixel = kPickPixels[next++ % std::size(kPickPixels)];
        benchmark::DoNotOptimize(SlabPick(world, pixel));
    }
}
BENCHMARK(BM_SelectablePick_RaySlabLoop);

// The agents moved before each pick, and the offset they take on odd picks.
constexpr size_t kMovedPerPick = 10;
const Vector3 kPickMove(0.5f, 0.25f, 1.0f);

// Where the i-th moved agent of a pick stands: every tenth agent of the world, from a start that
// advances with the pick.
size_t MovedPickAgent(const PickWorld& world, size_t pick, size_t i)
{
    return (pick + i * (world.places.size() / kMovedPerPick + 1)) % world.places.size();
}

void PutPickAgentsBack(PickWorld& world)
{
    for (size_t i = 0; i < world.nodes.size(); ++i)
        world.nodes[i]->SetWorldPosition(world.places[i]);
}

void BM_SelectablePickMoving_Engine(benchmark::State& state)
{
    PickWorld& world = GetPickWorld();
    size_t next = 0;
    for (auto _ : state)
    {
        const Vector3 offset = (next & 1) ? kPickMove : Vector3();
        for (size_t i = 0; i < kMovedPerPick; ++i)
        {
            const size_t moved = MovedPickAgent(world, next / 2, i);
            world.nodes[moved]->SetWorldPosition(world.places[moved] + offset);
        }
        const int32_t* pixel = kPickPixels[next++ % std::size(kPickPixels)];
        benchmark::DoNotOptimize(PickSelectableAtScreenPos(pixel[0], pixel[1], true, nullptr));
    }
    PutPickAgentsBack(world);
}
BENCHMARK(BM_SelectablePickMoving_Engine);

void BM_SelectablePickMoving_RaySlabLoop(benchmark::State& state)
{
    PickWorld& world = GetPickWorld();
    const std::vector<BoundingBox> placed = world.worldBoxes;
    size_t next = 0;
    for (auto _ : state)
    {
        const Vector3 offset = (next & 1) ? kPickMove : Vector3();
        for (size_t i = 0; i < kMovedPerPick; ++i)
        {
            const size_t moved = MovedPickAgent(world, next / 2, i);
            world.worldBoxes[moved] = BoundingBox(placed[moved].mMin + offset, placed[moved].mMax + offset);
        }
        const int32_t* pixel = kPickPixels[next++ % std::size(kPickPixels)];
        benchmark::DoNotOptimize(SlabPick(world, pixel));
    }
    world.worldBoxes = placed;
}
BENCHMARK(BM_SelectablePickMoving_RaySlabLoop);
} // namespace
