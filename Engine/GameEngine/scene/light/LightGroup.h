#pragma once

// A light group: under its name in one scene, the lights whose "Light Groups" key names it (in the
// order they joined), the meshes that use it in one of three roles (lit by it, casting its
// shadows, receiving its shadows) and the light group instances of the objects it lights. It keeps
// a summary of its lights' kinds, rebuilt on demand once a membership or kind change made it
// stale, and the shadow layer the scene gives it. Made only by the scene (pool "LightGroup"); weak
// pointers may designate it.
//
// Gathering: the group rates its lights for one object's bounding sphere into three ordered
// candidate sets (point lights, directional lights, extra point-like lights) and picks the
// object's three special lights; light group instances turn that into key lights and
// spherical-harmonic lists (LightGroupInstance::UpdateLighting).
//
// Main thread only.

#include <cstddef>
#include <cstdint>

#include "containers/List.h"
#include "containers/Set.h"
#include "core/math/Vector3.h"
#include "core/object/ListNode.h"
#include "core/object/Ptr.h"
#include "core/object/WeakPtr.h"
#include "core/text/Symbol.h"
#include "scene/light/LightCandidateSet.h"
#include "scene/light/LightInstance.h"
#include "scene/render/RenderObjectInterface.h"

class LightGroupInstance;
class Scene;

class LightGroup : public WeakPointerID, public ListNode<LightGroup, 0>
{
public:
    // mFlags bits.
    static constexpr uint32_t kFlagStale = 0x1;
    static constexpr uint32_t kFlagPointLights = 0x2;  // types 1, 7, 8 and 10
    static constexpr uint32_t kFlagDirectional = 0x4;  // type 0
    static constexpr uint32_t kFlagLocalAmbient = 0x8; // type 2
    static constexpr uint32_t kFlagShadowLights = 0x10;
    static constexpr uint32_t kFlagActiveShadowLights = 0x20;

    // The mesh roles.
    enum MeshRole : int32_t
    {
        eMeshRole_Lit = 0,
        eMeshRole_ShadowCaster = 1,
        eMeshRole_ShadowReceiver = 2,
        eMeshRoleCount = 3,
    };

    // What GatherLights picks besides the candidates.
    struct SpecialLights
    {
        LightInstance* mpLocalAmbientLight = nullptr;
        LightInstance* mpShadowLight = nullptr;
        LightInstance* mpLightmapSpecularLight = nullptr;
    };

    LightGroup(Scene* pScene, const Symbol& name);
    LightGroup(const LightGroup&) = delete;
    LightGroup& operator=(const LightGroup&) = delete;
    // Detaches every instance (each is reset), empties the lists and sets and lets go of the scene;
    // weak pointers to the group read null from then on.
    ~LightGroup() override;

    // Blocks of the pool "LightGroup" (null when the pool cannot grow).
    static void* operator new(size_t size) noexcept;
    static void operator delete(void* pBlock);

    // The light joins at the end (a light already in the list joins again); the summary goes
    // stale, the scene's lights dirty, and every instance hears of the light at level 3.
    void AddLight(LightInstance* pLight);
    // Every element holding the light leaves, with the same notices; a light not in the group
    // changes nothing.
    void RemoveLight(LightInstance* pLight);
    bool ContainsLight(const LightInstance* pLight) const;
    // A member light changed: above level 2 the summary goes stale and the scene's lights dirty;
    // every instance hears of it at the level.
    void OnLightChanged(int32_t level, LightInstance* pLight);
    // Every instance hears of a change of all its lights at level 1.
    void InvalidateInstances();

    // The set of the role holds the mesh (once) or lets it go; the scene's lights go dirty. A role
    // outside 0 to 2 changes nothing.
    void AddMesh(int32_t role, RenderObject_Mesh* pMesh);
    void RemoveMesh(int32_t role, RenderObject_Mesh* pMesh);

    // Rebuilds the summary from the lights when it is stale.
    void UpdateFlags();
    bool HasPointLights();
    bool HasShadowLights();
    bool HasActiveShadowLights();
    // A turned-on shadow light and someone to receive its shadows: a shadow-receiving mesh, or a lit
    // mesh whose "Receive Shadows" is on.
    bool NeedsShadows();

    void AddInstance(LightGroupInstance* pInstance);
    void RemoveInstance(LightGroupInstance* pInstance);
    // The new instance takes the old one's place in the list (a move); nothing when the old one
    // is not in it.
    void ReplaceInstance(LightGroupInstance* pOld, LightGroupInstance* pNew);
    bool HasInstance(const LightGroupInstance* pInstance) const;
    const LinkedList<LightGroupInstance, 0>& GetInstances() const { return mInstances; }

    // Rates the lights for a sphere of world centre and radius (see the file comment): point
    // lights of type 1 into `points`, type 0 into `directional`, types 7 and 8 into `extra`, the
    // nearest local ambient and lightmap specular lights and the last shadow light into the
    // specials. `firstKeyLight` is the object's current first key light (its weight counts ten
    // times). With legacy limits the point lights rank by distance and list position, the three
    // best stay (ties at the end leave together), one directional light stays and no extra. Each
    // set needs room for every light of the group.
    SpecialLights GatherLights(const Vector3& centre, float radius, const LightInstance* firstKeyLight,
                               bool bLegacyLimits, LightCandidateSet& points, LightCandidateSet& directional,
                               LightCandidateSet& extra);
    int32_t GetLightCount() const { return static_cast<int32_t>(mLights.size()); }

    Ptr<Scene> mpScene;
    Symbol mName;
    uint32_t mFlags = 0;
    List<Ptr<LightInstance>> mLights;
    Set<Ptr<RenderObject_Mesh>> mMeshes[eMeshRoleCount];
    int32_t mShadowLayerIndex = 0;
    uint32_t mShadowLayerBits = 0;

private:
    void MarkSceneLightsDirty();
    void NotifyInstances(int32_t level, LightInstance* pLight);

    LinkedList<LightGroupInstance, 0> mInstances;
};
