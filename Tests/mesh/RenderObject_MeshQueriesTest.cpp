// The small queries of the mesh render object (depth writes for alpha, light groups, shadow
// casting, cinematic rigs, the light-environment mask, mesh handles, the global LOD scale) and the
// key delegates' equality and type checks.

#include <limits>

#include "MeshObjectFixture.h"
#include "mesh/MeshKeyDelegate.h"
#include "scene/light/CinematicLightRig.h"
#include "scene/light/LightManager.h"

namespace
{
using meshtest::MakeEnum;
using meshtest::MeshObjectTest;

TEST(MeshGlobalLODScale, ClampsBelowZeroNaNAndAboveOneThousand)
{
    const float before = GetGlobalLODScale();
    struct Case
    {
        float mValue;
        float mStored;
    };
    const Case cases[] = {{1.0f, 1.0f},
                          {0.0f, 0.0f},
                          {-2.0f, 0.0f},
                          {2.5f, 2.5f},
                          {999.0f, 999.0f},
                          {1000.0f, 1000.0f},
                          {5000.0f, 1000.0f},
                          {std::numeric_limits<float>::quiet_NaN(), 0.0f},
                          {std::numeric_limits<float>::infinity(), 1000.0f}};
    for (const Case& c : cases)
    {
        SetGlobalLODScale(c.mValue);
        EXPECT_EQ(GetGlobalLODScale(), c.mStored) << c.mValue;
    }
    SetGlobalLODScale(before);
}

TEST_F(MeshObjectTest, WritesDepthForAlphaFollowsConstantAlphaAndTheDepthKeys)
{
    RenderObject_Mesh* mesh = AddMeshAgent("Depth");
    ASSERT_NE(mesh, nullptr);
    struct Case
    {
        float mAlpha;
        float mMultiply;
        bool m3D;
        bool mWrite;
        bool mWriteAlpha;
        bool mForce;
        bool mWrites;
    };
    const Case cases[] = {
        {1.0f, 1.0f, true, true, false, false, true},   // opaque constant alpha
        {0.0f, 1.0f, true, true, false, false, true},   // fully transparent
        {0.5f, 1.0f, true, true, false, false, false},  // blended: the alpha key decides
        {0.5f, 1.0f, true, true, true, false, true},    // ... which is on
        {0.5f, 2.0f, true, true, false, false, true},   // the product is 1
        {1.0f, 1.0f, false, true, false, false, false}, // not 3D alpha
        {-1.0f, 1.0f, true, true, false, true, true},   // forced as alpha: the depth write
        {-1.0f, 1.0f, true, false, true, true, false},  // forced, depth write off
        {-1.0f, 1.0f, false, false, true, false, true}, // the alpha depth write
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.mAlpha << " x " << c.mMultiply << " 3d " << c.m3D << " write "
                                          << c.mWrite << " alpha " << c.mWriteAlpha << " force " << c.mForce);
        SetKey(mesh, "Render Constant Alpha", c.mAlpha);
        SetKey(mesh, "Render Constant Alpha Multiply", c.mMultiply);
        SetKey(mesh, "Render 3D Alpha", c.m3D);
        SetKey(mesh, "Render Depth Write", c.mWrite);
        SetKey(mesh, "Render Depth Write Alpha", c.mWriteAlpha);
        SetKey(mesh, "Render Force As Alpha", c.mForce);
        EXPECT_EQ(mesh->WritesDepthForAlpha(), c.mWrites);
    }
}

TEST_F(MeshObjectTest, LightEnvironmentMaskJoinsCastGroupsAndShadowCastingMaterials)
{
    RenderObject_Mesh* mesh = AddMeshAgent("Mask");
    ASSERT_NE(mesh, nullptr);
    struct Material
    {
        uint32_t mFlags;
        int32_t mGroup;
    };
    const Material materials[] = {
        {QXMaterialInstance::kFlagCastsShadows, -1},         // the object's group
        {QXMaterialInstance::kFlagCastsShadows, 4},  {0, 5}, // does not cast
        {QXMaterialInstance::kFlagCastsShadows, -2},         // none
        {QXMaterialInstance::kFlagCastsShadows, 40},         // clamped to 16
        {QXMaterialInstance::kFlagCastsShadows, -7},         // clamped to 0
    };
    for (const Material& m : materials)
    {
        QXMaterialInstance& instance = *mesh->mMaterialInstances.AddDefault();
        instance.mFlags = m.mFlags;
        instance.mLightEnvGroup = m.mGroup;
    }
    SetKey(mesh, "Render EnvLight Group", MakeEnum<EnumQXLightEnvGroup>(2));
    EXPECT_EQ(mesh->mEnvLightShadowGroupMask, (1u << 2) | (1u << 4) | (1u << 16) | (1u << 0));
    SetKey(mesh, "Render EnvLight Shadow Cast Groups", FlagsQXLightEnvGroupSet(0x100));
    EXPECT_EQ(mesh->mEnvLightShadowGroupMask, 0x100u | (1u << 2) | (1u << 4) | (1u << 16) | (1u << 0));

    mesh->mMaterialInstances.Truncate(0);
    mesh->mbPreparedToDraw = true;
    mesh->InvalidatePreparation();
    EXPECT_FALSE(mesh->mbPreparedToDraw);
    EXPECT_EQ(mesh->mEnvLightShadowGroupMask, 0x100u);
}

TEST_F(MeshObjectTest, MaterialTimeMarksEveryMaterial)
{
    RenderObject_Mesh* mesh = AddMeshAgent("Time");
    ASSERT_NE(mesh, nullptr);
    mesh->mMaterialInstances.AddDefault();
    mesh->mMaterialInstances.AddDefault();
    SetKey(mesh, "Render Material Time", 2.0f);
    for (int32_t i = 0; i < mesh->mMaterialInstances.GetSize(); ++i)
        EXPECT_NE(mesh->mMaterialInstances[i].mFlags & QXMaterialInstance::kFlagMaterialTimeChanged, 0u);
    EXPECT_EQ(mesh->GetMaterialInstanceCount(), 2);
    EXPECT_EQ(mesh->GetMaterialInstance(1), &mesh->mMaterialInstances[1]);
}

TEST_F(MeshObjectTest, LightGroupsShadowCastingAndRigs)
{
    RenderObject_Mesh* mesh = AddMeshAgent("Queries");
    ASSERT_NE(mesh, nullptr);
    EXPECT_FALSE(mesh->IsLitByLight(nullptr));
    EXPECT_FALSE(mesh->IsLitByLight2(mesh));
    EXPECT_TRUE(mesh->GetFirstMeshHandle().IsNull());

    // A triangle set with a shadow-caster program makes the object cast, unless casting is off.
    static const int sProgram = 0;
    MeshInstance& instance = *mesh->mMeshInstanceList.AddDefault();
    MeshLODInstance& lod = *instance.mLODs.AddDefault();
    MeshTriangleSetInstance& set = *lod.mTriangleSets[1].AddDefault();
    EXPECT_FALSE(mesh->PrepareForShadowCasting(0));
    set.mPassPrograms[6] = reinterpret_cast<const QXEffectProgram*>(&sProgram);
    EXPECT_TRUE(mesh->PrepareForShadowCasting(0));
    SetKey(mesh, "Render EnvLight Shadow Cast Enable", false);
    EXPECT_FALSE(mesh->PrepareForShadowCasting(0));

    // The rig is looked up by name among the scene's rigs.
    EXPECT_EQ(mesh->GetCinLightRig(), nullptr);
    SetKey(mesh, "Render CinLight Rig", Symbol("KeyRig.Queries"));
    EXPECT_EQ(mesh->GetCinLightRig(), nullptr);
    Agent* rigAgent = scenetest::SceneHolder::AddAgent(mScene, "KeyRig.Queries");
    ASSERT_NE(rigAgent, nullptr);
    auto* rig = new CinematicLightRig();
    rig->Init(rigAgent);
    ASSERT_TRUE(rigAgent->GetNode()->AddObjData(Symbol(), rig));
    EXPECT_EQ(mesh->GetCinLightRig(), rig);
    ASSERT_TRUE(rigAgent->GetNode()->RemoveObjData<CinematicLightRig>(Symbol()));
    EXPECT_EQ(mesh->GetCinLightRig(), nullptr) << "a rig that went is not answered";
}

TEST_F(MeshObjectTest, DelegatesOfBothKindsCompareByObjectAndMember)
{
    RenderObject_Mesh* mesh = AddMeshAgent("Delegates");
    ASSERT_NE(mesh, nullptr);
    FunctionBase* optimised = NewMeshKeyDelegate(mesh, &RenderObject_Mesh::SetBrushScale);
    FunctionBase* complex = NewMeshKeyDelegate(mesh, &RenderObject_Mesh::SetBrushScale, &mScene);
    FunctionBase* other = NewMeshKeyDelegate(mesh, &RenderObject_Mesh::SetBrushNearDetailBias);
    FunctionBase* otherSignature = NewMeshKeyDelegate(mesh, &RenderObject_Mesh::SetCulling);
    FunctionBase* plain = NewMethodDelegate(mesh, &RenderObject_Mesh::SetBrushScale);
    ASSERT_NE(optimised, nullptr);
    ASSERT_NE(complex, nullptr);
    EXPECT_TRUE(optimised->Equals(complex));
    EXPECT_TRUE(complex->Equals(optimised));
    EXPECT_TRUE(optimised->Equals(plain));
    EXPECT_FALSE(optimised->Equals(other));
    EXPECT_FALSE(optimised->Equals(otherSignature));
    EXPECT_FALSE(otherSignature->Equals(optimised));
    EXPECT_EQ(optimised->GetObject(), static_cast<void*>(mesh));
    EXPECT_EQ(complex->GetObject(), static_cast<void*>(&mScene));
    EXPECT_EQ(optimised->GetArgumentDescription(), GetMetaClassDescription<float>());

    // The ring entry reads only values of its own type; the direct entry always reads.
    const float value = 4.0f;
    const int32_t word = 7;
    optimised->Call(&word, GetMetaClassDescription<int32_t>());
    EXPECT_EQ(mesh->mBrushScale, 1.0f);
    optimised->Call(&value, GetMetaClassDescription<float>());
    EXPECT_EQ(mesh->mBrushScale, 4.0f);
    const Color colour(0.1f, 0.2f, 0.3f, 0.4f);
    FunctionBase* toon = NewMeshKeyDelegate(mesh, &RenderObject_Mesh::SetToonOutlineColor);
    toon->Call(&colour, GetMetaClassDescription<Color>());
    EXPECT_EQ(mesh->mToonOutlineColor, colour) << "all four channels";
    for (FunctionBase* d : {optimised, complex, other, otherSignature, plain, toon})
        delete d;
}
} // namespace
