#pragma once

// A light: the object the light module gives an agent. It mirrors the agent's light keys into plain
// fields, keeps a derived colour, follows the agent's node for its world position and direction,
// belongs to the light groups its "Light Groups" key names, and tells those groups when something
// about it changes (Invalidate: 1 for its appearance, 2 for what it reaches or how it ranks, 3 for
// its kind or on/off state). Its scene keeps every light in a list. A light made without an agent
// (tests, tools) has the keys' defaults and belongs to no scene.
//
// The key setters follow the module's rules: a notifying key stores a value only when it differs
// (a NaN counts as equal, so it is never stored) and then invalidates; "Light Shadow Cascades" is
// kept within 1 to 10 and "Light Wrap Around" no lower than -0.999999.
//
// Main thread only.

#include <cstddef>
#include <cstdint>

#include "containers/Set.h"
#include "core/math/Color.h"
#include "core/math/Transform.h"
#include "core/math/Vector2.h"
#include "core/object/ListNode.h"
#include "core/object/Ptr.h"
#include "core/text/Symbol.h"
#include "meta/MetaFwd.h"
#include "resources/Handle.h"
#include "scene/agent/NodeListener.h"
#include "scene/light/LightType.h"

class Agent;
class QXTexture;
struct EnumLightCellBlendMode;
struct EnvLightData;

class LightInstance : public NodeListener, public ListNode<LightInstance, 0>
{
public:
    static constexpr int32_t kMinShadowCascades = 1;
    static constexpr int32_t kMaxShadowCascades = 10;
    static constexpr float kMinWrapAround = -0.999999f;
    // How far back along its direction a directional light is placed.
    static constexpr float kDirectionalDistance = 1000.0f;

    // A light with every key at its default, for no agent.
    LightInstance();
    // A light of the agent (held): its node is followed once AttachToAgentNode is called.
    explicit LightInstance(Agent* pAgent);
    LightInstance(const LightInstance&) = delete;
    LightInstance& operator=(const LightInstance&) = delete;
    // Leaves its scene (list, groups, shadow layers) and unbinds its key callbacks when it has an
    // agent, then lets go of the agent and the spot texture and leaves the node.
    ~LightInstance() override;

    // Blocks of the pool "LightInstance" (null when the pool cannot grow).
    static void* operator new(size_t size) noexcept;
    static void operator delete(void* pBlock);

    // Recomputes the final colour, then tells each of its groups that exist in the agent's scene
    // (none is created) at the given level.
    void Invalidate(uint32_t level);
    // The final colour's r, g, b: (dark + (colour - dark) x dimmer) x intensity, both colours taken
    // to linear space first when the device is above level 6; its alpha the colour correction.
    void UpdateFinalColor();

    // The node moved or changed: the cached transform is stale and the light invalidated at 2.
    void OnNodeChanged();
    void OnNodeInvalidated(Node* pSource) override;

    // The node's global transform, refreshed only when the node has moved since the last call.
    const Transform& GetGlobalTransform()
    {
        if (mbTransformDirty)
            RefreshGlobalTransform();
        return mCachedTransform;
    }
    // The node's global rotation applied to +Z (read from the node, not the cache); +Z without one.
    Vector3 GetDirection();
    // Directional kinds: 1000 units back along the direction; other kinds 0 to 10: the node's
    // position; any other value: the origin.
    Vector3 GetWorldPosition();
    Ptr<Agent> GetAgent() const;
    Symbol GetAgentName() const;
    bool IsShadowCaster() const { return LightType::IsShadowKind(mLightType.mLightType) && mbTurnedOn; }

    // --- The key setters (see above) ------------------------------------------------------------
    void SetColor(const Color& value);
    void SetColorDark(const Color& value);
    void SetIntensity(float value) { NotifyFloat(mIntensity, value, 1); }
    void SetDiffuseIntensity(float value) { NotifyFloat(mDiffuseIntensity, value, 1); }
    void SetSpecularIntensity(float value) { NotifyFloat(mSpecularIntensity, value, 1); }
    void SetMaxDistance(float value) { NotifyFloat(mMaxDistance, value, 2); }
    void SetMinDistance(float value) { NotifyFloat(mMinDistance, value, 2); }
    void SetShadowMaxDistance(float value) { StoreFloatIfDifferent(mShadowMaxDistance, value); }
    void SetShadowDistanceFalloff(float value) { StoreFloatIfDifferent(mShadowDistanceFalloff, value); }
    void SetShadowCascades(int32_t value);
    void SetShadowBias(float value) { mShadowBias = value; }
    void SetDimmer(float value) { NotifyFloat(mDimmer, value, 1); }
    void SetColorCorrection(float value) { NotifyFloat(mColorCorrection, value, 1); }
    void SetToonPriority(float value) { NotifyFloat(mToonPriority, value, 2); }
    void SetToonOpacity(float value) { NotifyFloat(mToonOpacity, value, 1); }
    void SetLightType(LightType value);
    void SetKeyLight(bool value) { NotifyBool(mbKeyLight, value, 2); }
    // Leaves every current group, joins every named one (created when missing) and marks the
    // scene's lights dirty: a name in both sets moves the light to the end of that group's list.
    void SetGroups(const Set<Symbol>& groups);
    void SetDynamicOnLightMap(bool value) { NotifyBool(mbDynamicOnLightMap, value, 1); }
    void SetTurnedOn(bool value);
    void SetWrapAround(float value);
    void SetSpotInnerRadius(float value) { NotifyFloat(mSpotInnerRadius, value, 1); }
    void SetSpotOuterRadius(float value) { NotifyFloat(mSpotOuterRadius, value, 1); }
    void SetSpotTexture(const Handle<QXTexture>& value);
    void SetSpotAlphaMode(int32_t value) { mSpotAlphaMode = value; }
    void SetSpotAlpha(float value) { mSpotAlpha = value; }
    void SetRenderLayer(int32_t value) { mRenderLayer = value; }
    void SetSpotTextureTranslate(const Vector2& value) { mSpotTextureTranslate = value; }
    void SetSpotTextureScale(const Vector2& value) { mSpotTextureScale = value; }
    void SetSpotTextureShear(const Vector2& value) { mSpotTextureShear = value; }
    void SetSpotTextureShearOrigin(const Vector2& value) { mSpotTextureShearOrigin = value; }
    void SetSpotTextureRotate(float value) { mSpotTextureRotate = value; }
    void SetSpotTextureRotateOrigin(const Vector2& value) { mSpotTextureRotateOrigin = value; }
    void SetAmbientOcclusion(float value) { NotifyFloat(mAmbientOcclusion, value, 1); }
    void SetRimIntensity(float value) { NotifyFloat(mRimIntensity, value, 1); }
    void SetRimWrapAround(float value) { NotifyFloat(mRimWrapAround, value, 1); }
    void SetRimOcclusion(float value) { NotifyFloat(mRimOcclusion, value, 1); }
    void SetCellBlendMode(const EnumLightCellBlendMode& value);
    void SetCellBlendWeight(float value) { NotifyFloat(mCellBlendWeight, value, 1); }
    void SetCellBand0Color(const Color& value) { NotifyColor(mCellBand0Color, value, 1); }
    void SetCellBand1Color(const Color& value) { NotifyColor(mCellBand1Color, value, 1); }
    void SetCellBand2Color(const Color& value) { NotifyColor(mCellBand2Color, value, 1); }
    void SetCellBand3Color(const Color& value) { NotifyColor(mCellBand3Color, value, 1); }
    void SetNPRSpecularIntensity(float value) { NotifyFloat(mNPRSpecularIntensity, value, 1); }
    void SetStatic(bool value) { NotifyBool(mbStatic, value, 2); }
    void SetLightBlendMask(float value) { NotifyFloat(mLightBlendMask, value, 1); }

    // Whether the point lies in the light's range widened by the margin (the edge counts as in).
    static bool IsPointInRange(const Vector3& point, float margin, const EnvLightData& light);
    // Whether the sphere meets the light's cone: within range, and inside the cone or within its
    // radius of the cone's side.
    static bool IsSphereInCone(const Vector3& centre, float radius, const EnvLightData& light);

    Transform mCachedTransform;
    LightType mLightType;
    float mIntensity = 1.0f;
    float mDimmer = 1.0f;
    float mToonPriority = 1.0f;
    float mToonOpacity = 1.0f;
    float mColorCorrection = 0.0f;
    float mDiffuseIntensity = 1.0f;
    float mSpecularIntensity = 1.0f;
    float mRimIntensity = 0.0f;
    float mAmbientOcclusion = 0.0f;
    int32_t mRenderLayer = 0;
    float mSpotInnerRadius = 0.2f;
    float mSpotOuterRadius = 0.9f;
    float mSpotAlpha = 1.0f;
    Handle<QXTexture> mhSpotTexture;
    // The blend-mode number of "Light Spot Alpha Mode" (1, alpha, by default).
    int32_t mSpotAlphaMode = 1;
    Vector2 mSpotTextureTranslate{0.0f, 0.0f};
    Vector2 mSpotTextureScale{1.0f, 1.0f};
    Vector2 mSpotTextureShear{0.0f, 0.0f};
    Vector2 mSpotTextureShearOrigin{1.0f, 1.0f};
    float mSpotTextureRotate = 0.0f;
    Vector2 mSpotTextureRotateOrigin{1.0f, 1.0f};
    bool mbTurnedOn = true;
    bool mbDynamicOnLightMap = false;
    bool mbKeyLight = false;
    bool mbTransformDirty = true;
    bool mbStatic = false;
    Ptr<Agent> mpAgent;
    Color mColor{1.0f, 1.0f, 1.0f, 1.0f};
    Color mColorDark{0.0f, 0.0f, 0.0f, 1.0f};
    Color mFinalColor{1.0f, 1.0f, 1.0f, 0.0f};
    Color mCellBand0Color{0.1f, 0.1f, 0.1f, 1.0f};
    Color mCellBand1Color{0.3f, 0.3f, 0.3f, 1.0f};
    Color mCellBand2Color{0.6f, 0.6f, 0.6f, 1.0f};
    Color mCellBand3Color{1.0f, 1.0f, 1.0f, 1.0f};
    float mNPRSpecularIntensity = 1.0f;
    // The value of an EnumLightCellBlendMode ("Normal" 0 to "Overlay" 4), described as one.
    int32_t mCellBlendMode = 0;
    float mCellBlendWeight = 1.0f;
    float mMaxDistance = 2.0f;
    float mMinDistance = 0.01f;
    float mWrapAround = 0.0f;
    float mRimWrapAround = 0.0f;
    float mRimOcclusion = 0.0f;
    float mShadowMaxDistance = 100.0f;
    float mShadowDistanceFalloff = 0.05f;
    int32_t mShadowCascades = 1;
    float mShadowBias = 0.2f;
    Set<Symbol> mGroups;
    float mLightBlendMask = 0.0f;

private:
    // Reads the node's global transform into the cache (no node: the cache stays) and clears the
    // dirty flag.
    void RefreshGlobalTransform();
    void NotifyFloat(float& field, float value, uint32_t level);
    void NotifyBool(bool& field, bool value, uint32_t level);
    void NotifyColor(Color& field, const Color& value, uint32_t level);
    static void StoreFloatIfDifferent(float& field, float value);
    // The agent's scene's lights marked dirty (no agent or scene: nothing).
    void InvalidateSceneLights();
};

// Lights are not counted: the light module owns its light, which leaves its scene, groups and
// shadow layers when it dies.
inline void PtrModifyRefCount(LightInstance*, int) {}

constexpr const char* MetaTypeNameOf(MetaTypeTag<LightInstance>)
{
    return "LightInstance";
}
// The members the tools read, in their fixed order; made only by the module's set-up, destroyed
// through the virtual destructor.
template <>
MetaClassDescription* GetMetaClassDescription<LightInstance>();
