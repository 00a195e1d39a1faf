#pragma once

// An object's light-environment assignment under one group: the at most four environment lights
// of the group that touch the object's bounding sphere, chosen once per render, and the small GPU
// parameter buffer they are packed into. The light manager links every registered assignment of
// a group so that a changed light can invalidate exactly the assignments that may hold it.
//
// It lives beside the light manager because the manager links it and tells it of changed lights,
// and because both the mesh and the particle layers hold assignments.
//
// Owner of this header: the light-environment assignment work. Main thread only.

#include <cstdint>

#include "core/geometry/Sphere.h"
#include "core/object/Ptr.h"
#include "core/text/Symbol.h"
#include "render/QXEffectParameterBuffer.h"

class EffectParameterGroup;
class EnvironmentLight;
class EnvironmentTile;
class LightManager;
class RenderFrameUpdateList;
struct SceneLightFrameData;

// What the owner tells the assignment about itself each frame (built on the caller's stack).
struct LightEnvObjectQuery
{
    Symbol mName; // the owner's name; not read by the update
    EnvironmentTile* mpEnvironmentTile = nullptr;
    Sphere mSphere;              // world-space centre, unscaled local radius
    bool mbFilterByTile = false; // only lights of the owner's tile are candidates
};

// The render object's light-environment assignment under one group. Copies are member-wise (the
// list links as they are, a new reference on the buffer); destruction releases the buffer.
struct QXLightEnvGroupInstance
{
    struct Slot
    {
        EnvironmentLight* mpLight = nullptr;
        int32_t mShadowChannel = -1;
    };
    static constexpr int32_t kSlotCount = 4;
    static constexpr int32_t kGroupNone = -2;
    static constexpr int32_t kGroupCount = 6;

    // Bits of mFlags, the result of the last update.
    static constexpr uint32_t kFlagUnlit = 0x1u;             // no light with positive NPR banding or opacity
    static constexpr uint32_t kFlagHasLights = 0x10u;        // at least one light chosen
    static constexpr uint32_t kFlagEnvironmentLight = 0x40u; // the group has an environment light
    static constexpr uint32_t kFlagShadowNotSpot = 0x80u;    // mode 2: the shadow-first light is not a spot
    static constexpr uint32_t kFlagShadowFirst = 0x100u;     // mode 2: a shadowing light sits in slot 0
    // Bits of mState.
    static constexpr uint32_t kStateDirty = 0x1u;

    // The buffer sizes in floats: mode 3 holds the forward block in a 128-float slot and the vertex
    // block after it; the vertex block's offset.
    static constexpr uint32_t kForwardBufferFloats = 192;
    static constexpr uint32_t kForwardVertexOffset = 128;

    QXLightEnvGroupInstance();

    // Joins the group's assignment list (group 0 to 5) and becomes dirty.
    void Register(LightManager& manager, int32_t group);
    // Empties the slots and leaves the group's list; the buffer stays.
    void Clear(LightManager& manager);
    // Empties the slots and becomes dirty; the registration stays.
    void Reset();
    // A light of the group changed: directional key and ambient lights always empty the record, a
    // point or spot light only when the record holds it.
    void OnLightChanged(const EnvironmentLight* pLight);

    // The frame's choice of lights for the owner's sphere, and the buffer rewritten when it changed
    // (else only marked used this frame). Nothing for an unregistered record.
    void Update(const SceneLightFrameData& frame, RenderFrameUpdateList& updates, const LightEnvObjectQuery& query);
    // Makes the buffer of the mode's layout and binds it into a material's parameters.
    void BindToMaterial(EffectParameterGroup& parameters, int32_t mode);
    // A buffer of the mode's size (192 floats for mode 3, the per-object light list otherwise).
    void EnsureBuffer(int32_t mode);
    // The buffer contents of mode 3 and mode 2 for the current slots; lightIndices names the frame
    // light record of each of the mCount slots.
    void FillForwardData(const SceneLightFrameData& frame, RenderFrameUpdateList& updates,
                         const LightEnvObjectQuery& query, const int32_t* lightIndices);
    void FillObjectLightList(const SceneLightFrameData& frame, RenderFrameUpdateList& updates,
                             const int32_t* lightIndices);

    QXLightEnvGroupInstance* mpPrev = nullptr;
    QXLightEnvGroupInstance* mpNext = nullptr;
    Ptr<QXEffectParameterBuffer> mpBuffer;
    uint32_t mFlags = 0;
    int32_t mGroup = kGroupNone;
    Slot mSlots[kSlotCount];
    uint32_t mCount = 0;
    uint32_t mState = 0;
};
