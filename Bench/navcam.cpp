// A navigation camera's best-framing search over a 20 s camera path (a keyframed transform circling
// the target, one key every 0.1 s): the engine's FindBestAnimationTime (a coarse pass over the whole
// path, then passes narrowing around the best time, each sample checked against the six frustum
// planes), against the same count of direct ComputeValue samples of that path at the same times,
// through the same value pointer, with nothing else done; and beside the least a search must do at
// each of those times (a floor): set the controller's time, sample the path, turn the target into
// camera space, score its distance and test it against the six planes, in one flat loop.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "animation/Animation.h"
#include "animation/KeyframedValueInstantiations.h"
#include "movement/MovementStartUp.h"
#include "movement/NavCam.h"
#include "playback/PlaybackController.h"
#include "scene/Scene.h"
#include "scene/agent/Agent.h"
#include "scene/agent/Node.h"
#include "scene/camera/Camera.h"

namespace
{
constexpr float kNavBenchLength = 20.0f;
constexpr float kNavBenchKeyStep = 0.1f;
constexpr float kNavBenchRadius = 5.0f;

// The path keeps every sample it is asked for once `mpTimes` is set, so the direct side can take
// exactly the engine's sample times.
class RecordingTransformTrack : public KeyframedValue<Transform>
{
public:
    void ComputeValue(void* pOutput, PlaybackController* pController, float time, const float* pContribution) override
    {
        if (mpTimes != nullptr)
            mpTimes->push_back(time);
        KeyframedValue<Transform>::ComputeValue(pOutput, pController, time, pContribution);
    }
    std::vector<float>* mpTimes = nullptr;
};

struct NavBenchWorld
{
    Scene mScene;
    Agent* mpCameraAgent = nullptr;
    Agent* mpTarget = nullptr;
    NavCam* mpNavCam = nullptr;
    Camera* mpCamera = nullptr;
    Animation mPath;
    RecordingTransformTrack* mpTrack = nullptr;
    std::vector<float> mSampleTimes;
};

Agent* AddNavBenchAgent(Scene& scene, const char* name)
{
    Scene::AgentInfo* info = scene.AddAgentInfo(name, Handle<PropertySet>());
    return info != nullptr ? scene.CreateAgentFromInfo(info, false) : nullptr;
}

// Once round the target at the origin in 20 s, always facing it: camera space looks down +z, so
// at angle a the camera stands at -5 (sin a, 0, cos a) turned by a about +y.
void FillCirclingPath(RecordingTransformTrack& track)
{
    const int32_t keys = static_cast<int32_t>(std::lround(kNavBenchLength / kNavBenchKeyStep));
    for (int32_t k = 0; k <= keys; ++k)
    {
        const float time = static_cast<float>(k) * kNavBenchKeyStep;
        const float angle = 6.2831853f * time / kNavBenchLength;
        KeyframedValue<Transform>::Sample sample;
        sample.mTime = time;
        sample.mValue.mTrans = Vector3(-kNavBenchRadius * std::sin(angle), 0.0f, -kNavBenchRadius * std::cos(angle));
        sample.mValue.mRot = Quaternion(0.0f, std::sin(angle / 2.0f), 0.0f, std::cos(angle / 2.0f));
        track.mSamples.Push(sample);
    }
}

NavBenchWorld& NavBench()
{
    static NavBenchWorld* sWorld = [] {
        StartUpToMovement();
        auto* world = new NavBenchWorld();
        world->mScene.SetName("navcam_bench.scene");
        world->mpCameraAgent = AddNavBenchAgent(world->mScene, "BenchCamera");
        world->mpTarget = AddNavBenchAgent(world->mScene, "BenchTarget");
        if (world->mpCameraAgent == nullptr || world->mpTarget == nullptr)
            return world;
        // The camera module's defaults (60 degrees, clips 0.01 and 200) on a 16:9 view.
        auto* camera = new Camera();
        camera->SetFOV(60.0f);
        camera->SetAspectRatio(16.0f / 9.0f);
        camera->SetNearClip(0.01f);
        camera->SetFarClip(200.0f);
        if (world->mpCameraAgent->GetNode()->AddObjData(Symbol(), camera))
            world->mpCamera = camera;
        else
            delete camera;
        world->mpNavCam = new NavCam();
        world->mpNavCam->SetAgent(Ptr<Agent>(world->mpCameraAgent));
        world->mpTrack = new RecordingTransformTrack();
        FillCirclingPath(*world->mpTrack);
        world->mPath.mLength = kNavBenchLength;
        world->mPath.mValues.Push(Ptr<AnimationValueInterfaceBase>(world->mpTrack));
        world->mpNavCam->mpNavAnimation = &world->mPath;
        // As setting the animation through its key does: the controller runs over the path's length.
        if (world->mpNavCam->mpController)
            world->mpNavCam->mpController->SetLength(world->mPath.mLength);
        world->mpNavCam->mpAnimTransformValue = world->mpTrack;
        world->mpNavCam->mpTarget = world->mpTarget;
        // One search with the path recording: the direct side's sample times.
        world->mpTrack->mpTimes = &world->mSampleTimes;
        world->mpNavCam->FindBestAnimationTime(Vector3(0.0f, 0.0f, 0.0f));
        world->mpTrack->mpTimes = nullptr;
        return world;
    }();
    return *sWorld;
}

[[gnu::noinline]] float EngineBestFramingSearch(NavBenchWorld& world, const Vector3& target)
{
    return world.mpNavCam->FindBestAnimationTime(target);
}

[[gnu::noinline]] float DirectPathSamples(NavBenchWorld& world)
{
    float sum = 0.0f;
    PlaybackController* controller = world.mpNavCam->mpController.Get();
    const float contribution = 1.0f;
    for (const float time : world.mSampleTimes)
    {
        AnimatedValueOutput<Transform> output;
        float c = contribution;
        world.mpNavCam->mpAnimTransformValue->ComputeValue(&output, controller, time, &c);
        sum += output.mValue.mTrans.x;
    }
    return sum;
}

void BM_NavCamBestFraming_Engine(benchmark::State& state)
{
    NavBenchWorld& world = NavBench();
    if (world.mpNavCam == nullptr)
    {
        state.SkipWithError("the navigation camera could not be made");
        return;
    }
    const Vector3 target(0.0f, 0.5f, 0.0f);
    for (auto _ : state)
        benchmark::DoNotOptimize(EngineBestFramingSearch(world, target));
    state.counters["samples"] = static_cast<double>(world.mSampleTimes.size());
}
BENCHMARK(BM_NavCamBestFraming_Engine);

void BM_NavCamBestFraming_DirectSamples(benchmark::State& state)
{
    NavBenchWorld& world = NavBench();
    if (world.mpNavCam == nullptr || world.mSampleTimes.empty())
    {
        state.SkipWithError("no samples were recorded");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(DirectPathSamples(world));
    state.counters["samples"] = static_cast<double>(world.mSampleTimes.size());
}
BENCHMARK(BM_NavCamBestFraming_DirectSamples);

struct NavBenchPlane
{
    Vector3 n;
    float d;
};

// A unit rotation of angle about axis.
Quaternion NavBenchAxisRotation(const Vector3& axis, float angle)
{
    const float s = std::sin(angle * 0.5f);
    Quaternion q(axis.x * s, axis.y * s, axis.z * s, std::cos(angle * 0.5f));
    q.Normalize();
    return q;
}

// What every sample of a search has to do, with none of the search's own bookkeeping around it: the
// controller set to the time, the path sampled there, the target turned into camera space, its
// distance scored (behind the camera counts a million), and the six-plane test for a time nearer
// than the best framed one so far. The planes are made once per search, as the engine makes them.
[[gnu::noinline]] float RequiredStepsFloorSamples(NavBenchWorld& world, const Vector3& target)
{
    float v = 0.0f;
    const float h = world.mpCamera->GetFieldOfView(&v);
    const NavBenchPlane planes[6] = {
        {Vector3(0.0f, 0.0f, 1.0f), -world.mpCamera->GetNearClip()},
        {RotateVector(Vector3(-1.0f, 0.0f, 0.0f), NavBenchAxisRotation(Vector3(0.0f, 1.0f, 0.0f), h / 2.0f)), 0.0f},
        {RotateVector(Vector3(1.0f, 0.0f, 0.0f), NavBenchAxisRotation(Vector3(0.0f, 1.0f, 0.0f), -h / 2.0f)), 0.0f},
        {RotateVector(Vector3(0.0f, -1.0f, 0.0f), NavBenchAxisRotation(Vector3(-1.0f, 0.0f, 0.0f), v / 2.0f)), 0.0f},
        {RotateVector(Vector3(0.0f, 1.0f, 0.0f), NavBenchAxisRotation(Vector3(-1.0f, 0.0f, 0.0f), -v / 2.0f)), 0.0f},
        {Vector3(0.0f, 0.0f, -1.0f), world.mpCamera->GetFarClip()},
    };
    PlaybackController* controller = world.mpNavCam->mpController.Get();
    const float contribution = controller->mEffectiveContribution;
    float bestInside = 9999999.0f;
    float bestInsideDist = 9999999.0f;
    float bestAnyDist = 9999999.0f;
    for (const float time : world.mSampleTimes)
    {
        controller->SetTime(time);
        AnimatedValueOutput<Transform> output;
        float c = contribution;
        world.mpNavCam->mpAnimTransformValue->ComputeValue(&output, controller, time, &c);
        const Vector3 l = RotateVector(target - output.mValue.mTrans, output.mValue.mRot.Conjugate());
        const float pen = l.z > 0.0f ? 0.0f : -1000000.0f;
        const float dist = std::sqrt(l.x * l.x + l.y * l.y + pen * pen);
        bestAnyDist = std::min(bestAnyDist, dist);
        if (!(dist < bestInsideDist))
            continue;
        bool inside = true;
        for (const NavBenchPlane& plane : planes)
            inside = inside && Dot(plane.n, l) + plane.d >= 0.0f;
        if (inside)
        {
            bestInsideDist = dist;
            bestInside = time;
        }
    }
    return bestInside + bestAnyDist;
}

void BM_NavCamBestFraming_RequiredStepsFloor(benchmark::State& state)
{
    NavBenchWorld& world = NavBench();
    if (world.mpNavCam == nullptr || world.mpCamera == nullptr || world.mSampleTimes.empty())
    {
        state.SkipWithError("no samples were recorded");
        return;
    }
    const Vector3 target(0.0f, 0.5f, 0.0f);
    for (auto _ : state)
        benchmark::DoNotOptimize(RequiredStepsFloorSamples(world, target));
    state.counters["samples"] = static_cast<double>(world.mSampleTimes.size());
}
BENCHMARK(BM_NavCamBestFraming_RequiredStepsFloor);
} // namespace
