#pragma once

// The plan of one batch's draws in one view (PlanMeshBatchDraws of MeshDrawRules.h), for the two
// places that make it: the rules themselves and the batch draws, which take it inline so that a
// view's plan costs no call and its inputs stay where the batch draws left them.

#include "mesh/MeshDrawRules.h"
#include "render/frame/DrawSortKeys.h"

namespace MeshDrawPlanDetail
{
using RS = QXRenderStateBlock;

// Material-instance line kinds (its mFlags).
constexpr uint32_t kLineCreases = 0x100;
constexpr uint32_t kLineBoundaries = 0x200;
constexpr uint32_t kLineSmooth = 0x400;
constexpr uint32_t kLineJagged = 0x800;

// A slot's facts from the set's program table when the inputs carry it (read only where a draw
// needs them), else from the mask and ids the caller filled.
inline bool HasSlot(const MeshBatchDrawInputs& in, int32_t slot)
{
    if (in.mpSlotPrograms != nullptr)
        return in.mpSlotPrograms[slot] != nullptr;
    return (in.mSlotMask >> slot & 1u) != 0;
}
inline uint64_t SlotId(const MeshBatchDrawInputs& in, int32_t slot)
{
    if (in.mpSlotPrograms != nullptr)
        return in.mpSlotPrograms[slot] != nullptr ? GetMeshProgramSortId(in.mpSlotPrograms[slot]) : 0;
    return in.mSlotProgramIds[slot];
}
inline bool PassFlag(const MeshBatchDrawInputs& in, int32_t bit)
{
    return (in.mPassFlags >> bit & 1u) != 0;
}

// The small rules the batch draws apply once per batch, inline for the same reason.
inline int32_t GetBlendModeSortLayerInline(int32_t blendMode, bool translucent)
{
    if (translucent)
        return 2;
    switch (blendMode)
    {
    case 1:
    case 5:
    case 6:
    case 7:
    case 8:
    case 9: return 2;
    case 2:
    case 3:
    case 4:
    case 10:
    case 11:
    case 12:
    case 13:
    case 14: return 1;
    default: return 0;
    }
}

inline uint32_t GetMeshLineKindFlagsInline(uint32_t instanceFlags, uint32_t materialFlags)
{
    if ((materialFlags & kMeshMaterialLineBit) == 0)
        return 0;
    uint32_t flags = 0;
    if (instanceFlags & kLineCreases)
        flags |= 0x200000;
    if (instanceFlags & kLineBoundaries)
        flags |= 0x400000;
    if (instanceFlags & kLineJagged)
        flags |= 0x800000;
    if (instanceFlags & kLineSmooth)
        flags |= 0x1000000;
    return flags;
}

inline uint64_t GetMeshGeometrySortIdInline(uint64_t meshNameCrc, int32_t vertexStateIndex)
{
    uint64_t folded = meshNameCrc ^ (static_cast<uint64_t>(static_cast<uint32_t>(vertexStateIndex)) << 32);
    folded ^= folded >> 31;
    folded ^= folded >> 18;
    return (folded & 0x3FFFF) << 8;
}


// Hands each planned draw, complete, to emit (a callable taking const MeshBatchDraw&) in the
// plan's order, and returns how many it handed: the batch draws write each straight into its pass,
// and a draw's fields that the emitter never reads are never stored.
template <typename Emit>
[[gnu::always_inline]] inline int32_t PlanMeshBatchDrawsEach(const MeshBatchDrawInputs& in, Emit&& emitDraw)
{
    int32_t count = 0;
    const uint32_t baseFlags = in.mDrawFlags;
    // Every draw of the view starts from the set's block with the view byte in it.
    QXRenderStateBlock viewState = in.mState;
    RS::SetField(viewState, eRSField_DepthClip, in.mViewByte);
    auto emit = [&](const MeshBatchDraw& draw) __attribute__((always_inline))
    {
        ++count;
        emitDraw(draw);
    };
    auto add = [&](char step, int32_t passType, int32_t slot, uint64_t key) __attribute__((always_inline))
                   ->MeshBatchDraw
    {
        // Every field written: the draw is a fresh local.
        MeshBatchDraw draw;
        draw.mStep = step;
        draw.mPassType = passType;
        draw.mProgramSlot = slot;
        draw.mSortKey = key;
        draw.mDrawFlags = baseFlags;
        draw.mState = viewState;
        draw.mbLines = false;
        draw.mbShadowInstances = false;
        draw.mIndirectOffset = 0;
        return draw;
    };
    auto lines = [&](MeshBatchDraw& draw) {
        draw.mbLines = true;
        draw.mIndirectOffset = 20u * static_cast<uint32_t>(in.mLineIndex);
    };

    const bool maskWrite = in.mMaskWrite != kMeshMaskNone;
    const bool maskTest = in.mMaskTest != kMeshMaskNone;
    // Keys are made only for the draws that take them.
    const auto depthKey = [&in] { return MakeDepthSortKey(in.mDistance); };
    const auto mainKey = [&in] { return MakeDrawSortKey(in.mLayer, in.mRenderLayer, in.mOrder, in.mDistance); };
    const bool prePass =
        PassFlag(in, 0) && in.mbZWrite && !in.mbTranslucent && !in.mbAfterPostEffects && !in.mbReceiveShadowsDecal;
    const bool mainDepthWrite =
        (!prePass && in.mbZWrite && !in.mbTranslucent) || (in.mbTranslucent && in.mbAlphaDepthWrite);
    const bool mainPresent = in.mMainPass >= 0 && in.mMainPass < 32 && PassFlag(in, in.mMainPass);
    const bool lineIndex = in.mLineIndex >= 0;
    uint32_t stencilWord = in.mLightEnvMode;
    if (in.mMaskWrite == kMeshMaskSet || (!maskWrite && in.mMaskTest == kMeshMaskSet))
        stencilWord += 0x40;

    if (prePass)
    {
        const int32_t slot = in.mbPrePassNormals ? eMeshSlot_PrePassNormals : eMeshSlot_DepthMask;
        MeshBatchDraw a =
            add('a', 0, slot,
                MakeProgramSortKeyFlags(false, in.mRenderLayer, maskWrite, in.mDistance, SlotId(in, slot)));
        RS::SetField(a.mState, eRSField_Stencil, 1);
        RS::SetField(a.mState, eRSField_StencilPassOp, eRSStencil_Replace);
        RS::SetField(a.mState, eRSField_StencilRef, stencilWord);
        RS::SetField(a.mState, eRSField_StencilWriteMask, maskWrite ? 0x7F : 0x3F);
        RS::SetField(a.mState, eRSField_DepthWrite, 1);
        emit(a);
        if (lineIndex && in.mbCapability7)
        {
            MeshBatchDraw b = add('b', 13, eMeshSlot_LinesAfterPrePass, depthKey());
            RS::SetField(b.mState, eRSField_DepthFunc, eRSCompare_LessEqual);
            RS::SetField(b.mState, eRSField_AlphaTest, 0);
            RS::SetField(b.mState, eRSField_CullMode, 0);
            RS::SetField(b.mState, eRSField_DepthWrite, 1);
            RS::SetField(b.mState, eRSField_DepthTest, 1);
            lines(b);
            emit(b);
        }
    }
    else
    {
        if (mainPresent && in.mbTranslucent && in.mbZ3DAlpha)
        {
            MeshBatchDraw f = add('f', in.mMainPass, eMeshSlot_DepthMask, mainKey());
            RS::SetField(f.mState, eRSField_DepthWrite, 1);
            emit(f);
        }
        if (maskWrite && (PassFlag(in, 0) || PassFlag(in, 1)))
        {
            auto mask = [&](MeshBatchDraw d) {
                RS::SetField(d.mState, eRSField_DepthWrite, 0);
                RS::SetField(d.mState, eRSField_Stencil, 1);
                RS::SetField(d.mState, eRSField_StencilFunc, eRSCompare_Always);
                RS::SetField(d.mState, eRSField_StencilPassOp, eRSStencil_Replace);
                RS::SetField(d.mState, eRSField_StencilRef, in.mMaskWrite == kMeshMaskSet ? 0x40 : 0);
                RS::SetField(d.mState, eRSField_StencilWriteMask, 0x40);
                emit(d);
            };
            mask(add('d', PassFlag(in, 0) ? 0 : 1, eMeshSlot_DepthMask, depthKey()));
            if (PassFlag(in, 15))
                mask(add('e', 15, eMeshSlot_DepthMask, depthKey()));
        }
    }

    if (mainPresent && (mainDepthWrite || in.mbColorWrite))
    {
        const bool stencilSetUp = !in.mbTranslucent && in.mQualityLevel != 0 && in.mQualityLevel != 3;
        uint64_t key = 0;
        if (in.mbTranslucent)
            key = mainKey();
        else
        {
            const int32_t priority = stencilSetUp && (maskWrite || maskTest) ? in.mRenderLayer : 0;
            const float depth = mainDepthWrite ? in.mScaledRadius + in.mDistance : 1000.0f;
            key = MakeProgramSortKey(in.mLayer, priority, depth, SlotId(in, eMeshSlot_Main), in.mGeometryId);
        }
        MeshBatchDraw g = add('g', in.mMainPass, eMeshSlot_Main, key);
        if (stencilSetUp)
        {
            RS::SetField(g.mState, eRSField_StencilFunc, maskTest && !maskWrite ? eRSCompare_Equal : eRSCompare_Always);
            RS::SetField(g.mState, eRSField_Stencil, 1);
            RS::SetField(g.mState, eRSField_StencilPassOp, eRSStencil_Replace);
            RS::SetField(g.mState, eRSField_StencilRef, stencilWord);
            RS::SetField(g.mState, eRSField_StencilWriteMask, 0x3F);
        }
        RS::SetField(g.mState, eRSField_DepthWrite, mainDepthWrite ? 1 : 0);
        if (prePass)
        {
            // The pre-pass laid the depth down: the main pass draws where it matches.
            RS::SetField(g.mState, eRSField_DepthFunc, eRSCompare_Equal);
            RS::SetField(g.mState, eRSField_AlphaTest, 0);
            g.mDrawFlags &= ~kMeshDrawFlagAlphaTest;
        }
        if (!in.mbColorWrite)
            RS::SetField(g.mState, eRSField_ColorWriteMask, 0);
        if (in.mbTranslucent && in.mQualityLevel == 0)
            g.mDrawFlags = (g.mDrawFlags | kMeshDrawFlagLineDepthAlphaTest) & in.mFeatureMask;
        emit(g);

        if (lineIndex && in.mbCapability7 && in.mbLineVertices)
        {
            MeshBatchDraw h = add('h', 14, eMeshSlot_LinesAfterMain, depthKey());
            RS::SetField(h.mState, eRSField_DepthFunc, eRSCompare_Always);
            RS::SetField(h.mState, eRSField_DepthTest, 0);
            RS::SetField(h.mState, eRSField_AlphaTest, 0);
            RS::SetField(h.mState, eRSField_CullMode, 0);
            RS::SetField(h.mState, eRSField_DepthWrite, 0);
            h.mDrawFlags |= kMeshDrawFlagLinearDepthFetch;
            if (maskTest && !maskWrite)
                h.mDrawFlags |= kMeshDrawFlagLineStencilMaskTest;
            lines(h);
            emit(h);
        }
    }

    if (PassFlag(in, 12) && in.mbShadowMaterial && HasSlot(in, eMeshSlot_ShadowCaster))
    {
        MeshBatchDraw i = add('i', 12, eMeshSlot_ShadowCaster, depthKey());
        // What a shadow map holds is the casters' depth: the set's block leaves depth writes off.
        RS::SetField(i.mState, eRSField_DepthWrite, 1);
        RS::SetField(i.mState, eRSField_FrontClockwise, in.mShadowByte);
        const bool alphaClass =
            (in.mBlendMode >= 2 && in.mBlendMode <= 4) || (in.mBlendMode >= 10 && in.mBlendMode <= 14);
        if (alphaClass && (in.mViewKind == 3 || in.mViewKind == 4))
            RS::SetField(i.mState, eRSField_AlphaToCoverage, 1);
        else if (in.mQualityLevel == 3)
        {
            RS::SetField(i.mState, eRSField_SlopeDepthBias, 1);
            RS::SetField(i.mState, eRSField_ConstantDepthBias, 1);
        }
        if (in.mViewKind == 2 || in.mViewKind == 4)
        {
            i.mbShadowInstances = true;
            if (in.mbShadowIndirect)
                i.mIndirectOffset = 20u * static_cast<uint32_t>(in.mBatchIndex);
        }
        emit(i);
    }

    if (PassFlag(in, 13) && in.mbLinearDepthAlpha && HasSlot(in, eMeshSlot_LinearDepth))
    {
        MeshBatchDraw j = add('j', 13, eMeshSlot_LinearDepth, depthKey());
        RS::SetField(j.mState, eRSField_AlphaTest, 1);
        RS::SetField(j.mState, eRSField_DepthWrite, 0);
        RS::SetField(j.mState, eRSField_DepthTest, 1);
        RS::SetField(j.mState, eRSField_DepthFunc, eRSCompare_LessEqual);
        RS::SetField(j.mState, eRSField_Blend, 0);
        emit(j);
    }

    if (in.mbColorWrite && mainPresent && in.mbToonOutline)
    {
        const uint64_t key = in.mbTranslucent
                                 ? MakeDrawSortKey(in.mLayer, in.mRenderLayer, 1, in.mDistance)
                                 : MakeProgramSortKey(0, -0x8000, in.mDistance,
                                                      SlotId(in, eMeshSlot_ToonOutline), in.mGeometryId);
        MeshBatchDraw k = add('k', in.mMainPass, eMeshSlot_ToonOutline, key);
        RS::SetField(k.mState, eRSField_DepthWrite, !in.mbTranslucent && in.mbZWrite ? 1 : 0);
        emit(k);
    }

    if (in.mbColorWrite && in.mbGlowMaterial && PassFlag(in, 10))
        emit(add('l', 10, eMeshSlot_Glow, depthKey()));

    if (in.mbColorWrite && in.mViewKind == 0 && in.mbExtraPass && HasSlot(in, eMeshSlot_ExtraPass))
        emit(add('m', 11, eMeshSlot_ExtraPass, depthKey()));
    return count;
}

// The plan into an array of draws (the rules' own form, which the tests read).
[[gnu::always_inline]] inline int32_t PlanMeshBatchDrawsInline(const MeshBatchDrawInputs& in,
                                                                MeshBatchDraw (&out)[kMeshBatchDrawCapacity])
{
    int32_t count = 0;
    PlanMeshBatchDrawsEach(in, [&](const MeshBatchDraw& draw) { out[count++] = draw; });
    return count;
}
} // namespace MeshDrawPlanDetail
