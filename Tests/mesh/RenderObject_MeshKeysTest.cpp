// The mesh render object's key setters: each key's field, dirty bits and change counts, nothing
// for an equal value or a NaN, values of another type ignored, and the rules of the alpha, scale
// and texture-override keys.

#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "MeshObjectFixture.h"
#include "render/states/RenderStateBlock.h"

namespace
{
using meshtest::MakeEnum;
using meshtest::MeshObjectTest;
using M = RenderObject_Mesh;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

struct KeyCase
{
    const char* mpName;
    std::function<void(M*)> mSet;   // writes the key with a value other than the default
    std::function<bool(M*)> mHolds; // the field holds that value
    uint32_t mDirty;                // the bits the change sets
    int32_t mStructural;            // structural change counts
};

template <class T>
std::function<void(M*)> Write(const char* key, T value)
{
    return [key, value](M* mesh) {
        PropertySet* props = mesh->mpAgent->GetAgentProps();
        props->SetKeyValue(Symbol(key), value);
        props->CallPendingKeyCallbacks(true);
    };
}

#define KEY_CASE(name, value, holds, dirty, structural)                         \
    KeyCase                                                                     \
    {                                                                           \
        name, Write(name, value), [](M* m) { return holds; }, dirty, structural \
    }

std::vector<KeyCase> KeyCases()
{
    const Handle<D3DMesh> box = meshtest::MeshNamed("box.d3dmesh");
    DCArray<Handle<D3DMesh>> list;
    *list.AddDefault() = meshtest::MeshNamed("arm.d3dmesh");
    ZTestFunction always;
    always.mZTestType = 7;
    CameraFacingTypes facing;
    facing.mCameraFacingType = 2;
    return {
        KEY_CASE("Render Brush Scale", 2.0f, m->mBrushScale == 2.0f, 0x01, 1),
        KEY_CASE("Render Brush Near Detail Bias", 0.5f, m->mBrushNearDetailBias == 0.5f, 0x01, 1),
        KEY_CASE("Render Brush Far Detail Bias", 0.5f, m->mBrushFarDetailBias == 0.5f, 0x01, 1),
        KEY_CASE("Render Brush Scale By Vertex", true, m->mbBrushScaleByVertex, 0x01, 1),
        KEY_CASE("Render Brush Force Enable", true, m->mbBrushForceEnable, 0x01, 1),
        KEY_CASE("Render Depth Test", false, !m->mbZTest, 0x10, 1),
        KEY_CASE("Render Depth Write", false, !m->mbZWrite, 0x10, 1),
        KEY_CASE("Render Color Write", false, !m->mbColorWrite, 0x10, 1),
        KEY_CASE("Render Depth Test Function", always, m->mZFunc.mZTestType == 7, 0x10, 1),
        KEY_CASE("Render Mask Write", MakeEnum<EnumRenderMaskWrite>(2), m->mMaskWrite.mVal == 2, 0x10, 1),
        KEY_CASE("Render Mask Test", MakeEnum<EnumRenderMaskTest>(3), m->mMaskTest.mVal == 3, 0x10, 1),
        KEY_CASE("Force Write Linear Depth", true, m->mbForceWriteLinearDepth, 0x10, 1),
        KEY_CASE("Render After Post-Effects", true, m->mbAfterPostEffects, 0x10, 1),
        KEY_CASE("Render FX Color Enabled", false, !m->mbFXColorActive, 0x20, 1),
        KEY_CASE("Render Emission Color", Color(0.5f, 0.25f, 0.0f, 0.9f),
                 (m->mConstantEmission == Color(0.5f, 0.25f, 0.0f, 0.0f)), 0x08, 1),
        KEY_CASE("Render Color Correction", 0.7f, m->mConstantEmission.a == 0.7f, 0x08, 1),
        KEY_CASE("Render Disable Light Bake", true, m->mbDisableLightBake, 0x08, 1),
        KEY_CASE("Render LightEnv Enable", true, m->mbLightEnvEnable, 0x88, 1),
        KEY_CASE("Render LightEnv Reflection Enable", true, m->mbLightEnvReflectionEnable, 0x20, 1),
        KEY_CASE("Render LightEnv Intensity", 2.0f, m->mLightEnvIntensity == 2.0f, 0x08, 1),
        KEY_CASE("Render LightEnv Reflection Intensity", 2.0f, m->mLightEnvReflectionIntensity == 2.0f, 0x01, 1),
        KEY_CASE("Render Diffuse Color", Color(1.0f, 1.0f, 1.0f, 0.5f), (m->mDiffuseColor.a == 0.5f), 0x01, 1),
        KEY_CASE("Render Global Scale", 2.0f,
                 (m->mObjectScale == 2.0f && m->mScale == Vector3(2.0f, 2.0f, 2.0f) && m->mMaxScale == 2.0f &&
                  m->mbScaledUp),
                 0x11, 2),
        KEY_CASE("Render Axis Scale", Vector3(0.5f, -0.75f, 0.25f),
                 (m->mScale == Vector3(0.5f, -0.75f, 0.25f) && m->mMaxScale == 0.75f && !m->mbScaledUp), 0x11, 2),
        KEY_CASE("Render Constant Alpha", 0.5f, (m->mAlphaStreamValue == 0.5f && m->mbConstantAlpha), 0x11, 1),
        KEY_CASE("Render Constant Alpha Multiply", 0.5f, m->mAlphaMultiply == 0.5f, 0x11, 1),
        // Counted as no change at all: the material time marks the materials instead.
        KEY_CASE("Render Material Time", 1.5f, m->mMaterialTime == 1.5f, 0x01, 0),
        KEY_CASE("D3D Mesh", box, m->mhMesh.GetObjectName() == Symbol("box.d3dmesh"), 0, 0),
        KEY_CASE("D3D Mesh List", list, m->mMeshList.GetSize() == 1, 0, 0),
        KEY_CASE("Render EnvLight Group", MakeEnum<EnumQXLightEnvGroup>(3), m->mEnvLightGroup.mVal == 3, 0, 0),
        KEY_CASE("Render EnvLight Shadow Cast Groups", FlagsQXLightEnvGroupSet(0x5),
                 (m->mEnvLightShadowGroupMask == 0x5), 0, 0),
        KEY_CASE("Render LightEnv Node", Symbol("Neck"), m->mLightEnvNodeName == Symbol("Neck"), 0, 0),
        KEY_CASE("Render CinLight Rig", Symbol("rig_key"), m->mCinLightRigName == Symbol("rig_key"), 0, 0),
        KEY_CASE("Camera Facing", true, m->mbCameraFacing, 0, 0),
        KEY_CASE("Camera Facing Type", facing, m->mCamFacingType.mCameraFacingType == 2, 0, 0),
        KEY_CASE("Render Layer", int32_t(6), m->mRenderLayer == 6, 0, 0),
        KEY_CASE("Render Depth Write Alpha", true, m->mbZWriteAlpha, 0, 0),
        KEY_CASE("Render 3D Alpha", true, m->mbZ3DAlpha, 0, 0),
        KEY_CASE("Render Force As Alpha", true, m->mbForceAsAlpha, 0, 0),
        KEY_CASE("Render Cull", false, !m->mbCulling, 0, 0),
        KEY_CASE("Motion Blur Enabled", false, !m->mbMotionBlurEnabled, 0, 0),
        KEY_CASE("Render Toon Outline", false, !m->mbRenderToonOutline, 0, 0),
        KEY_CASE("Toon Outline Color", Color(0.1f, 0.2f, 0.3f, 0.4f),
                 (m->mToonOutlineColor == Color(0.1f, 0.2f, 0.3f, 0.4f)), 0, 0),
        KEY_CASE("Override Toon Outline Color", true, m->mbOverrideToonOutlineColor, 0, 0),
        KEY_CASE("Render NPR Line Falloff", 10.0f, (m->mNPRLineFalloff == 10.0f && m->mNPRLineAlphaFalloff == 10.0f), 0,
                 0),
        KEY_CASE("Render NPR Line Bias", 0.25f, (m->mNPRLineBias == 0.25f && m->mNPRLineAlphaBias == 0.25f), 0, 0),
        KEY_CASE("Render NPR Line Falloff Override", 3.0f,
                 (m->mNPRLineFalloffBiasOverride == 3.0f && m->mNPRLineAlphaFalloffBiasOverride == 3.0f), 0, 0),
        KEY_CASE("Render LOD Scale", 0.5f, m->mLODScale == 0.5f, 0, 0),
        KEY_CASE("Render LOD Bias", int32_t(2), m->mLODBias == 2, 0, 0),
        KEY_CASE("Render EnvLight Shadow Cast Enable", false, !m->mbEnvLightShadowCastEnable, 0, 0),
        KEY_CASE("Runtime: Visible", false, !m->HasCategory(RenderObjectInterface::kCategoryVisible), 0, 0),
        KEY_CASE("Render Static", true, (m->IsStatic() && m->HasCategory(RenderObjectInterface::kCategoryStatic)), 0,
                 0),
    };
}

TEST_F(MeshObjectTest, EveryKeyReachesItsFieldWithItsDirtyBitsOnlyOnChange)
{
    for (const KeyCase& c : KeyCases())
    {
        SCOPED_TRACE(c.mpName);
        RenderObject_Mesh* mesh = AddMeshAgent(c.mpName);
        ASSERT_NE(mesh, nullptr);
        mesh->mbPreparedToDraw = true;
        Clean(mesh);
        ASSERT_FALSE(c.mHolds(mesh)) << "the case's value is the default";
        c.mSet(mesh);
        EXPECT_TRUE(c.mHolds(mesh));
        EXPECT_EQ(mesh->mRenderDirty, c.mDirty);
        EXPECT_EQ(mesh->mStructuralChangeCount, c.mStructural);
        const std::string name = c.mpName;
        const bool unprepares = name == "D3D Mesh" || name == "D3D Mesh List" || name == "Render EnvLight Group";
        EXPECT_EQ(mesh->mbPreparedToDraw, !unprepares);

        // The same value again: nothing moves.
        mesh->mbPreparedToDraw = true;
        Clean(mesh);
        c.mSet(mesh);
        EXPECT_TRUE(c.mHolds(mesh));
        EXPECT_EQ(mesh->mRenderDirty, 0u);
        EXPECT_EQ(mesh->mChangeCount, 0);
        EXPECT_EQ(mesh->mStructuralChangeCount, 0);
        EXPECT_TRUE(mesh->mbPreparedToDraw) << "an equal value does not unprepare";
    }
}

TEST_F(MeshObjectTest, DirtyBitsAccumulateAcrossKeys)
{
    RenderObject_Mesh* mesh = AddMeshAgent("Accumulate");
    ASSERT_NE(mesh, nullptr);
    mesh->mbPreparedToDraw = true;
    Clean(mesh);
    SetKey(mesh, "Render Brush Scale", 1.5f);
    EXPECT_EQ(mesh->mRenderDirty, 0x01u);
    SetKey(mesh, "Render Constant Alpha", 0.25f);
    EXPECT_EQ(mesh->mRenderDirty, 0x11u);
    SetKey(mesh, "D3D Mesh", meshtest::MeshNamed("box.d3dmesh"));
    EXPECT_FALSE(mesh->mbPreparedToDraw) << "the next update prepares the object again";
    const int32_t changes = mesh->mChangeCount;
    const int32_t structural = mesh->mStructuralChangeCount;
    SetKey(mesh, "Render Brush Scale", 1.5f);
    SetKey(mesh, "Render Constant Alpha", 0.25f);
    SetKey(mesh, "D3D Mesh", meshtest::MeshNamed("box.d3dmesh"));
    EXPECT_EQ(mesh->mChangeCount, changes);
    EXPECT_EQ(mesh->mStructuralChangeCount, structural);
}

TEST_F(MeshObjectTest, NaNIsNeverAChange)
{
    struct NaNCase
    {
        const char* mpName;
        std::function<void(M*)> mSet;
        std::function<bool(M*)> mUnchanged;
    };
    const NaNCase cases[] = {
        {"Render Brush Scale", Write("Render Brush Scale", kNaN), [](M* m) { return m->mBrushScale == 1.0f; }},
        {"Render Global Scale", Write("Render Global Scale", kNaN), [](M* m) { return m->mObjectScale == 1.0f; }},
        {"Render Axis Scale", Write("Render Axis Scale", Vector3(kNaN, 1.0f, 1.0f)),
         [](M* m) { return m->mAxisScale == Vector3(1.0f, 1.0f, 1.0f); }},
        {"Render Constant Alpha Multiply", Write("Render Constant Alpha Multiply", kNaN),
         [](M* m) { return m->mAlphaMultiply == 1.0f; }},
        {"Render Color Correction", Write("Render Color Correction", kNaN),
         [](M* m) { return m->mConstantEmission.a == 0.0f; }},
        {"Render LightEnv Intensity", Write("Render LightEnv Intensity", kNaN),
         [](M* m) { return m->mLightEnvIntensity == 1.0f; }},
        {"Render Material Time", Write("Render Material Time", kNaN), [](M* m) { return m->mMaterialTime == 0.0f; }},
        {"Render Diffuse Color", Write("Render Diffuse Color", Color(kNaN, 1.0f, 1.0f, 1.0f)),
         [](M* m) { return m->mDiffuseColor == Color(1.0f, 1.0f, 1.0f, 1.0f); }},
        {"Render Emission Color", Write("Render Emission Color", Color(kNaN, 0.0f, 0.0f, 0.0f)),
         [](M* m) { return m->mConstantEmission == Color(0.0f, 0.0f, 0.0f, 0.0f); }},
        {"Render Constant Alpha", Write("Render Constant Alpha", kNaN),
         [](M* m) { return m->mAlphaStreamValue == -1.0f && !m->mbConstantAlpha; }},
    };
    for (const NaNCase& c : cases)
    {
        SCOPED_TRACE(c.mpName);
        RenderObject_Mesh* mesh = AddMeshAgent(c.mpName);
        ASSERT_NE(mesh, nullptr);
        Clean(mesh);
        c.mSet(mesh);
        EXPECT_TRUE(c.mUnchanged(mesh));
        EXPECT_EQ(mesh->mRenderDirty, 0u);
        EXPECT_EQ(mesh->mChangeCount, 0);
    }
}

TEST_F(MeshObjectTest, ConstantAlphaBelowZeroOrNaNIsMinusOne)
{
    RenderObject_Mesh* mesh = AddMeshAgent("Alpha");
    ASSERT_NE(mesh, nullptr);
    struct AlphaCase
    {
        float mFrom;
        float mValue;
        float mStored;
        bool mOn;
        bool mChanged;
    };
    const AlphaCase cases[] = {
        {-1.0f, -0.5f, -1.0f, false, false}, {-1.0f, 0.0f, 0.0f, true, true},    {0.0f, -0.5f, -1.0f, false, true},
        {0.5f, kNaN, -1.0f, false, true},    {-1.0f, kNaN, -1.0f, false, false}, {-1.0f, -1e30f, -1.0f, false, false},
        {0.25f, 1.0f, 1.0f, true, true},
    };
    for (const AlphaCase& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.mFrom << " -> " << c.mValue);
        SetKey(mesh, "Render Constant Alpha", c.mFrom);
        ASSERT_EQ(mesh->mAlphaStreamValue, c.mFrom);
        Clean(mesh);
        SetKey(mesh, "Render Constant Alpha", c.mValue);
        EXPECT_EQ(mesh->mAlphaStreamValue, c.mStored);
        EXPECT_EQ(mesh->mbConstantAlpha, c.mOn);
        EXPECT_EQ(mesh->mRenderDirty, c.mChanged ? 0x11u : 0u);
    }
}

TEST_F(MeshObjectTest, ConstantAlphaTellsTheMaterialsWhetherTheyBlend)
{
    RenderObject_Mesh* mesh = AddMeshAgent("Blend");
    ASSERT_NE(mesh, nullptr);
    mesh->mMaterialInstances.AddDefault();
    mesh->mMaterialInstances.AddDefault();
    struct BlendCase
    {
        float mAlpha;
        float mMultiply;
        bool mBlended;
    };
    for (const BlendCase& c :
         {BlendCase{0.5f, 1.0f, true}, BlendCase{1.0f, 1.0f, false}, BlendCase{0.0f, 1.0f, true},
          BlendCase{0.8f, 2.0f, false}, BlendCase{0.8f, 0.5f, true}, BlendCase{-1.0f, 0.5f, false}})
    {
        SCOPED_TRACE(::testing::Message() << c.mAlpha << " x " << c.mMultiply);
        SetKey(mesh, "Render Constant Alpha Multiply", c.mMultiply);
        SetKey(mesh, "Render Constant Alpha", c.mAlpha);
        for (int32_t i = 0; i < mesh->mMaterialInstances.GetSize(); ++i)
            EXPECT_EQ((mesh->mMaterialInstances[i].mFlags & QXMaterialInstance::kFlagSeeThrough) != 0, c.mBlended);
    }
}

TEST_F(MeshObjectTest, SmallAxisScaleChangesAreIgnored)
{
    RenderObject_Mesh* mesh = AddMeshAgent("Axis");
    ASSERT_NE(mesh, nullptr);
    struct AxisCase
    {
        Vector3 mValue;
        bool mTaken;
    };
    for (const AxisCase& c : {AxisCase{Vector3(1.0f + 5e-5f, 1.0f, 1.0f), false},
                              AxisCase{Vector3(1.0f + 5e-5f, 1.0f + 5e-5f, 1.0f + 5e-5f), false},
                              AxisCase{Vector3(1.0f + 2e-4f, 1.0f, 1.0f), true}})
    {
        SCOPED_TRACE(::testing::Message() << c.mValue.x << " " << c.mValue.y);
        SetKey(mesh, "Render Axis Scale", Vector3(1.0f, 1.0f, 1.0f));
        Clean(mesh);
        SetKey(mesh, "Render Axis Scale", c.mValue);
        EXPECT_EQ(mesh->mAxisScale == c.mValue, c.mTaken);
        EXPECT_EQ(mesh->mRenderDirty, c.mTaken ? 0x11u : 0u);
    }
}

TEST_F(MeshObjectTest, ValueOfAnotherTypeIsIgnored)
{
    RenderObject_Mesh* mesh = AddMeshAgent("Typed");
    ASSERT_NE(mesh, nullptr);
    Clean(mesh);
    SetKey(mesh, "Render Diffuse Color", true);
    SetKey(mesh, "Render Brush Scale", int32_t(3));
    SetKey(mesh, "D3D Mesh", int32_t(12345));
    SetKey(mesh, "Render Depth Test Function", int32_t(9));
    SetKey(mesh, "Render Texture Overrides", Color(1.0f, 0.0f, 0.0f, 1.0f));
    SetKey(mesh, "Render Scene Lightmap Data", 2.0f);
    EXPECT_EQ(mesh->mDiffuseColor, Color(1.0f, 1.0f, 1.0f, 1.0f));
    EXPECT_EQ(mesh->mBrushScale, 1.0f);
    EXPECT_TRUE(mesh->mhMesh.IsEmpty());
    EXPECT_EQ(mesh->mZFunc.mZTestType, 4);
    EXPECT_EQ(mesh->mTextureOverrides.size(), 0u);
    EXPECT_EQ(mesh->mRenderDirty, 0u);
    EXPECT_EQ(mesh->mChangeCount, 0);
}

TEST_F(MeshObjectTest, TextureOverridesMapAddsAndKeepsEarlierOverrides)
{
    RenderObject_Mesh* mesh = AddMeshAgent("Overrides");
    ASSERT_NE(mesh, nullptr);
    Clean(mesh);
    Map<String, String> first;
    first[String("Skin")] = String("skin_red.d3dtx");
    first[String("Eyes")] = String("eyes_blue.d3dtx");
    SetKey(mesh, "Render Texture Overrides", first);
    ASSERT_EQ(mesh->mTextureOverrides.size(), 2u);
    EXPECT_EQ(mesh->mTextureOverrides[Symbol("skin")].GetObjectName(), Symbol("skin_red.d3dtx"));
    EXPECT_EQ(mesh->mRenderDirty, 0x100u);
    EXPECT_EQ(mesh->mStructuralChangeCount, 2) << "one mark per pair";

    Map<String, String> second;
    second[String("Skin")] = String("skin_green.d3dtx");
    SetKey(mesh, "Render Texture Overrides", second);
    ASSERT_EQ(mesh->mTextureOverrides.size(), 2u) << "the eyes keep their override";
    EXPECT_EQ(mesh->mTextureOverrides[Symbol("Skin")].GetObjectName(), Symbol("skin_green.d3dtx"));
    EXPECT_EQ(mesh->mTextureOverrides[Symbol("Eyes")].GetObjectName(), Symbol("eyes_blue.d3dtx"));

    SetKey(mesh, "Render Texture Overrides", Map<String, String>());
    EXPECT_EQ(mesh->mTextureOverrides.size(), 2u);
    mesh->OverrideAllTextures(Handle<QXTexture>::HandleFromName(Symbol("all.d3dtx")), 0);
    EXPECT_EQ(mesh->mTextureKeyOverrides.size(), 1u);
    Clean(mesh);
    mesh->RestoreAllTextures();
    EXPECT_EQ(mesh->mTextureOverrides.size(), 0u);
    EXPECT_EQ(mesh->mTextureKeyOverrides.size(), 0u);
    EXPECT_EQ(mesh->mRenderDirty, 0x100u);
    Clean(mesh);
    mesh->OverrideTexture(Handle<QXTexture>::HandleFromName(Symbol("hair.d3dtx")), Symbol("Hair"));
    EXPECT_EQ(mesh->mTextureOverrides.size(), 1u);
    EXPECT_EQ(mesh->mRenderDirty, 0x100u);
}

// Hostile depth functions and mask values are stored as given; the state words take them only
// through the block's masked field write, so no neighbouring field changes.
TEST_F(MeshObjectTest, HostileDepthFunctionAndMaskValuesReachOnlyTheirOwnStateFields)
{
    RenderObject_Mesh* mesh = AddMeshAgent("Hostile");
    ASSERT_NE(mesh, nullptr);
    struct HostileCase
    {
        const char* mpKey;
        int32_t mValue;
        uint32_t mField;
    };
    const HostileCase cases[] = {
        {"Render Depth Test Function", 0, eRSField_DepthFunc},  {"Render Depth Test Function", 9, eRSField_DepthFunc},
        {"Render Depth Test Function", -1, eRSField_DepthFunc}, {"Render Mask Write", 0, eRSField_StencilPassOp},
        {"Render Mask Write", 4, eRSField_StencilPassOp},       {"Render Mask Test", 0, eRSField_StencilFunc},
        {"Render Mask Test", 4, eRSField_StencilFunc},          {"Render Mask Test", 0x7FFFFFFF, eRSField_StencilFunc},
    };
    for (const HostileCase& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.mpKey << " " << c.mValue);
        int32_t stored = 0;
        if (c.mField == eRSField_DepthFunc)
        {
            ZTestFunction value;
            value.mZTestType = c.mValue;
            SetKey(mesh, c.mpKey, value);
            stored = mesh->mZFunc.mZTestType;
        }
        else if (std::string(c.mpKey) == "Render Mask Write")
        {
            SetKey(mesh, c.mpKey, MakeEnum<EnumRenderMaskWrite>(c.mValue));
            stored = mesh->mMaskWrite.mVal;
        }
        else
        {
            SetKey(mesh, c.mpKey, MakeEnum<EnumRenderMaskTest>(c.mValue));
            stored = mesh->mMaskTest.mVal;
        }
        EXPECT_EQ(stored, c.mValue);

        // Every field at a value of its own, then the hostile one through the field write.
        QXRenderStateBlock block;
        QXRenderStateBlock reference;
        for (uint32_t f = 0; f < eRSField_Count; ++f)
        {
            QXRenderStateBlock::SetFieldBits(block, f);
            QXRenderStateBlock::SetFieldBits(reference, f);
        }
        QXRenderStateBlock::SetField(block, c.mField, static_cast<uint32_t>(stored));
        for (uint32_t f = 0; f < eRSField_Count; ++f)
        {
            if (f != c.mField)
            {
                EXPECT_EQ(QXRenderStateBlock::GetField(block, f), QXRenderStateBlock::GetField(reference, f))
                    << "field " << f;
            }
        }
    }
}
} // namespace
