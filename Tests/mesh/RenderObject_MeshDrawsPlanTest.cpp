// The plan of one batch's draws in one view (pass, state fields, sort key, program slot of each of
// the twelve draw kinds), the sort layer of blend modes, the triangle set's render state and the
// per-batch frustum test.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mesh/MeshDrawRules.h"
#include "render/effects/QXEffectProgram.h"
#include "render/frame/DrawSortKeys.h"
#include "streams/DataStream.h" // the program's members are destroyed here

namespace
{
using RS = QXRenderStateBlock;

uint32_t Bits(std::initializer_list<int> bits)
{
    uint32_t word = 0;
    for (int b : bits)
        word |= 1u << b;
    return word;
}

MeshBatchDrawInputs BaseInputs()
{
    MeshBatchDrawInputs in;
    in.mMainPass = 5;
    in.mQualityLevel = 0;
    in.mbCapability7 = true;
    in.mLayer = 0;
    in.mRenderLayer = 3;
    in.mOrder = 4;
    in.mDistance = 12.5f;
    in.mScaledRadius = 2.0f;
    in.mViewByte = 1;
    in.mDrawFlags = 0x4000 | 0x10;
    for (int slot = 0; slot < eMeshSlot_Count; ++slot)
        in.mSlotProgramIds[slot] = static_cast<uint64_t>(slot + 1) << 8;
    in.mGeometryId = 0x77u << 8;
    in.mSlotMask = 0x3FFF;
    return in;
}

std::string Steps(const MeshBatchDraw* draws, int32_t count)
{
    std::string steps;
    for (int32_t i = 0; i < count; ++i)
        steps += draws[i].mStep;
    return steps;
}

const MeshBatchDraw* Find(const MeshBatchDraw* draws, int32_t count, char step)
{
    for (int32_t i = 0; i < count; ++i)
        if (draws[i].mStep == step)
            return &draws[i];
    return nullptr;
}

struct ExpectedDraw
{
    char mStep;
    int32_t mPass;
    int32_t mSlot;
    uint64_t mKey;
};

void ExpectDraws(const MeshBatchDrawInputs& in, const std::vector<ExpectedDraw>& expected, const char* name)
{
    MeshBatchDraw draws[kMeshBatchDrawCapacity];
    const int32_t count = PlanMeshBatchDraws(in, draws);
    std::string wanted;
    for (const ExpectedDraw& e : expected)
        wanted += e.mStep;
    ASSERT_EQ(Steps(draws, count), wanted) << name;
    for (int32_t i = 0; i < count; ++i)
    {
        EXPECT_EQ(draws[i].mPassType, expected[i].mPass) << name << " step " << draws[i].mStep;
        EXPECT_EQ(draws[i].mProgramSlot, expected[i].mSlot) << name << " step " << draws[i].mStep;
        EXPECT_EQ(draws[i].mSortKey, expected[i].mKey) << name << " step " << draws[i].mStep;
    }
}

TEST(MeshBatchDrawPlan, TwelveDrawKindsWithPassesSlotsAndKeys)
{
    const MeshBatchDrawInputs base = BaseInputs();
    const float d = base.mDistance;
    const uint64_t depth = MakeDepthSortKey(d);
    const uint64_t* ids = base.mSlotProgramIds;

    // Opaque, depth writing, with a pre-pass, lines, shadow, toon outline, glow and the extra pass.
    MeshBatchDrawInputs opaque = base;
    opaque.mPassFlags = Bits({0, 5, 10, 11, 12, 13, 14});
    opaque.mLineIndex = 2;
    opaque.mbLineVertices = true;
    opaque.mbShadowMaterial = true;
    opaque.mbToonOutline = true;
    opaque.mbGlowMaterial = true;
    opaque.mbExtraPass = true;
    ExpectDraws(opaque,
                {{'a', 0, 3, MakeProgramSortKeyFlags(false, 3, false, d, ids[3])},
                 {'b', 13, 13, depth},
                 // The pre-pass wrote the depth: the main draw does not, and sorts at 1000.
                 {'g', 5, 0, MakeProgramSortKey(0, 0, 1000.0f, ids[0], base.mGeometryId)},
                 {'h', 14, 12, depth},
                 {'i', 12, 6, depth},
                 {'k', 5, 8, MakeProgramSortKey(0, -0x8000, d, ids[8], base.mGeometryId)},
                 {'l', 10, 7, depth},
                 {'m', 11, 9, depth}},
                "opaque");

    // Translucent with depth for alpha, a mask write, linear depth and a toon outline.
    MeshBatchDrawInputs translucent = base;
    translucent.mPassFlags = Bits({0, 6, 13, 15});
    translucent.mMainPass = 6;
    translucent.mbTranslucent = true;
    translucent.mbZ3DAlpha = true;
    translucent.mLayer = 2;
    translucent.mMaskWrite = kMeshMaskSet;
    translucent.mbLinearDepthAlpha = true;
    translucent.mbToonOutline = true;
    const uint64_t main = MakeDrawSortKey(2, 3, 4, d);
    ExpectDraws(translucent,
                {{'f', 6, 1, main},
                 {'d', 0, 1, depth},
                 {'e', 15, 1, depth},
                 {'g', 6, 0, main},
                 {'j', 13, 10, depth},
                 {'k', 6, 8, MakeDrawSortKey(2, 3, 1, d)}},
                "translucent");

    // A mask write without the depth pass goes to pass 1; no colour write draws only what writes depth.
    MeshBatchDrawInputs maskOnly = base;
    maskOnly.mPassFlags = Bits({1, 5});
    maskOnly.mMaskWrite = kMeshMaskClear;
    maskOnly.mbColorWrite = false;
    maskOnly.mbToonOutline = true;
    maskOnly.mbGlowMaterial = true;
    ExpectDraws(maskOnly,
                {{'d', 1, 1, depth}, {'g', 5, 0, MakeProgramSortKey(0, 0, 2.0f + d, ids[0], base.mGeometryId)}},
                "mask only");

    // Missing slots leave the shadow, linear-depth and extra-pass draws out.
    MeshBatchDrawInputs noSlots = opaque;
    noSlots.mbLinearDepthAlpha = true;
    noSlots.mSlotMask = 0x3FFF & ~Bits({6, 9, 10});
    MeshBatchDraw draws[kMeshBatchDrawCapacity];
    EXPECT_EQ(Steps(draws, PlanMeshBatchDraws(noSlots, draws)), "abghkl");
}

// The batch draws hand the plan the set's program table rather than a mask and ids: each slot's
// presence and id read from the table must plan what the mask and ids made from it plan.
TEST(MeshBatchDrawPlan, TheSetsProgramTablePlansAsItsMaskAndIds)
{
    QXEffectProgram programs[eMeshSlot_Count];
    const QXEffectProgram* table[eMeshSlot_Count] = {};
    for (int slot = 0; slot < eMeshSlot_Count; ++slot)
    {
        programs[slot].mDynamicSet = 0x1000u * static_cast<uint32_t>(slot + 1) + 7u;
        // Every slot but the shadow caster's, the linear depth's and the extra pass's holds one.
        if (slot != eMeshSlot_ShadowCaster && slot != eMeshSlot_LinearDepth && slot != eMeshSlot_ExtraPass)
            table[slot] = &programs[slot];
    }
    MeshBatchDrawInputs everything = BaseInputs();
    everything.mPassFlags = Bits({0, 5, 10, 11, 12, 13, 14});
    everything.mLineIndex = 2;
    everything.mbLineVertices = true;
    everything.mbShadowMaterial = true;
    everything.mbToonOutline = true;
    everything.mbGlowMaterial = true;
    everything.mbExtraPass = true;
    everything.mbLinearDepthAlpha = true;
    MeshBatchDrawInputs noPrePass = everything;
    noPrePass.mPassFlags &= ~1u;
    MeshBatchDrawInputs normals = everything;
    normals.mbPrePassNormals = false;
    for (const MeshBatchDrawInputs& variant : {everything, noPrePass, normals})
    {
        MeshBatchDrawInputs fromIds = variant;
        fromIds.mSlotMask = 0;
        for (int slot = 0; slot < eMeshSlot_Count; ++slot)
        {
            fromIds.mSlotMask |= (table[slot] != nullptr ? 1u : 0u) << slot;
            fromIds.mSlotProgramIds[slot] = GetMeshProgramSortId(table[slot]);
        }
        MeshBatchDrawInputs fromTable = variant;
        fromTable.mSlotMask = 0x3FFF; // not read when the table is given
        for (uint64_t& id : fromTable.mSlotProgramIds)
            id = 0xFFu << 8;
        fromTable.mpSlotPrograms = table;

        MeshBatchDraw wanted[kMeshBatchDrawCapacity];
        MeshBatchDraw planned[kMeshBatchDrawCapacity];
        const int32_t count = PlanMeshBatchDraws(fromIds, wanted);
        ASSERT_GT(count, 3);
        ASSERT_EQ(Steps(planned, PlanMeshBatchDraws(fromTable, planned)), Steps(wanted, count));
        for (int32_t i = 0; i < count; ++i)
        {
            EXPECT_EQ(planned[i].mProgramSlot, wanted[i].mProgramSlot) << wanted[i].mStep;
            EXPECT_EQ(planned[i].mSortKey, wanted[i].mSortKey) << wanted[i].mStep;
            EXPECT_EQ(planned[i].mPassType, wanted[i].mPassType) << wanted[i].mStep;
        }
    }
}

TEST(MeshBatchDrawPlan, OpaqueWithoutDepthWriteSortsAtOneThousand)
{
    MeshBatchDrawInputs in = BaseInputs();
    in.mPassFlags = Bits({0, 5});
    in.mbZWrite = false;
    MeshTriangleSetStateInputs state;
    state.mZFunc = 4;
    uint32_t flags = 0;
    in.mState = BuildMeshTriangleSetState(state, flags);

    MeshBatchDraw draws[kMeshBatchDrawCapacity];
    ASSERT_EQ(Steps(draws, PlanMeshBatchDraws(in, draws)), "g");
    EXPECT_EQ(draws[0].mSortKey, MakeProgramSortKey(0, 0, 1000.0f, in.mSlotProgramIds[0], in.mGeometryId));
    EXPECT_EQ(RS::GetField(draws[0].mState, eRSField_DepthFunc), 3u);
    EXPECT_EQ(RS::GetField(draws[0].mState, eRSField_DepthWrite), 0u);
}

TEST(MeshBatchDrawPlan, StateFieldsOfTheDraws)
{
    MeshBatchDrawInputs in = BaseInputs();
    in.mPassFlags = Bits({0, 5, 12, 14});
    in.mLineIndex = 3;
    in.mbLineVertices = true;
    in.mbShadowMaterial = true;
    in.mLightEnvMode = 3;
    in.mMaskTest = kMeshMaskSet;
    in.mShadowByte = 1;
    in.mViewKind = 4;
    in.mBlendMode = 2;
    in.mbShadowIndirect = true;
    in.mBatchIndex = 5;
    MeshBatchDraw draws[kMeshBatchDrawCapacity];
    const int32_t count = PlanMeshBatchDraws(in, draws);
    ASSERT_EQ(Steps(draws, count), "abghi");

    const MeshBatchDraw* a = Find(draws, count, 'a');
    EXPECT_EQ(RS::GetField(a->mState, eRSField_Stencil), 1u);
    EXPECT_EQ(RS::GetField(a->mState, eRSField_StencilPassOp), 2u);
    EXPECT_EQ(RS::GetField(a->mState, eRSField_StencilRef), 3u + 0x40u); // a test of Set with no write
    EXPECT_EQ(RS::GetField(a->mState, eRSField_StencilWriteMask), 0x3Fu);
    EXPECT_EQ(RS::GetField(a->mState, eRSField_DepthWrite), 1u);

    const MeshBatchDraw* b = Find(draws, count, 'b');
    EXPECT_TRUE(b->mbLines);
    EXPECT_EQ(b->mIndirectOffset, 60u);
    EXPECT_EQ(RS::GetField(b->mState, eRSField_DepthFunc), 3u);
    EXPECT_EQ(RS::GetField(b->mState, eRSField_CullMode), 0u);

    // After a pre-pass the main draw tests for equal depth and drops the alpha test.
    const MeshBatchDraw* g = Find(draws, count, 'g');
    EXPECT_EQ(RS::GetField(g->mState, eRSField_DepthFunc), 2u);
    EXPECT_EQ(RS::GetField(g->mState, eRSField_DepthWrite), 0u);
    EXPECT_EQ(g->mDrawFlags & kMeshDrawFlagAlphaTest, 0u);
    EXPECT_EQ(g->mDrawFlags & 0x10u, 0x10u);

    const MeshBatchDraw* h = Find(draws, count, 'h');
    EXPECT_TRUE(h->mbLines);
    EXPECT_EQ(h->mIndirectOffset, 60u);
    EXPECT_EQ(RS::GetField(h->mState, eRSField_DepthFunc), 7u);
    EXPECT_EQ(RS::GetField(h->mState, eRSField_DepthTest), 0u);
    EXPECT_EQ(h->mDrawFlags & (kMeshDrawFlagLinearDepthFetch | kMeshDrawFlagLineStencilMaskTest),
              kMeshDrawFlagLinearDepthFetch | kMeshDrawFlagLineStencilMaskTest);

    const MeshBatchDraw* i = Find(draws, count, 'i');
    EXPECT_EQ(RS::GetField(i->mState, eRSField_FrontClockwise), 1u);
    EXPECT_EQ(RS::GetField(i->mState, eRSField_AlphaToCoverage), 1u);
    EXPECT_TRUE(i->mbShadowInstances);
    EXPECT_EQ(i->mIndirectOffset, 100u);
}

// A shadow caster's draw writes its depth into the shadow map (the set's block, as the main draw
// after a pre-pass shows, leaves depth writes off), with the set's own depth test.
TEST(MeshBatchDrawPlan, TheShadowCasterDrawWritesDepth)
{
    MeshBatchDrawInputs in = BaseInputs();
    in.mPassFlags = Bits({12});
    in.mbShadowMaterial = true;
    for (const int32_t kind : {0, 2})
    {
        in.mViewKind = kind;
        MeshBatchDraw draws[kMeshBatchDrawCapacity];
        ASSERT_EQ(Steps(draws, PlanMeshBatchDraws(in, draws)), "i") << kind;
        EXPECT_EQ(RS::GetField(draws[0].mState, eRSField_DepthWrite), 1u) << kind;
        EXPECT_EQ(RS::GetField(draws[0].mState, eRSField_DepthFunc), RS::GetField(in.mState, eRSField_DepthFunc))
            << kind;
    }
}

TEST(MeshBatchDrawPlan, LinesOnlyWithCapabilitySevenAndStencilSetUpOnlyAtMiddleLevels)
{
    MeshBatchDrawInputs in = BaseInputs();
    in.mPassFlags = Bits({0, 5});
    in.mLineIndex = 0;
    in.mbLineVertices = true;
    in.mbCapability7 = false;
    MeshBatchDraw draws[kMeshBatchDrawCapacity];
    EXPECT_EQ(Steps(draws, PlanMeshBatchDraws(in, draws)), "ag");

    in.mPassFlags = Bits({5});
    in.mMaskTest = kMeshMaskClear;
    for (int32_t level = 0; level < 4; ++level)
    {
        in.mQualityLevel = level;
        ASSERT_EQ(PlanMeshBatchDraws(in, draws), 1);
        const bool setUp = level == 1 || level == 2;
        EXPECT_EQ(RS::GetField(draws[0].mState, eRSField_Stencil), setUp ? 1u : 0u) << level;
        EXPECT_EQ(GetSortKeyPriority(draws[0].mSortKey), setUp ? in.mRenderLayer : 0) << level;
        EXPECT_EQ(RS::GetField(draws[0].mState, eRSField_StencilFunc), setUp ? 2u : 0u) << level;
    }
}

TEST(MeshSortLayer, BlendModesAndTranslucency)
{
    for (int32_t mode = -1; mode <= 15; ++mode)
    {
        int32_t expected = 0;
        if (mode == 1 || (mode >= 5 && mode <= 9))
            expected = 2;
        else if ((mode >= 2 && mode <= 4) || (mode >= 10 && mode <= 14))
            expected = 1;
        EXPECT_EQ(GetBlendModeSortLayer(mode, false), expected) << mode;
        EXPECT_EQ(GetBlendModeSortLayer(mode, true), 2) << mode;
    }
}

TEST(MeshTriangleSetState, DepthCullingColourMaskAndRenderMask)
{
    struct Case
    {
        const char* mName;
        MeshTriangleSetStateInputs mIn;
        uint32_t mCull;
        uint32_t mStencil;
        uint32_t mStencilFunc;
        uint32_t mStencilRef;
    };
    MeshTriangleSetStateInputs twoSided;
    twoSided.mbTwoSided = true;
    MeshTriangleSetStateInputs twoSidedOutline = twoSided;
    twoSidedOutline.mbToonOutline = true;
    MeshTriangleSetStateInputs testSet;
    testSet.mMaskTest = kMeshMaskSet;
    MeshTriangleSetStateInputs testClear;
    testClear.mMaskTest = kMeshMaskClear;
    MeshTriangleSetStateInputs testAndWrite = testSet;
    testAndWrite.mMaskWrite = kMeshMaskSet;
    const Case cases[] = {
        {"default", MeshTriangleSetStateInputs{}, 1, 0, 7, 0},
        {"two-sided", twoSided, 0, 0, 7, 0},
        {"two-sided outline culls", twoSidedOutline, 1, 0, 7, 0},
        {"mask test set", testSet, 1, 1, 2, 0x40},
        {"mask test clear", testClear, 1, 1, 2, 0},
        {"test with a write", testAndWrite, 1, 0, 7, 0},
    };
    for (const Case& c : cases)
    {
        uint32_t flags = 0;
        const QXRenderStateBlock state = BuildMeshTriangleSetState(c.mIn, flags);
        EXPECT_EQ(RS::GetField(state, eRSField_CullMode), c.mCull) << c.mName;
        EXPECT_EQ(RS::GetField(state, eRSField_Stencil), c.mStencil) << c.mName;
        EXPECT_EQ(RS::GetField(state, eRSField_StencilFunc), c.mStencilFunc) << c.mName;
        EXPECT_EQ(RS::GetField(state, eRSField_StencilRef), c.mStencilRef) << c.mName;
        EXPECT_EQ(RS::GetField(state, eRSField_DepthFunc), static_cast<uint32_t>(c.mIn.mZFunc - 1)) << c.mName;
        EXPECT_EQ(RS::GetField(state, eRSField_DepthTest), 1u) << c.mName;
        EXPECT_EQ(RS::GetField(state, eRSField_StencilReadMask), c.mStencil != 0 ? 0x40u : 0u) << c.mName;
    }
    // The blend mode's alpha feature masks the colour write to rgb; flags are only added.
    for (int32_t mode = 0; mode <= 14; ++mode)
    {
        MeshTriangleSetStateInputs in;
        in.mBlendMode = mode;
        uint32_t flags = 0x1;
        const QXRenderStateBlock state = BuildMeshTriangleSetState(in, flags);
        EXPECT_EQ(flags & 0x1u, 0x1u) << mode;
        EXPECT_EQ(RS::GetField(state, eRSField_ColorWriteMask), (flags & 0x8000u) != 0 ? 7u : 15u) << mode;
    }
}

TEST(MeshBatchCulling, SphereBehindAnyPlaneScaledByTheObject)
{
    Vector4 planes[6];
    for (Vector4& p : planes)
        p = Vector4(0.0f, 0.0f, 0.0f, 1.0f);
    planes[2] = Vector4(1.0f, 0.0f, 0.0f, 0.0f); // keeps x >= 0
    // Centre at x = -1, radius 0.5: behind at scale 1 (-1 < -0.5), and at scale 2 (-2 < -1).
    EXPECT_TRUE(IsMeshSphereOutsidePlanes(planes, Vector3(-1.0f, 0.0f, 0.0f), 0.5f, 1.0f));
    EXPECT_TRUE(IsMeshSphereOutsidePlanes(planes, Vector3(-1.0f, 0.0f, 0.0f), 0.5f, 2.0f));
    // Touching the plane stays in.
    EXPECT_FALSE(IsMeshSphereOutsidePlanes(planes, Vector3(-0.5f, 0.0f, 0.0f), 0.5f, 1.0f));
    EXPECT_FALSE(IsMeshSphereOutsidePlanes(planes, Vector3(0.0f, 0.0f, 0.0f), 0.1f, 3.0f));
}
TEST(MeshPrePassNormals, BrushesMissingLinearDepthOrOcclusionFromThePrePass)
{
    const struct
    {
        bool mbBrush, mbLinearDepth, mbHBAO;
        int32_t mType;
        bool mbNormals;
    } cases[] = {
        {false, true, false, 0, false}, {true, true, false, 1, true},  {false, false, false, 1, true},
        {false, true, true, 0, true},   {false, true, true, 1, false}, {false, true, true, -1, false},
    };
    for (const auto& c : cases)
    {
        MeshPrePassNormalsInputs in;
        in.mbBrush = c.mbBrush;
        in.mbLinearDepth = c.mbLinearDepth;
        in.mbHBAOEnabled = c.mbHBAO;
        in.mHBAONormalsType = c.mType;
        EXPECT_EQ(MeshPrePassWritesNormals(in), c.mbNormals)
            << c.mbBrush << c.mbLinearDepth << c.mbHBAO << " type " << c.mType;
    }
}
} // namespace
