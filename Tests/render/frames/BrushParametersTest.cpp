// The brush effect's uniform block: each member from its setting, the far-ramp camera division, the
// filter sizes from the fields of view and the view size, and the guarded divisions.

#include "render/BrushParameters.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
BrushSettings Settings()
{
    BrushSettings s;
    s.mNearDetail = 0.5f;
    s.mFarDetail = 0.25f;
    s.mFarPlane = 50.0f;
    s.mOutlineThreshold = 2.0f;
    s.mOutlineColorThreshold = 0.3f;
    s.mOutlineFalloff = 0.7f;
    s.mNearOutlineScale = 1.5f;
    s.mNearScale = 2.5f;
    s.mFarScale = 3.5f;
    s.mFarPlaneFalloff = 4.0f;
    s.mFarPlaneMaxScale = 6.0f;
    s.mOutlineSize = 1.25f;
    s.mFarScaleBoost = 0.2f;
    s.mCameraValue = 2.0f;
    return s;
}

BrushView View(float far)
{
    BrushView v;
    v.mFarDistance = far;
    v.mHorizontalFov = 1.5707964f; // 90 degrees: tan(45) = 1
    v.mVerticalFov = 1.0471976f;   // 60 degrees: tan(30) = 0.57735
    v.mWidth = 640.0f;
    v.mHeight = 400.0f;
    return v;
}

TEST(BrushParametersTest, EachMemberOfTheBlock)
{
    float block[kBufferBrushFloats] = {};
    FillBufferBrush(block, Settings(), View(100.0f));
    const float expected[kBufferBrushFloats] = {
        5.0f, 2.5f, 0.5f, 2.0f,  0.2f, 0.3f,          0.7f,
        1.5f, 2.5f, 3.5f, 25.0f, 6.0f, 0.4f / 200.0f, 0.4f / (200.0f * 0.57735027f),
        0.5f, 0.8f, 2.5f, 1.0f,
    };
    for (int32_t i = 0; i < kBufferBrushFloats; ++i)
        EXPECT_NEAR(block[i], expected[i], std::fabs(expected[i]) * 1e-5f) << "offset " << i;
}

TEST(BrushParametersTest, TheSecondFlagDividesTheFarRampByTheCameraValue)
{
    struct Case
    {
        uint32_t flags;
        float camera;
        float ramp;
    };
    // F 100 over falloff 4 is 25; the camera value is kept at least 0.001.
    const Case cases[] = {{0, 2.0f, 25.0f},
                          {BrushSettings::eFlag_ScaleFarRampByCamera, 2.0f, 12.5f},
                          {BrushSettings::eFlag_ScaleFarRampByCamera, 0.0f, 25000.0f},
                          {1, 2.0f, 25.0f}};
    for (const Case& c : cases)
    {
        BrushSettings settings = Settings();
        settings.mFlags = c.flags;
        settings.mCameraValue = c.camera;
        float block[kBufferBrushFloats] = {};
        FillBufferBrush(block, settings, View(100.0f));
        EXPECT_NEAR(block[10], c.ramp, c.ramp * 1e-5f) << c.flags << " " << c.camera;
    }
}

TEST(BrushParametersTest, ZeroDistancesAndSizesGiveFiniteValues)
{
    BrushSettings settings = Settings();
    settings.mFarPlaneFalloff = 0.0f;
    BrushView view = View(0.0f);
    view.mWidth = 0.0f;
    view.mHeight = 0.0f;
    float block[kBufferBrushFloats] = {};
    FillBufferBrush(block, settings, view);
    EXPECT_NEAR(block[2], 50.0f / 1e-6f, 50.0f / 1e-6f * 1e-5f) << "far plane over the guarded distance";
    EXPECT_NEAR(block[3], 1e-6f / 50.0f, 1e-6f / 50.0f * 1e-4f);
    EXPECT_EQ(block[10], 0.0f) << "a zero distance over a guarded falloff";
    for (int32_t i = 0; i < kBufferBrushFloats; ++i)
        EXPECT_TRUE(std::isfinite(block[i])) << "offset " << i;
}
} // namespace
