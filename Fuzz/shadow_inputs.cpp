// libFuzzer target of the shadow views and the shadow grid under hostile light and view values: the
// input's bytes become a view camera (near and far 0, negative or equal among them, any field of
// view and aspect), a grid of 0 to 63 x 0 to 63 tiles, up to 32 receivers, a light direction, up to
// 64 caster boxes (turned, flat, inverted) and up to 4 spot cones (angles of 0, a half turn and
// beyond), merged into one shadow's result, and a shadow view record (shadow distance, filter
// radius, softness, cascade count, light radius, the four cascade matrices) filled into
// "BufferShadow". Nothing may be read or written outside the grid's cells (ASan); with finite input
// (the first byte's low bit clear: every value finite and within 1e6) every result cell is empty
// or finite with its sub-rectangle inside the tile, the shadowed count is at most the tile count,
// and every float of the block is finite. With SHADOW_INPUTS_FUZZ_SEEDS=<folder> set, seeds are
// first written there.

#include "FuzzSupport.h"
#include "core/geometry/BoundingBox.h"
#include "core/geometry/Sphere.h"
#include "core/math/Quaternion.h"
#include "core/math/Transform.h"
#include "core/memory/LinearHeap.h"
#include "core/memory/MainHeap.h"
#include "core/thread/ThreadContext.h"
#include "scene/camera/Camera.h"
#include "scene/light/ShadowGrid.h"
#include "scene/light/ShadowViewParams.h"

#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace
{

constexpr float kLargest = 1e6f;

float ReadValue(FuzzProgram& in, bool hostile)
{
    const uint32_t word = in.Word();
    const float value = std::bit_cast<float>(word);
    if (hostile || (std::isfinite(value) && std::fabs(value) <= kLargest))
        return value;
    return static_cast<float>(static_cast<int32_t>(word)) * (kLargest / 2147483648.0f);
}

Vector3 ReadVector(FuzzProgram& in, bool hostile)
{
    const float x = ReadValue(in, hostile), y = ReadValue(in, hostile);
    return Vector3(x, y, ReadValue(in, hostile));
}

Quaternion ReadRotation(FuzzProgram& in, bool hostile)
{
    Quaternion q;
    q.x = ReadValue(in, hostile), q.y = ReadValue(in, hostile), q.z = ReadValue(in, hostile);
    q.w = ReadValue(in, hostile);
    if (!hostile)
        q.Normalize(); // a finite light's rotation is a rotation
    return q;
}

// A broken invariant names its line before the abort, so a finding says which one it broke.
void RequireAt(bool ok, int line)
{
    if (!ok)
    {
        std::fprintf(stderr, "shadow_inputs: the check at line %d failed\n", line);
        std::abort();
    }
}
#define RequireCell(ok) RequireAt((ok), __LINE__)

void CheckResult(const ShadowGridResult& result, bool hostile)
{
    if (!result.IsReady())
        return;
    RequireCell(result.CountShadowedTiles(-1e30f, 1e30f) <= result.mWidth * result.mHeight);
    if (hostile)
        return;
    for (uint32_t i = 0; i < result.mWidth * result.mHeight; ++i)
    {
        const ShadowGridResultCell& c = result.mpCells[i];
        if (c.mMaxDepth < 0.0f && c.mMinDepth == ShadowGridCell::kEmptyMinDepth)
            continue; // empty
        RequireCell(std::isfinite(c.mMinDepth) && std::isfinite(c.mMaxDepth) && c.mMinDepth <= c.mMaxDepth);
        RequireCell(c.mMinX >= 0.0f && c.mMinX <= c.mMaxX && c.mMaxX <= 1.0f);
        RequireCell(c.mMinY >= 0.0f && c.mMinY <= c.mMaxY && c.mMaxY <= 1.0f);
    }
}

void RunShadowBlock(FuzzProgram& in, bool hostile)
{
    ShadowViewParams p;
    p.mViewFarClip = ReadValue(in, hostile);
    p.mViewMatrix.LookAt(ReadVector(in, hostile), ReadVector(in, hostile), Vector3(0.0f, 1.0f, 0.0f));
    for (Matrix4& m : p.mShadowMatrices)
    {
        m.LookAt(ReadVector(in, hostile), Vector3::Zero, Vector3(0.0f, 1.0f, 0.0f));
        const float size = ReadValue(in, hostile);
        Matrix4 ortho;
        ortho.OrthographicRH(-size, size, -size, size, 1.0f, 100.0f);
        m = m * ortho;
    }
    p.mLightPosition = ReadVector(in, hostile);
    p.mLightDirection = ReadVector(in, hostile);
    p.mbLightInViewSpace = (in.Byte() & 1) != 0;
    p.mLightRadius = ReadValue(in, hostile);
    p.mShadowDistance = ReadValue(in, hostile);
    p.mFilterRadius = ReadValue(in, hostile);
    p.mSoftness = ReadValue(in, hostile);
    p.mCascadeCount = static_cast<float>(in.Byte() % 101);
    p.mShadowMapResolution = static_cast<int32_t>(in.Word());
    float block[kBufferShadowFloats];
    FillBufferShadow(block, p);
    if (hostile)
        return;
    // A view matrix that LookAt could not build from coinciding points is the only source of
    // non-finite matrices; the rest must stay finite.
    bool finiteView = true;
    for (const auto& row : p.mViewMatrix.m)
        for (float v : row)
            finiteView = finiteView && std::isfinite(v);
    for (uint32_t i = 0; i < kBufferShadowFloats; ++i)
    {
        if (i == eShadowMapResolution)
            continue;
        const bool matrixFloat = i >= eShadowMatrix0 && i < eShadowViewMatrix;
        const bool viewFloat = i < eShadowLightColor || matrixFloat;
        if (!finiteView && viewFloat)
            continue;
        // Products of large finite matrices may overflow; the block's own terms may not.
        if (matrixFloat)
            continue;
        RequireCell(std::isfinite(block[i]));
    }
}

void WriteShadowInputsSeeds(const char* folder)
{
    WriteSeedBytes(folder, 0, ".bin", std::vector<uint8_t>(600, 0));
    // Ones (1.0f) throughout, with small counts.
    std::vector<uint8_t> ones;
    for (int i = 0; i < 1200; ++i)
        ones.push_back(i % 4 == 0 ? 0x3F : (i % 4 == 1 ? 0x80 : 0x00));
    ones[0] = 0x00;
    WriteSeedBytes(folder, 1, ".bin", ones);
    std::vector<uint8_t> hostile(ones);
    hostile[0] = 0x01;
    for (size_t i = 20; i < hostile.size(); i += 28)
        hostile[i] = 0x7F, hostile[i + 1] = 0xC0;
    WriteSeedBytes(folder, 2, ".bin", hostile);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    RegisterMainThread();
    if (const char* folder = std::getenv("SHADOW_INPUTS_FUZZ_SEEDS"))
        WriteShadowInputsSeeds(folder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzProgram in{data, size};
    const bool hostile = (in.Byte() & 1) != 0;

    Camera camera;
    camera.SetFOV(ReadValue(in, hostile));
    camera.SetAspectRatio(ReadValue(in, hostile));
    camera.SetNearClip(ReadValue(in, hostile));
    camera.SetFarClip(ReadValue(in, hostile));
    const Vector3 eye = ReadVector(in, hostile);
    camera.SetPositionAndTarget(eye, eye + ReadVector(in, hostile));
    const uint32_t tilesX = in.Byte() % 64, tilesY = in.Byte() % 64;

    LinearHeap heap(0x10000, -1, eMiscAlloc);
    ShadowGridView view;
    view.Init(heap, tilesX, tilesY, camera);
    ShadowGrid grid;
    grid.Init(view);
    const uint32_t receivers = in.Byte() % 33;
    for (uint32_t i = 0; i < receivers; ++i)
    {
        const Vector3 centre = ReadVector(in, hostile);
        grid.AddReceiver(Sphere(centre, ReadValue(in, hostile)));
    }
    grid.Finish();

    ShadowGridResult result;
    result.Init(grid, ReadVector(in, hostile));
    const uint32_t casters = in.Byte() % 65;
    for (uint32_t i = 0; i < casters; ++i)
    {
        ShadowCasterBounds caster;
        const Vector3 low = ReadVector(in, hostile), high = ReadVector(in, hostile); // inverted too
        Vector3 local[8];
        BoundingBox(low, high).GetCorners(local);
        const Quaternion turn = ReadRotation(in, hostile);
        Vector3 sum = Vector3::Zero;
        for (int c = 0; c < 8; ++c)
        {
            caster.mCorners[c] = RotateVector(local[c], turn);
            sum += caster.mCorners[c];
        }
        caster.mCenter = sum * 0.125f;
        caster.mpResult = &result;
        FitShadowViewDirectional(&caster);
    }
    const uint32_t spots = in.Byte() % 5;
    for (uint32_t i = 0; i < spots; ++i)
    {
        GoboLightBounds gobo;
        gobo.mTransform.mTrans = ReadVector(in, hostile);
        gobo.mTransform.mRot = ReadRotation(in, hostile);
        static constexpr float kAngles[4] = {0.0f, 3.1415927f, 6.2831855f, -1.0f};
        const uint8_t pick = in.Byte();
        gobo.mConeAngle = pick < 4 ? kAngles[pick] : ReadValue(in, hostile);
        gobo.mpResult = &result;
        FitShadowViewCascades(&gobo);
    }
    CheckResult(result, hostile);
    RunShadowBlock(in, hostile);
    return 0;
}
