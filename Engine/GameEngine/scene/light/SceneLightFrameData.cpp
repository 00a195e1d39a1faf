#include "scene/light/SceneLightFrameData.h"

#include <cmath>
#include <new>

#include "core/memory/LinearHeap.h"
#include "render/RenderDefaultRecords.h"
#include "render/frame/RenderGraphRecords.h"
#include "scene/render/RenderFrameBuild.h"

namespace
{
// The clip-space planes z >= -w, x >= -w, x <= w, y <= w, y >= -w, z <= w.
constexpr Vector4 kLightViewClipPlanes[6] = {Vector4(0, 0, 1, 1),  Vector4(1, 0, 0, 1), Vector4(-1, 0, 0, 1),
                                             Vector4(0, -1, 0, 1), Vector4(0, 1, 0, 1), Vector4(0, 0, -1, 1)};
constexpr int32_t kLightViewPassType = 5;
} // namespace

void ComputeFrustumPlanesOf(const Matrix4& vp, Vector4 (&out)[6])
{
    for (int32_t i = 0; i < 6; ++i)
    {
        const Vector4& c = kLightViewClipPlanes[i];
        float values[4];
        for (int32_t row = 0; row < 4; ++row)
            values[row] = vp.m[row][0] * c.x + vp.m[row][1] * c.y + vp.m[row][2] * c.z + vp.m[row][3] * c.w;
        const float length = std::sqrt(values[0] * values[0] + values[1] * values[1] + values[2] * values[2]);
        // A degenerate plane culls nothing rather than everything (or NaN).
        out[i] = length > 0.0f && std::isfinite(length)
                     ? Vector4(values[0] / length, values[1] / length, values[2] / length, values[3] / length)
                     : Vector4(0.0f, 0.0f, 0.0f, 1.0f);
    }
}

SceneLightFrameData* SceneLightFrameData::Create(LinearHeap& heap)
{
    void* memory = heap.Alloc(static_cast<int32_t>(sizeof(SceneLightFrameData)), 16);
    return memory != nullptr ? new (memory) SceneLightFrameData() : nullptr;
}

void SceneLightFrameData::SetFrameWords(int32_t qualityLevel, int32_t effectQualityLevel,
                                        const EnvLightShadowCacheSettings& settings, int32_t cacheTarget)
{
    mQualityLevel = qualityLevel;
    mShadowQuality = ShadowQualityFromLevel(qualityLevel);
    mEffectQualityLevel = effectQualityLevel;
    mShadowCacheSettings = settings;
    mShadowCacheTarget = cacheTarget;
    // The quality level chooses the light environment: 0 clusters on the GPU with the full light
    // table, 1 clusters on the CPU with the medium one, 2 and 3 light per object.
    mMode = qualityLevel >= 0 && qualityLevel <= 3 ? qualityLevel : 3;
    mLightQuality = qualityLevel >= 0 && qualityLevel <= 2 ? qualityLevel : 2;
}

bool SceneLightFrameData::AddView(LinearHeap& heap, const LightFrameView& view)
{
    if (mpViews == nullptr)
    {
        void* memory = heap.Alloc(static_cast<int32_t>(sizeof(LightFrameView) * kMaxViews), 16);
        if (memory == nullptr)
            return false;
        mpViews = static_cast<LightFrameView*>(memory);
    }
    if (mViewCount >= kMaxViews)
        return false;
    new (&mpViews[mViewCount++]) LightFrameView(view);
    return true;
}

bool SceneLightFrameData::BuildViewTable(LinearHeap& heap, RenderSceneRecord& record, int32_t tileCount, uint32_t width,
                                         uint32_t height)
{
    mpSceneRecord = &record;
    mViewCount = 0;
    for (RenderView* view = record.mSceneViews.mpHead; view != nullptr; view = view->mpNextInRecord)
    {
        if (view->GetPass(kLightViewPassType) == nullptr)
            continue;
        const CameraViewValues* camera = view->mParams.mpCamera;
        LightFrameView entry;
        entry.mpView = view;
        if (camera != nullptr)
        {
            entry.mView = camera->mView;
            entry.mProjection = camera->mProjection;
            entry.mNearDistance = camera->mNearClip;
            entry.mFarDistance = camera->mFarClip;
        }
        entry.mWidth = width;
        entry.mHeight = height;
        entry.mViewProjection = entry.mView * entry.mProjection;
        ComputeFrustumPlanesOf(entry.mViewProjection, entry.mFrustumPlanes);
        const RenderPass* pass = view->GetPass(kLightViewPassType);
        entry.mPassValues[0] = pass->mParams.mPassType;
        entry.mPassValues[1] = pass->mParams.mStateMode;
        if (mViewCount >= kMaxViews)
            break;
        if (!AddView(heap, entry))
            return false;
    }
    mTileCapacity = tileCount + 1;
    void* tiles = heap.Alloc(static_cast<int32_t>(sizeof(EnvironmentTile*) * mTileCapacity), 8);
    if (tiles == nullptr)
        return false;
    mpTiles = static_cast<EnvironmentTile**>(tiles);
    mpTiles[0] = nullptr;
    mTileCount = 1;
    return true;
}

int32_t SceneLightFrameData::FindOrAddTile(EnvironmentTile* tile)
{
    if (tile == nullptr || mpTiles == nullptr)
        return 0;
    for (int32_t i = 1; i < mTileCount; ++i)
        if (mpTiles[i] == tile)
            return i;
    if (mTileCount >= mTileCapacity)
        return 0;
    mpTiles[mTileCount] = tile;
    return mTileCount++;
}
