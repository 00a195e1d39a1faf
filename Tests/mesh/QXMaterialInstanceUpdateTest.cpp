// The once-per-render update of a material instance: uploads only of what changed, the blend mode
// it reports, texture transforms, parameter functions, per-object overrides and texture bindings.

#include <cmath>
#include <cstring>
#include <numbers>

#include "QXMaterialInstanceFixture.h"
#include "core/math/Color.h"
#include "render/QXEffectParameterBuffer.h"
#include "render/states/BlendModes.h"

namespace
{
using matinsttest::FrameList;
using matinsttest::MaterialInstanceTest;
using matinsttest::StandardMaterialData;

int32_t CountUpdates(const RenderFrameUpdateList& list)
{
    return list.GetBufferUpdates().GetCount();
}

class MaterialUpdateTest : public MaterialInstanceTest
{
protected:
    void UpdateOnce(FrameList& frame, const QXMaterialObjectOverrides& overrides = {}, float time = 0.0f)
    {
        mInstance.Update(frame.mList, &mBuffer, overrides, &time);
    }

    QXEffectParameterBuffer mBuffer;
};

TEST_F(MaterialUpdateTest, StageBlocksAreUploadedOncePerChange)
{
    ASSERT_TRUE(SetUpStandard());
    mInstance.mStageData[0].mOffset = 16;
    mInstance.mStageData[1].mOffset = 32;
    SetKey(mMaterial, "Specular Power", 1.0f);
    {
        FrameList frame;
        UpdateOnce(frame);
        ASSERT_EQ(CountUpdates(frame.mList), 2); // the vertex and the pixel block
        const RenderFrameUpdateList::BufferUpdate* pixel = frame.mList.GetBufferUpdates().GetTail();
        EXPECT_EQ(pixel->mpBuffer, &mBuffer);
        EXPECT_EQ(pixel->mOffset, 32u * 4u);
        EXPECT_EQ(pixel->mSize, matinsttest::kPixelFloats * 4u);
        EXPECT_EQ(pixel->mParameterType, 27);
        EXPECT_EQ(std::memcmp(pixel->mpData, mInstance.mStageData[1].mpData, pixel->mSize), 0);
        EXPECT_EQ(frame.mList.GetBufferUpdates().GetHead()->mParameterType, 26);
    }
    {
        FrameList frame;
        UpdateOnce(frame);
        EXPECT_EQ(CountUpdates(frame.mList), 0);
    }
    // The same value again uploads nothing either.
    SetKey(mMaterial, "Specular Power", 1.0f);
    {
        FrameList frame;
        UpdateOnce(frame);
        EXPECT_EQ(CountUpdates(frame.mList), 0);
    }
    SetKey(mMaterial, "Specular Power", 3.0f);
    {
        FrameList frame;
        UpdateOnce(frame);
        EXPECT_EQ(CountUpdates(frame.mList), 2);
    }
}

TEST_F(MaterialUpdateTest, WithoutAMaterialNothingHappens)
{
    FrameList frame;
    mInstance.mFlags = QXMaterialInstance::kFlagStageDataChanged;
    UpdateOnce(frame);
    EXPECT_EQ(CountUpdates(frame.mList), 0);
    EXPECT_EQ(mInstance.mFlags, QXMaterialInstance::kFlagStageDataChanged);
}

TEST_F(MaterialUpdateTest, TheBlendModeReportedFollowsSeeThroughAndTheSupportedClasses)
{
    struct Case
    {
        const char* name;
        int32_t materialDefault;
        int32_t keyMode; // -1: the material's default
        bool seeThrough;
        uint32_t supportedClasses;
        int32_t applied;
        uint32_t ownerDirty;
    };
    // Blend mode 0 is opaque (class 0), 1 alpha blend (class 2), 3 alpha test (class 1) whose
    // see-through counterpart is 2 (test and blend, class 3); 4 tests too and its counterpart is 10.
    const Case cases[] = {
        {"default, opaque", 0, -1, false, 0x1, 0, 0},
        {"see-through supported", 0, -1, true, 0x5, 1, 48},
        {"see-through unsupported keeps its own", 3, -1, true, 0x2, 3, 0},
        {"see-through of a key mode", 0, 3, true, 0xF, 2, 48},
        {"same class", 3, 4, false, 0x2, 4, 16},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        QXMaterialData data = StandardMaterialData();
        for (QXMaterialCompiledData& variant : data.mCompiled)
            variant.mMaterialBlendModes.mWords[0] = c.supportedClasses;
        Handle<PropertySet> material = MakeMaterial((std::string(c.name) + ".prop").c_str(), data);
        GetMaterialCompiledData(material)->mBlendMode = c.materialDefault;
        QXMaterialInstance instance;
        instance.mpOwner = &mOwner;
        instance.mhOwnerProps = mOwnerProps;
        instance.mhMaterial = material;
        QXMaterialSetupRequest request;
        request.mbSeeThrough = c.seeThrough;
        ASSERT_TRUE(instance.Setup(request, {}));
        if (c.keyMode >= 0)
            instance.SetBlendMode(c.keyMode);
        instance.mFlags |= QXMaterialInstance::kFlagBlendModeChanged;
        mOwner.mRenderDirty = 0;
        FrameList frame;
        instance.Update(frame.mList, &mBuffer, {}, nullptr);
        EXPECT_EQ(instance.mAppliedBlendMode, c.applied);
        EXPECT_EQ(mOwner.mRenderDirty, c.ownerDirty);
        EXPECT_EQ(instance.mFlags & QXMaterialInstance::kFlagBlendModeChanged, 0u);
    }
}

TEST(MaterialTransformCoefficients, ComposeRotationShearScaleAndMove)
{
    struct Case
    {
        const char* name;
        float values[13];
        float expected[6];
    };
    const float quarter = std::numbers::pi_v<float> / 2.0f;
    const Case cases[] = {
        {"identity", {0, 0, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0}, {1, 0, 0, 1, 0, 0}},
        {"move", {0.25f, -0.5f, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0}, {1, 0, 0, 1, 0.25f, -0.5f}},
        // Scaling by 2 about (0.5, 0.5) maps the origin to (-0.5, -0.5).
        {"scale about its origin", {0, 0, 2, 2, 0.5f, 0.5f, 0, 0, 0, 0, 0, 0, 0}, {2, 0, 0, 2, -0.5f, -0.5f}},
        {"shear", {0, 0, 1, 1, 0, 0, 0.5f, 0, 0, 0, 0, 0, 0}, {1, 0.5f, 0, 1, 0, 0}},
        // A quarter turn about (0.5, 0.5): (0, 0) goes to (1, 0).
        {"rotation about its origin", {0, 0, 1, 1, 0, 0, 0, 0, 0, 0, 0.5f, 0.5f, quarter}, {0, -1, 1, 0, 1, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        float coefficients[6];
        MakeMaterialTransformCoefficients(coefficients, c.values);
        for (int32_t i = 0; i < 6; ++i)
            EXPECT_NEAR(coefficients[i], c.expected[i], 1e-6f) << i;
    }
}

TEST_F(MaterialUpdateTest, TransformsAreWrittenAtBothRows)
{
    ASSERT_TRUE(SetUpStandard());
    SetKey(mMaterial, "Diffuse Map Scale U", 1.0f);
    SetKey(mMaterial, "Diffuse Map Scale V", 1.0f);
    SetKey(mMaterial, "Diffuse Map Move U", 0.25f);
    SetKey(mMaterial, "Diffuse Map Move V", 0.75f);
    FrameList frame;
    UpdateOnce(frame);
    // Row 0 (four coefficients) at vertex 4, row 1 (the offset) at pixel 8.
    const float row0[] = {1, 0, 0, 1};
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_EQ(Vertex(4 + i), row0[i]) << i;
    EXPECT_EQ(Pixel(8), 0.25f);
    EXPECT_EQ(Pixel(9), 0.75f);
    EXPECT_EQ(mInstance.mFlags & QXMaterialInstance::kFlagTransformsChanged, 0u);
    EXPECT_EQ(CountUpdates(frame.mList), 2);
}

TEST_F(MaterialUpdateTest, ParameterFunctionsRunWhenTheirInputsChange)
{
    ASSERT_TRUE(SetUpStandard());
    SetKey(mMaterial, "Scroll", 2.0f);
    {
        FrameList frame;
        UpdateOnce(frame, {}, 0.5f);
        EXPECT_EQ(Pixel(7), 2.5f); // the input plus the material time
        EXPECT_EQ(mInstance.mFlags & QXMaterialInstance::kFlagExtraDataChanged, 0u);
    }
    {
        // Unchanged inputs: the function does not run again, whatever the time.
        FrameList frame;
        UpdateOnce(frame, {}, 4.0f);
        EXPECT_EQ(Pixel(7), 2.5f);
    }
    mInstance.mFlags |= QXMaterialInstance::kFlagMaterialTimeChanged;
    FrameList frame;
    UpdateOnce(frame, {}, 4.0f);
    EXPECT_EQ(Pixel(7), 6.0f);
}

TEST_F(MaterialUpdateTest, OutlineColourComesFromTheObjectOverrideOrTheKey)
{
    ASSERT_TRUE(SetUpStandard());
    SetKey(mMaterial, "Material - Outline Color", Color{1.0f, 0.0f, 0.0f, 1.0f});
    {
        FrameList frame;
        UpdateOnce(frame);
        EXPECT_EQ(Vertex(0), 1.0f);
        EXPECT_EQ(mInstance.mFlags & QXMaterialInstance::kFlagOutlineColorChanged, 0u);
    }
    QXMaterialObjectOverrides overrides;
    overrides.mbOverrideOutlineColor = true;
    overrides.mOutlineColor = Color{0.0f, 0.0f, 0.5f, 1.0f};
    FrameList frame;
    UpdateOnce(frame, overrides);
    EXPECT_EQ(Vertex(0), 0.0f);
    EXPECT_NEAR(Vertex(2), std::pow(0.5f, 2.2f), 1e-7f);
}

TEST_F(MaterialUpdateTest, ResolvedTexturesAreBoundAtTheirSamplers)
{
    ASSERT_TRUE(SetUpStandard());
    const Handle<QXTexture> wood = MakeTexture("wood");
    SetKey(mMaterial, "Diffuse Map", wood);
    FrameList frame;
    UpdateOnce(frame);
    const int32_t header = mInstance.mParameters.FindIndex(88);
    ASSERT_GE(header, 0);
    EXPECT_EQ(mInstance.mParameters.GetBinding(header), 4);
    EXPECT_EQ(GetSlotPointer<QXTexture>(mInstance.mParameters.GetSlot(header), 1), wood.GetObject());
    // Slot 2 has no texture that is ready: its sampler stays unbound.
    EXPECT_EQ(mInstance.mParameters.GetBinding(mInstance.mParameters.FindIndex(90)), 0);
    EXPECT_EQ(mInstance.mFlags & QXMaterialInstance::kFlagTexturesChanged, 0u);
}
} // namespace
