// The camera and object uniform blocks: each member read back by its name in the buffer layouts, the
// depth constants with and without reversed depth, the guarded reciprocals of empty passes, the
// clip-plane padding, the defaults every draw sees without a camera, and the object block's brush,
// shadow, reflection and stencil values.

#include "render/config/RenderDevice.h"
#include "render/config/ReversedDepth.h"
#include "render/effects/EffectDefaultBlocks.h"
#include "render/effects/UniformBufferLayouts.h"
#include "render/frame/ViewUniformBlocks.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <vector>

namespace
{

constexpr int32_t kBufferCameraType = 0;
constexpr int32_t kBufferObjectType = 3;
constexpr float kCameraSentinel = -123.5f;

const float* CameraMember(const std::vector<float>& block, int32_t type, const char* name)
{
    const UniformMemberRow* row = FindUniformMemberRow(type, name);
    EXPECT_NE(row, nullptr) << name;
    return row != nullptr ? &block[row->offset] : &block[0];
}

int32_t CameraMemberInt(const std::vector<float>& block, int32_t type, const char* name, int index = 0)
{
    int32_t value = 0;
    std::memcpy(&value, CameraMember(block, type, name) + index, sizeof(value));
    return value;
}

void ExpectMatrixNear(const float* words, const Matrix4& expected, float tolerance = 1e-5f)
{
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            EXPECT_NEAR(words[row * 4 + column], expected.m[row][column], tolerance) << row << "," << column;
}

class ViewUniformBlocksTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RenderDevice::GetRenderViewSize(mSavedWidth, mSavedHeight);
        RenderDevice::SetRenderViewSize(1600, 900);
        SetReversedDepthInUse(false);
    }
    void TearDown() override
    {
        RenderDevice::SetRenderViewSize(mSavedWidth, mSavedHeight);
        SetReversedDepthInUse(false);
    }

    static CameraViewValues Values()
    {
        CameraViewValues values;
        Matrix4 turn;
        turn.RotationY(0.5f);
        Matrix4 move;
        move.FromTranslation(Vector3(1.0f, 2.0f, 3.0f));
        values.mView = turn * move;
        values.mPrevView.FromTranslation(Vector3(0.0f, 0.0f, 1.0f));
        values.mProjection.Perspective(1.0f, 16.0f / 9.0f, 1.0f, 101.0f);
        values.mPosition = Vector3(4.0f, 5.0f, 6.0f);
        values.mNearClip = 1.0f;
        values.mFarClip = 101.0f;
        values.mHorizontalFov = 1.5707964f; // 90 degrees: 2 tan(45) = 2
        values.mVerticalFov = 0.9272952f;   // 2 tan(x / 2) = 1
        values.mAspect = 2.0f;
        values.mExposureStops = 2.0f;
        values.mViewport = RenderViewport(640, 360, 320, 180, 0.0f, 1.0f);
        values.mTargetWidth = 1280;
        values.mTargetHeight = 720;
        return values;
    }

    std::vector<float> Camera(const CameraViewValues& values)
    {
        std::vector<float> block(kBufferCameraFloats, kCameraSentinel);
        FillBufferCamera(block.data(), values);
        return block;
    }

    int32_t mSavedWidth = 0;
    int32_t mSavedHeight = 0;
};

TEST_F(ViewUniformBlocksTest, UnprojectDepthParametersFollowTheReversedDepthSwitch)
{
    struct Case
    {
        bool reversed;
        float x, y;
    };
    for (const Case& c : {Case{false, 1.01f, -0.01f}, Case{true, -0.01f, 0.01f}})
    {
        SetReversedDepthInUse(c.reversed);
        const std::vector<float> block = Camera(Values());
        const float* depth = CameraMember(block, kBufferCameraType, "sUnprojectDepthParam");
        EXPECT_NEAR(depth[0], c.x, 1e-6f) << c.reversed;
        EXPECT_NEAR(depth[1], c.y, 1e-6f) << c.reversed;
    }
}

TEST_F(ViewUniformBlocksTest, CameraMatricesAndTheirInverses)
{
    const CameraViewValues values = Values();
    const std::vector<float> block = Camera(values);
    const Matrix4 viewProjection = values.mView * values.mProjection;
    ExpectMatrixNear(CameraMember(block, kBufferCameraType, "sViewProjectionMatrix"), viewProjection);
    ExpectMatrixNear(CameraMember(block, kBufferCameraType, "sProjectionMatrix"), values.mProjection);
    ExpectMatrixNear(CameraMember(block, kBufferCameraType, "sViewMatrix"), values.mView);
    ExpectMatrixNear(CameraMember(block, kBufferCameraType, "sPrevViewProjectionMatrix"),
                     values.mPrevView * values.mProjection);

    // The inverses undo their matrices.
    Matrix4 inverseView;
    std::memcpy(inverseView.m, CameraMember(block, kBufferCameraType, "sInvViewMatrix"), sizeof(inverseView.m));
    EXPECT_TRUE((values.mView * inverseView).IsIdentity(1e-5f));
    Matrix4 inverseViewProjection;
    std::memcpy(inverseViewProjection.m, CameraMember(block, kBufferCameraType, "sInvViewProjectionMatrix"),
                sizeof(inverseViewProjection.m));
    EXPECT_TRUE((viewProjection * inverseViewProjection).IsIdentity(1e-4f));
    // From this view to the previous one: back to world, then into the previous view.
    ExpectMatrixNear(CameraMember(block, kBufferCameraType, "sViewToPrevViewMatrix"), inverseView * values.mPrevView);

    const float* viewZ = CameraMember(block, kBufferCameraType, "sTransposeViewZ");
    for (int row = 0; row < 4; ++row)
        EXPECT_EQ(viewZ[row], values.mView.m[row][2]);
}

TEST_F(ViewUniformBlocksTest, CameraScalarsFromTheViewAndItsSizes)
{
    CameraViewValues values = Values();
    values.mClipPlaneCount = 3;
    for (uint32_t i = 0; i < 4; ++i)
        values.mClipPlanes[i] = Vector4(float(i), 1.0f, 2.0f, 3.0f);
    const std::vector<float> block = Camera(values);
    const int32_t t = kBufferCameraType;

    EXPECT_NEAR(*CameraMember(block, t, "sTanCameraHFOV"), 2.0f, 1e-5f);
    EXPECT_NEAR(*CameraMember(block, t, "sTanCameraVFOV"), 1.0f, 1e-5f);
    EXPECT_EQ(*CameraMember(block, t, "sCameraNear"), 1.0f);
    EXPECT_EQ(*CameraMember(block, t, "sCameraFar"), 101.0f);
    EXPECT_EQ(CameraMember(block, t, "sCameraPosition")[2], 6.0f);
    EXPECT_NEAR(*CameraMember(block, t, "sSharpDetailFilter"), 200.0f * 2.0f / 1280.0f * 101.0f, 1e-3f);
    const float* viewport = CameraMember(block, t, "sViewport");
    EXPECT_FLOAT_EQ(viewport[0], 0.5f);
    EXPECT_FLOAT_EQ(viewport[1], 0.5f);
    EXPECT_FLOAT_EQ(viewport[2], 0.25f);
    EXPECT_FLOAT_EQ(viewport[3], 0.25f);
    const float* backbuffer = CameraMember(block, t, "sBackbufferParams");
    EXPECT_FLOAT_EQ(backbuffer[0], 1.0f / 1280.0f);
    EXPECT_FLOAT_EQ(backbuffer[3], -1.0f / 720.0f);
    EXPECT_FLOAT_EQ(CameraMember(block, t, "sInvGameSize")[0], 1.0f / 1600.0f);
    EXPECT_FLOAT_EQ(CameraMember(block, t, "sInvGameSize")[1], 1.0f / 900.0f);
    EXPECT_NEAR(CameraMember(block, t, "sCameraFilterSize")[0], 1.0f / (2.0f * 101.0f * 800.0f), 1e-9f);
    EXPECT_NEAR(CameraMember(block, t, "sCameraFilterSize")[1], 1.0f / (1.0f * 101.0f * 800.0f), 1e-9f);
    EXPECT_EQ(*CameraMember(block, t, "sExposure"), 4.0f);
    EXPECT_EQ(*CameraMember(block, t, "sInvExposure"), 0.25f);

    // Three planes given: the fourth is padded with (0, 0, 0, 1).
    const float* planes = CameraMember(block, t, "sCameraClipPlanes");
    EXPECT_EQ(planes[8], 2.0f);
    EXPECT_EQ(planes[11], 3.0f);
    EXPECT_EQ(planes[12], 0.0f);
    EXPECT_EQ(planes[13], 0.0f);
    EXPECT_EQ(planes[14], 0.0f);
    EXPECT_EQ(planes[15], 1.0f);

    EXPECT_EQ(CameraMemberInt(block, t, "sViewportInt", 0), 640);
    EXPECT_EQ(CameraMemberInt(block, t, "sViewportInt", 3), 180);
    EXPECT_FLOAT_EQ(CameraMember(block, t, "sRelativePresentationScale")[0], 1.0f);
    EXPECT_FLOAT_EQ(CameraMember(block, t, "sRelativePresentationScale")[1], 1.0f);
    EXPECT_EQ(*CameraMember(block, t, "sCameraAspectRatio"), 2.0f);
    // Every word of the block is written but the last, which is padding.
    for (uint32_t i = 0; i + 1 < kBufferCameraFloats; ++i)
        EXPECT_NE(block[i], kCameraSentinel) << i;
    EXPECT_EQ(block[kBufferCameraFloats - 1], kCameraSentinel);
}

TEST_F(ViewUniformBlocksTest, EmptySizesAndDepthRangeWriteZeroReciprocals)
{
    RenderDevice::SetRenderViewSize(0, 0);
    CameraViewValues values = Values();
    values.mTargetWidth = 0;
    values.mTargetHeight = 0;
    values.mNearClip = 5.0f;
    values.mFarClip = 5.0f;
    values.mHorizontalFov = 0.0f;
    values.mExposureStops = -200.0f; // an exposure of 0
    const std::vector<float> block = Camera(values);
    const int32_t t = kBufferCameraType;
    for (const char* name : {"sViewport", "sBackbufferParams", "sInvGameSize", "sUnprojectDepthParam"})
        EXPECT_EQ(CameraMember(block, t, name)[0], 0.0f) << name;
    EXPECT_EQ(*CameraMember(block, t, "sSharpDetailFilter"), 0.0f);
    EXPECT_EQ(CameraMember(block, t, "sCameraFilterSize")[0], 0.0f);
    EXPECT_EQ(*CameraMember(block, t, "sExposure"), 0.0f);
    EXPECT_EQ(*CameraMember(block, t, "sInvExposure"), 0.0f);
    for (uint32_t i = 0; i < kBufferCameraFloats; ++i)
    {
        if (i < 156 || i > 159) // the integer viewport
        {
            EXPECT_TRUE(std::isfinite(block[i])) << i;
        }
    }
}

TEST_F(ViewUniformBlocksTest, DefaultCameraBlockIsIdentityAndZeroAndIsWhatDrawsSee)
{
    std::vector<float> block(kBufferCameraFloats, kCameraSentinel);
    InitBufferCameraDefaults(block.data());
    const Matrix4 identity;
    int matrices = 0;
    for (const char* name : {"sViewProjectionMatrix", "sProjectionMatrix", "sViewMatrix", "sInvViewMatrix",
                             "sInvViewProjectionMatrix", "sPrevViewProjectionMatrix", "sViewToPrevViewMatrix"})
    {
        ExpectMatrixNear(CameraMember(block, kBufferCameraType, name), identity, 0.0f);
        ++matrices;
    }
    float sum = 0.0f;
    for (float word : block)
        sum += word;
    EXPECT_EQ(sum, 4.0f * float(matrices)); // every other word is zero
    EXPECT_EQ(std::memcmp(GetEffectDefaultBlock(kBufferCameraType), block.data(), kBufferCameraFloats * 4), 0);
}

TEST(ObjectUniformBlockTest, ReflectionMipCounts)
{
    struct Case
    {
        int32_t size;
        int32_t count;
    };
    const Case cases[] = {{INT_MIN, 1}, {-4, 1}, {0, 1},   {1, 1},   {2, 1},        {3, 2},
                          {4, 2},       {5, 3},  {256, 8}, {257, 9}, {1 << 30, 30}, {(1 << 30) + 1, 30},
                          {INT_MAX, 30}};
    for (const Case& c : cases)
    {
        EXPECT_EQ(GetReflectionMipCount(c.size), c.count) << c.size;
        ObjectRenderValues values;
        values.mReflectionTextureSize = c.size;
        std::vector<float> block(kBufferObjectFloats, kCameraSentinel);
        FillBufferObject(block.data(), Matrix4(), values);
        EXPECT_EQ(*CameraMember(block, kBufferObjectType, "sObjectReflectionMipCount"), float(c.count)) << c.size;
    }
}

TEST(ObjectUniformBlockTest, BrushScaleAndShadowValues)
{
    struct Case
    {
        float scale;
        bool halfStep;
        float receive;
        float brush, shadows;
    };
    const Case cases[] = {{0.3f, true, -1.0f, 0.65f, 0.0f},
                          {2.0f, false, 0.5f, 0.5f, 0.5f},
                          {2.0f, true, 0.0f, 1.0f, 0.0f},
                          {-3.0f, false, 2.0f, 0.0f, 2.0f}};
    for (const Case& c : cases)
    {
        ObjectRenderValues values;
        values.mBrushScale = c.scale;
        values.mbBrushScaleHalfStep = c.halfStep ? 1 : 0;
        values.mReceiveShadowsIntensity = c.receive;
        std::vector<float> block(kBufferObjectFloats, kCameraSentinel);
        FillBufferObject(block.data(), Matrix4(), values);
        EXPECT_FLOAT_EQ(*CameraMember(block, kBufferObjectType, "sObjectBrushScale"), c.brush) << c.scale;
        EXPECT_EQ(*CameraMember(block, kBufferObjectType, "sRecieveShadowsIntensity"), c.shadows) << c.receive;
    }
}

TEST(ObjectUniformBlockTest, MatricesColoursAndStencilWords)
{
    Matrix4 world;
    world.FromTranslationScale(7.0f, 8.0f, 9.0f, 2.0f, 3.0f, 4.0f);
    ObjectRenderValues values;
    values.mPrevMatrixA.FromTranslation(Vector3(1.0f, 0.0f, 0.0f));
    values.mPrevMatrixB.FromUniformScale(2.0f);
    values.mAlpha = 0.5f;
    values.mMaterialTime = 3.0f;
    values.mbReceiveShadowsDoubleSided = 1;
    values.mBrushNearDetailBias = 0.25f;
    values.mBrushFarDetailBias = -0.5f;
    values.mbBrushScaleNotByVertex = 1;
    values.mDiffuseColor[1] = 0.75f;
    values.mRimBumpDepth = 0.125f;
    values.mReflectionColor[0] = 1.0f;
    values.mReflectionColor[1] = 0.25f;
    values.mReflectionColor[2] = -1.0f;
    values.mReflectionIntensity = 4.0f;
    values.mReflectionScale = 0.5f;
    values.mReflectionIntensityShadow = 0.3f;
    values.mStencilRef = 0xFFFFFFFFu;
    values.mStencilMask = 0x80u;
    std::vector<float> block(kBufferObjectFloats, kCameraSentinel);
    FillBufferObject(block.data(), world, values);
    const int32_t t = kBufferObjectType;

    // Columns as rows: the translation lands in each row's fourth word.
    const float* rows = CameraMember(block, t, "sWorldMatrix");
    const float expectedWorld[12] = {2, 0, 0, 7, 0, 3, 0, 8, 0, 0, 4, 9};
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(rows[i], expectedWorld[i]) << i;
    const float* prev = CameraMember(block, t, "sPrevWorldMatrix");
    const float expectedPrev[12] = {2, 0, 0, 2, 0, 2, 0, 0, 0, 0, 2, 0};
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(prev[i], expectedPrev[i]) << i;

    EXPECT_EQ(*CameraMember(block, t, "sObjectAlpha"), 0.5f);
    EXPECT_EQ(*CameraMember(block, t, "sObjectMaterialTime"), 3.0f);
    EXPECT_EQ(*CameraMember(block, t, "sRecieveShadowsDoublesided"), 1.0f);
    EXPECT_EQ(*CameraMember(block, t, "sObjectBrushNearDetailBias"), 2.5f);
    EXPECT_EQ(*CameraMember(block, t, "sObjectBrushFarDetailBias"), -5.0f);
    EXPECT_EQ(*CameraMember(block, t, "sObjectBrushScaleByVertex"), 0.0f);
    EXPECT_EQ(CameraMember(block, t, "sObjectDiffuseColor")[1], 0.75f);
    EXPECT_EQ(*CameraMember(block, t, "sObjectRimBumpDepth"), 0.125f);
    const float* reflection = CameraMember(block, t, "sObjectReflectionColor");
    EXPECT_EQ(reflection[0], 1.0f); // sqrt(4) x 0.5
    EXPECT_EQ(reflection[1], 0.5f); // sqrt(1) x 0.5
    EXPECT_EQ(reflection[2], 0.0f); // a negative product counts as 0
    EXPECT_FLOAT_EQ(*CameraMember(block, t, "sReflectionIntensityShadow"), 0.3f);
    EXPECT_EQ(static_cast<uint32_t>(CameraMemberInt(block, t, "sStencilRef")), 0xFFFFFFFFu);
    EXPECT_EQ(CameraMemberInt(block, t, "sStencilMask"), 0x80);
    // The padding words are the caller's.
    for (int i : {41, 42, 43, 46, 47})
        EXPECT_EQ(block[i], kCameraSentinel) << i;
}

} // namespace
