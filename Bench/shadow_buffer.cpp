// "BufferShadow" of a key light's four cascades filled from its shadow view record, beside a hand
// fill that writes the same 152 floats straight from the same values (the products and the
// inverse computed the same way). The two blocks are compared once when the fixture is made.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/math/Matrix4.h"
#include "scene/light/ShadowViewParams.h"

namespace
{

struct BufferFixture
{
    ShadowViewParams mParams;
    float mBlock[kBufferShadowFloats] = {};
    float mHandBlock[kBufferShadowFloats] = {};

    BufferFixture()
    {
        ShadowViewParams& p = mParams;
        p.mViewFarClip = 100.0f;
        p.mViewMatrix.LookAt(Vector3(3.0f, 2.0f, -5.0f), Vector3(-1.0f, 0.5f, 4.0f), Vector3(0.0f, 1.0f, 0.0f));
        for (int i = 0; i < 4; ++i)
        {
            Matrix4 look, ortho;
            look.LookAt(Vector3(10.0f, 20.0f, static_cast<float>(i)), Vector3::Zero, Vector3(0.0f, 1.0f, 0.0f));
            const float size = 5.0f * static_cast<float>(i + 1);
            ortho.OrthographicRH(-size, size, -size, size, 1.0f, 60.0f);
            p.mShadowMatrices[i] = look * ortho;
        }
        p.mShadowViewMatrix.LookAt(Vector3(10.0f, 20.0f, 0.0f), Vector3::Zero, Vector3(0.0f, 1.0f, 0.0f));
        p.mLightPosition = Vector3(10.0f, 20.0f, 0.0f);
        p.mLightDirection = SafeNormalize(Vector3(-10.0f, -20.0f, 0.0f));
        p.mLightColor = Color(1.0f, 0.9f, 0.8f, 1.0f);
        p.mLightIntensity = 1.0f;
        p.mGutterColor = Color(1.0f, 1.0f, 1.0f, 1.0f);
        p.mSceneMin = Vector3(-30.0f, -2.0f, -30.0f);
        p.mSceneMax = Vector3(30.0f, 12.0f, 30.0f);
        p.mShadowMapResolution = 1024;
        p.mShadowDistance = 40.0f;
        p.mFilterRadius = 1.5f;
        p.mSoftness = 1.0f;
        p.mCascadeSplitLambda = 0.6f;
        p.mMinDepth = 0.1f;
        p.mMaxDepth = 40.0f;
        p.mCascadeCount = 4.0f;
    }
};

// The same floats, written member by member from the record without the fill's helpers.
void HandFillShadowBlock(float* b, const ShadowViewParams& p)
{
    const Matrix4& v = p.mViewMatrix;
    const Vector3 dir = -p.mLightDirection;
    for (int c = 0; c < 3; ++c)
        b[c] = dir.x * v.m[0][c] + dir.y * v.m[1][c] + dir.z * v.m[2][c];
    b[3] = p.mLightIntensity;
    const Vector3 pos = p.mLightPosition * v;
    b[4] = pos.x, b[5] = pos.y, b[6] = pos.z;
    b[7] = p.mFilterRadius > 0.0f ? std::fmin(p.mFilterRadius, 4.5f) : 0.0f;
    static const float kFaces[4][3] = {{0.0f, -0.57735026f, 0.8164966f},
                                       {0.0f, -0.57735026f, -0.8164966f},
                                       {-0.8164966f, 0.57735026f, 0.0f},
                                       {0.8164966f, 0.57735026f, 0.0f}};
    for (int f = 0; f < 4; ++f)
        for (int c = 0; c < 3; ++c)
            b[8 + 4 * c + f] = kFaces[f][0] * v.m[0][c] + kFaces[f][1] * v.m[1][c] + kFaces[f][2] * v.m[2][c];
    b[20] = p.mLightColor.r, b[21] = p.mLightColor.g, b[22] = p.mLightColor.b, b[23] = p.mLightColor.a;
    b[24] = p.mGutterColor.r, b[25] = p.mGutterColor.g, b[26] = p.mGutterColor.b, b[27] = p.mGutterColor.a;
    Matrix4 inverse;
    v.Inverse(inverse);
    for (int i = 0; i < 4; ++i)
    {
        const Matrix4 m = inverse * p.mShadowMatrices[i];
        std::memcpy(b + 28 + 16 * i, m.m, 64);
    }
    std::memcpy(b + 92, p.mShadowViewMatrix.m, 64);
    std::memcpy(b + 108, p.mViewport, 16);
    std::memset(b + 112, 0, 64);
    float angle = 0.0f;
    for (int k = 0; k < 4; ++k)
    {
        const float r = 0.375f * static_cast<float>(k + 1);
        b[112 + (k / 2) * 4 + 2 * (k % 2)] = -std::sin(angle) * r / 1024.0f;
        b[112 + (k / 2) * 4 + 2 * (k % 2) + 1] = std::cos(angle) * r / 1024.0f;
        angle += 1.5707964f;
    }
    std::memcpy(b + 128, p.mTextureMatrix0, 16);
    std::memcpy(b + 132, p.mTextureMatrix1, 8);
    const float d = p.mShadowDistance / p.mViewFarClip;
    b[134] = 1.0f / (d - 0.9f * d);
    b[135] = -0.9f * d * b[134];
    b[136] = p.mSceneMin.x, b[137] = p.mSceneMin.y, b[138] = p.mSceneMin.z;
    b[139] = p.mCascadeSplitLambda;
    b[140] = p.mSceneMax.x, b[141] = p.mSceneMax.y, b[142] = p.mSceneMax.z;
    b[143] = p.mCascadeCount;
    b[144] = p.mMinDepth;
    b[145] = p.mMaxDepth;
    b[146] = p.mSoftness;
    b[147] = p.mLightRadius > 0.0f ? 1.0f / (p.mLightRadius * p.mLightRadius) : 0.0f;
    std::memcpy(b + 148, &p.mShadowMapResolution, 4);
}

BufferFixture& BufferFixtureOnce()
{
    static BufferFixture sFixture = [] {
        BufferFixture f;
        FillBufferShadow(f.mBlock, f.mParams);
        HandFillShadowBlock(f.mHandBlock, f.mParams);
        if (std::memcmp(f.mBlock, f.mHandBlock, sizeof(f.mBlock)) != 0)
        {
            std::fprintf(stderr, "shadow buffer: the hand fill writes other floats\n");
            std::abort();
        }
        return f;
    }();
    return sFixture;
}

void BM_FillBufferShadow_Engine(benchmark::State& state)
{
    BufferFixture& f = BufferFixtureOnce();
    for (auto _ : state)
    {
        FillBufferShadow(f.mBlock, f.mParams);
        benchmark::DoNotOptimize(f.mBlock);
        benchmark::ClobberMemory();
    }
}

// bench goal: FillBufferShadow HandFill <= 1.5
void BM_FillBufferShadow_HandFill(benchmark::State& state)
{
    BufferFixture& f = BufferFixtureOnce();
    for (auto _ : state)
    {
        HandFillShadowBlock(f.mHandBlock, f.mParams);
        benchmark::DoNotOptimize(f.mHandBlock);
        benchmark::ClobberMemory();
    }
}

} // namespace

BENCHMARK(BM_FillBufferShadow_Engine);
BENCHMARK(BM_FillBufferShadow_HandFill);
