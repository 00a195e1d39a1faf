#pragma once

// The shadow-map work of a frame's shadowed lights, added to the render frame while it is built:
// shadow cameras, shadow views and their passes, the targets they draw into, the shadow views each
// caster draws itself into, and the conversion of depth maps into exponential variance maps (EVSM,
// light-environment mode 0). Main thread; everything made lives on the frame heap.

#include <cstdint>

#include "core/math/Matrix4.h"
#include "core/math/Vector3.h"

class Camera;
class EnvLightLocalShadowCache;
class LinearHeap;
class QXTexture;
struct CameraViewValues;
struct EnvLightData;
struct FrameLightRecord;
struct RenderView;
struct SceneLightFrameData;
struct ShadowFrameArgs;

// One caster of one light: bits 58 to 63 of the key mark the shadow views (up to six) that see it.
struct ShadowCasterEntry
{
    static constexpr int32_t kViewBitShift = 58;
    static constexpr int32_t kMaxViews = 6;
    static constexpr uint64_t kViewBits = 0x3Full << kViewBitShift;

    uint64_t mKey = 0;
    uint32_t mFlags = 0;
    int32_t mObjectIndex = -1;
};
static_assert(sizeof(ShadowCasterEntry) == 16);

// A light's casters by kind: static ones to draw, static ones its cached map holds already, dynamic
// ones to draw and dynamic ones already cached. On the frame heap.
struct ShadowCasterLists
{
    enum : int32_t
    {
        eStatic = 0,
        eStaticCached = 1,
        eDynamic = 2,
        eDynamicCached = 3,
        eListCount = 4,
    };
    ShadowCasterEntry* mpEntries[eListCount] = {};
    int32_t mCounts[eListCount] = {0, 0, 0, 0};

    bool IsEmpty() const { return mCounts[0] + mCounts[1] + mCounts[2] + mCounts[3] == 0; }
};

// How GatherShadowCasters sorts what it finds: mode 2 (key-light cascades) takes static items
// whatever their key and lists everything as dynamic; mode 0 lists only static casters.
enum : int32_t
{
    eShadowGather_StaticOnly = 0,
    eShadowGather_Local = 1,
    eShadowGather_Cascades = 2,
};

// The kinds of shadow view, and the texts their names start with.
enum ShadowViewKind : int32_t
{
    eShadowView_Plain = 0,   // "EnvLight Shadow View"
    eShadowView_Static = 1,  // "EnvLight Static Shadow View"
    eShadowView_Dynamic = 2, // "EnvLight Dynamic Shadow View"
};
const char* GetShadowViewKindText(ShadowViewKind kind);

// The most shadow views of one light (cascades or the faces of a point light).
inline constexpr int32_t kMaxLightShadowViews = 4;
// Point and spot shadow cameras never come nearer than this.
inline constexpr float kMinShadowNearClip = 0.2f;
// The plain per-light maps of the deferred light passes, and the rigs' maps.
inline constexpr int32_t kLocalLightShadowMapSize = 1024;
inline constexpr int32_t kRigShadowMapSize = 504;
// Cascades drawn into the cache when the device cannot write depth there straight.
inline constexpr int32_t kTemporaryShadowDepthSize = 800;

// Key-light cascades fitted on the CPU into the light's shadow-cache slices (modes 1 and 2).
void RenderKeyLightCascades(SceneLightFrameData& context, const ShadowFrameArgs& args, RenderView& view,
                            int32_t keyLight);
// Key-light cascades computed on the GPU (mode 0).
void RenderKeyLightGpuCascades(SceneLightFrameData& context, const ShadowFrameArgs& args, RenderView& view,
                               int32_t keyLight);
// The orthographic shadow of one record of the context's rig shadow table.
void RenderRigShadow(SceneLightFrameData& context, const ShadowFrameArgs& args, int32_t rigShadow);
// The static and dynamic shadows of the local lights in the shadow cache, slice by slice.
void RenderLocalLightShadows(SceneLightFrameData& context, const ShadowFrameArgs& args);

// A local light's shadow cameras on the heap: one perspective camera for a spot light, four face
// cameras for a point light, with their shadow projections in matrices (projection kind 0: from
// the camera's view matrix, 1: from its pose). The count made (0: none, for other light types or
// without room). The near distance is never below kMinShadowNearClip, the far one never at or
// below the near one.
int32_t CreateLightShadowCameras(LinearHeap& heap, Camera* (&cameras)[4], Matrix4 (&matrices)[4],
                                 const FrameLightRecord& light, float bias, int32_t projectionKind);
int32_t CreateLightShadowCameras(LinearHeap& heap, Camera* (&cameras)[4], Matrix4 (&matrices)[4],
                                 const EnvLightData& light, float bias, int32_t projectionKind);

// The casters of a light seen by its cameras, into lists on the heap; false when every list is
// empty. The light's groups and range test come from its data; pState is its shadow state (null:
// none), whose sorted cached lists tell the cached entries apart.
bool GatherShadowCasters(ShadowCasterLists& out, const SceneLightFrameData& context, const ShadowFrameArgs& args,
                         int32_t mode, const FrameLightRecord& light, uint64_t key, EnvLightLocalShadowCache* pState,
                         Camera* const* cameras, int32_t cameraCount, bool bStaticAllowed);
bool GatherShadowCasters(ShadowCasterLists& out, const SceneLightFrameData& context, const ShadowFrameArgs& args,
                         int32_t mode, const EnvLightData& light, uint64_t key, EnvLightLocalShadowCache* pState,
                         Camera* const* cameras, int32_t cameraCount, bool bStaticAllowed);

// Records the entries in the light's cached static or dynamic list (and ORs their flags into its
// static or dynamic flags) when there is a state, then puts every view whose bit an entry has into
// that object's shadow-view list. False when a list ran out of heap.
bool AssignCastersToShadowViews(const ShadowFrameArgs& args, RenderView* const* views, int32_t viewCount,
                                EnvLightLocalShadowCache* pState, const ShadowCasterEntry* entries, int32_t entryCount,
                                bool bStatic);

// The light's casters drawn into a frame-local map of its own ("ShadowMap %s"); its target id, or
// -1 without casters. The maps of the deferred light passes.
int32_t RenderLightShadowMap(SceneLightFrameData& context, const ShadowFrameArgs& args, RenderView& parentView,
                             const char* pLightName, Camera* const* cameras, int32_t cameraCount,
                             const ShadowCasterLists& casters, int32_t size);
// The same into a texture the caller keeps: *ppTexture is made when null (and stays null when the
// device cannot make it, when -1 is returned too); a texture of another size is made again.
int32_t RenderLightShadowMapToTexture(SceneLightFrameData& context, const ShadowFrameArgs& args, RenderView& parentView,
                                      const char* pLightName, Camera* const* cameras, int32_t cameraCount,
                                      const ShadowCasterLists& casters, int32_t size, QXTexture** ppTexture);
// RenderLightShadowMap followed by the EVSM conversion of the map, with the light's softness, into
// a second frame-local target ("EVSM ShadowMap %s"); that target's id, or -1.
int32_t RenderLightShadowMapEVSM(SceneLightFrameData& context, const ShadowFrameArgs& args, RenderView& parentView,
                                 const char* pLightName, Camera* const* cameras, int32_t cameraCount,
                                 const ShadowCasterLists& casters, int32_t size, float softness);

// A texture of size x size texels and the usage for a shadow map that outlives the frame; null
// when the device cannot make it.
QXTexture* CreateShadowMapTexture(int32_t size, int32_t usage);
