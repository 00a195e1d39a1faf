#pragma once

// LightManager: the registry of one scene's light environment. The agent modules of the light
// environment (environment lights, tiles, light probes, environments, cinematic lights and rigs)
// and the render objects' light-environment assignments register here, so that they find one
// another and so that the frame's light list can be built from the registered lights. Made by the
// scene on its first request; main thread only.

#include <cstdint>

#include "core/object/ListNode.h"
#include "core/text/Symbol.h"

class CinematicLight;
class CinematicLightRig;
class Environment;
class EnvironmentLight;
class EnvironmentTile;
class LightEnvAssignment;
class LightProbe;
class Scene;

class LightManager
{
public:
    // The light lists by kind: point and spot lights by mobility (static, stationary, moveable),
    // directional key lights, and ambient and directional ambient lights.
    static constexpr int32_t kLocalLightListCount = 3;
    static constexpr int32_t kDirectionalKeyList = 3;
    static constexpr int32_t kAmbientList = 4;
    static constexpr int32_t kEnvironmentLightListCount = 5;
    // Light-environment group bits 0 to 5.
    static constexpr int32_t kGroupCount = 6;

    explicit LightManager(Scene* pScene);
    // Shuts down what is still registered: its agents outlived the scene's own clean-up.
    ~LightManager();
    LightManager(const LightManager&) = delete;
    LightManager& operator=(const LightManager&) = delete;

    // Environment lights join the list of their type (and mobility); the assignments of their
    // groups hear of it.
    void AddEnvironmentLight(EnvironmentLight* pLight);
    void RemoveEnvironmentLight(EnvironmentLight* pLight);
    // Tells every assignment registered under one of the light's group bits that the light changed.
    void OnEnvironmentLightChanged(EnvironmentLight* pLight);

    void AddEnvironmentTile(EnvironmentTile* pTile) { mTiles.AddTail(pTile); }
    void RemoveEnvironmentTile(EnvironmentTile* pTile) { mTiles.Remove(pTile); }
    const LinkedList<EnvironmentTile, 0>& GetEnvironmentTiles() const { return mTiles; }

    void AddLightProbe(LightProbe* pProbe);
    void RemoveLightProbe(LightProbe* pProbe);
    void AddEnvironment(Environment* pEnvironment);
    void RemoveEnvironment(Environment* pEnvironment);

    void AddCinematicLight(CinematicLight* pLight);
    void RemoveCinematicLight(CinematicLight* pLight);
    // The first registered cinematic light whose agent has the name, or null.
    CinematicLight* FindCinematicLight(const Symbol& name) const;
    void AddCinematicLightRig(CinematicLightRig* pRig);
    void RemoveCinematicLightRig(CinematicLightRig* pRig);
    // The first registered rig with the name, or null.
    CinematicLightRig* FindCinematicLightRig(const Symbol& name) const;

    // An assignment joins the list of its group index (0 to 5); others join none.
    void AddAssignment(LightEnvAssignment* pAssignment);
    void RemoveAssignment(LightEnvAssignment* pAssignment);

    // Clears every assignment, then shuts down every probe, tile, environment, environment light,
    // cinematic light and rig (each leaves its list as it does). Safe to repeat.
    void Shutdown();

    // Reports the scene's lights on the console (level 0, no category): a count line naming the
    // scene, then one line per light with its light groups and whether it casts shadows.
    void DumpLightInfo() const;

    Scene* mpScene;
    LinkedList<LightProbe, 0> mLightProbes;
    LinkedList<LightEnvAssignment, 0> mAssignmentLists[kGroupCount];
    LinkedList<EnvironmentTile, 0> mTiles;
    LinkedList<Environment, 0> mEnvironments;
    LinkedList<EnvironmentLight, 0> mLightLists[kEnvironmentLightListCount];
    LinkedList<CinematicLight, 0> mCinematicLights;
    LinkedList<CinematicLightRig, 0> mCinematicLightRigs;
    int32_t mLocalLightCount = 0;
};
