// A blend graph's parameters and weights: the agent's properties give a target point, which the
// graph's point follows (at once or through a critically damped spring); the simplex of the lookup
// geometry around the point gives up to four (entry, weight) slots, and the weights become the
// entry controllers' contributions.

#include <cfloat>
#include <cmath>
#include <cstring>

#include "core/math/Vector2.h"
#include "movement/BlendGraphGeometry.h"
#include "movement/BlendGraphInst.h"
#include "properties/PropertySet.h"
#include "scene/agent/Agent.h"

namespace
{
// Weights this large (or larger) come from a degenerate simplex.
constexpr float kBlendHugeWeight = 1e30f;
// A weight set whose sum lies within this of zero names no blend.
constexpr float kBlendZeroWeightSum = 1e-6f;
// A change of weights below this squared distance leaves the controllers alone.
constexpr float kBlendWeightChangeEpsilon = 1e-12f;
// Type flag shared by value types that read as a float.
constexpr uint32_t kBlendFloatCompatibleType = 0x200;

bool IsUsableBlendWeight(float w)
{
    return std::isfinite(w) && std::fabs(w) < kBlendHugeWeight;
}

int32_t BlendAxisCount(const BlendGraph& graph)
{
    return graph.mNumDimensions < 3 ? graph.mNumDimensions : 3;
}

float ReadBlendParameterKey(PropertySet* props, const Symbol& key)
{
    PropertySet::KeyInfo* info = props != nullptr ? props->FindKeyInfo(key, PropertySet::eFind_WithParents) : nullptr;
    if (info == nullptr || info->mValue.GetValuePtr() == nullptr)
        return 0.0f;
    MetaClassDescription* type = info->mValue.GetType();
    MetaClassDescription* floatType = GetMetaClassDescription<float>();
    const bool readsAsFloat = type == floatType || (type != nullptr && (type->mFlags & kBlendFloatCompatibleType) &&
                                                    (floatType->mFlags & kBlendFloatCompatibleType));
    if (!readsAsFloat)
        return 0.0f;
    float value = 0.0f;
    std::memcpy(&value, info->mValue.GetValuePtr(), sizeof(value));
    return value;
}
} // namespace

bool BlendGraphGeometry::HasSimplices() const
{
    switch (mDimensions)
    {
    case 1: return mKeys.GetNumKeys() > 0;
    case 2: return mTriangles.mTriCount > 0 && mTriangles.mpTriangles != nullptr;
    case 3: return mTetrahedra.mTetrahedraCount > 0 && mTetrahedra.mpTetrahedra != nullptr;
    default: return false;
    }
}

bool BlendGraphInst::HasUsableData() const
{
    const BlendGraph* graph = GetGraph();
    if (graph == nullptr || graph->mParameters.GetSize() != graph->mNumDimensions ||
        graph->mNumGeometryDimensions != graph->mNumDimensions)
        return false;
    if (!graph->mpGeometry || graph->mpGeometry->mDimensions != graph->mNumDimensions ||
        !graph->mpGeometry->HasSimplices())
        return false;
    // Every entry is read at each of the graph's points.
    for (const std::unique_ptr<BlendEntryInst>& entry : mEntryInsts)
        if (entry->mSortedPoints.GetSize() < mGraphPoints.GetSize())
            return false;
    return true;
}

bool BlendGraphInst::Update(float dt)
{
    if (!HasUsableData())
        return false;
    return IsLooping() ? UpdateLooping(dt) : UpdateNonLooping(dt);
}

namespace
{
float BlendScaledFrameTime(const BlendGraph& graph, float dt)
{
    return graph.mfTimeScale > 0.0f ? dt * graph.mfTimeScale : dt;
}
} // namespace

bool BlendGraphInst::UpdateLooping(float dt)
{
    const BlendGraph* graph = GetGraph();
    const Vector3 target = ReadParameters();
    dt = BlendScaledFrameTime(*graph, dt);
    UpdateWeights(dt, target, graph->mDampen);
    ApplyWeightsAndAdvance(dt, true, false);
    ApplyEntryTimes();
    return false;
}

bool BlendGraphInst::UpdateNonLooping(float dt)
{
    const BlendGraph* graph = GetGraph();
    const Vector3 target = ReadParameters();
    dt = BlendScaledFrameTime(*graph, dt);
    if ((mFlags & eGraph_ParametersLatched) == 0)
    {
        UpdateWeights(dt, target, false);
        mFlags |= eGraph_ParametersLatched;
    }
    else
    {
        mbWeightsChanged = false;
    }
    const bool ended = ApplyWeightsAndAdvance(dt, false, false);
    ApplyEntryTimes();
    return ended;
}

Vector3 BlendGraphInst::ReadParameters() const
{
    Vector3 result;
    const BlendGraph* graph = GetGraph();
    PropertySet* props = mpAgent ? mpAgent->GetAgentProps() : nullptr;
    if (graph == nullptr || props == nullptr)
        return result;
    float* axes[3] = {&result.x, &result.y, &result.z};
    for (int32_t i = 0; i < BlendAxisCount(*graph) && i < graph->mParameters.GetSize(); ++i)
        *axes[i] = ReadBlendParameterKey(props, graph->mParameters[i]);
    return result;
}

void BlendGraphInst::UpdateWeights(float dt, const Vector3& target, bool dampen)
{
    const BlendGraph* graph = GetGraph();
    if (graph == nullptr)
        return;
    if (dampen)
    {
        // One implicit Euler step of a critically damped spring (stiffness k squared, damping 2k).
        Vector3 velocity;
        float* v[3] = {&velocity.x, &velocity.y, &velocity.z};
        const float p[3] = {mPosition.x, mPosition.y, mPosition.z};
        const float oldV[3] = {mVelocity.x, mVelocity.y, mVelocity.z};
        const float t[3] = {target.x, target.y, target.z};
        for (int32_t i = 0; i < BlendAxisCount(*graph); ++i)
        {
            const float k = i < graph->mDampeningConstants.GetSize() ? graph->mDampeningConstants[i] : 0.0f;
            const float g = (dt * k + 1.0f) * (dt * k + 1.0f);
            *v[i] = g > 0.0f ? (oldV[i] - (p[i] - t[i]) * k * k * dt) / g : 0.0f;
        }
        mVelocity = velocity;
        mPosition = mPosition + velocity * dt;
    }
    else
    {
        mVelocity = target - mPosition;
        mPosition = target;
    }

    for (int32_t k = 0; k < kSlotCount; ++k)
    {
        mWeights[k] = 0.0f;
        mIndices[k] = kNoEntry;
    }
    mbWeightsChanged = false;
    const BlendGraphGeometry* geometry = graph->mpGeometry.get();
    // An empty structure has no simplex to name entries: the graph then gives no weights.
    if (geometry != nullptr && geometry->HasSimplices())
    {
        bool located = true;
        int32_t simplex = mSimplex;
        switch (graph->mNumDimensions)
        {
        case 1: simplex = LocateOnKeys(mPosition.x, located); break;
        case 2: simplex = LocateOnTriangles(mPosition); break;
        case 3: simplex = LocateOnTetrahedra(mPosition); break;
        default: located = false; break;
        }
        if (located)
        {
            mbWeightsChanged = simplex != mSimplex;
            mSimplex = simplex;
        }
    }
    if (!WeightsAreValid())
    {
        for (int32_t k = 0; k < kSlotCount; ++k)
        {
            mWeights[k] = mSavedWeights[k];
            mIndices[k] = mSavedIndices[k];
        }
        mbWeightsChanged = false;
    }
}

int32_t BlendGraphInst::LocateOnKeys(float x, bool& located)
{
    const KeyframedValue<int32_t>& keys = GetGraph()->mpGeometry->mKeys;
    const int32_t count = keys.mSamples.GetSize();
    located = count > 0;
    if (!located)
        return mSimplex;
    int32_t f = 1;
    while (f < count && x >= keys.mSamples[f].mTime)
        ++f;
    const int32_t i = f - 1;
    const float ti = keys.mSamples[i].mTime;
    if (count == 1 || (i == 0 && x < ti) || i == count - 1)
    {
        mWeights[0] = 1.0f;
        mIndices[0] = keys.mSamples[i].mValue;
        return x >= ti ? count : -1;
    }
    float o = (x - ti) / (keys.mSamples[i + 1].mTime - ti);
    if (!IsUsableBlendWeight(o))
        return -1;
    o = o < 0.0f ? 0.0f : (o > 1.0f ? 1.0f : o);
    mWeights[0] = 1.0f - o;
    mWeights[1] = o;
    mIndices[0] = keys.mSamples[i].mValue;
    mIndices[1] = keys.mSamples[i + 1].mValue;
    return i;
}

int32_t BlendGraphInst::LocateOnTriangles(const Vector3& p)
{
    const DelaunayTriangleSet& triangles = GetGraph()->mpGeometry->mTriangles;
    float w[3] = {};
    bool inside = false;
    const int32_t t = triangles.Locate(Vector2(p.x, p.y), w, mSimplex, inside);
    if (IsUsableBlendWeight(w[0]) && IsUsableBlendWeight(w[1]))
    {
        const float lengthSquared = w[0] * w[0] + w[1] * w[1] + w[2] * w[2];
        if (lengthSquared >= 1e-20f)
        {
            const float scale = 1.0f / std::sqrt(lengthSquared);
            for (float& weight : w)
                weight *= scale;
        }
    }
    const DelaunayTriangleSet::Triangle& cell = triangles.mpTriangles[t];
    for (int32_t k = 0; k < 3; ++k)
    {
        mWeights[k] = w[k];
        mIndices[k] = cell.mCorners[k];
    }
    return t;
}

int32_t BlendGraphInst::LocateOnTetrahedra(const Vector3& p)
{
    const TetrahedralMeshData& mesh = GetGraph()->mpGeometry->mTetrahedra;
    float w[4] = {};
    const int32_t t = mesh.Locate(p, w, mSimplex);
    if (std::isfinite(w[0]) && std::isfinite(w[1]) && std::isfinite(w[2]))
    {
        const float length = std::sqrt(w[0] * w[0] + w[1] * w[1] + w[2] * w[2] + w[3] * w[3]);
        if (length >= FLT_MIN)
            for (float& weight : w)
                weight /= length;
    }
    const TetrahedralMeshData::Tetrahedron& cell = mesh.mpTetrahedra[t];
    for (int32_t k = 0; k < 4; ++k)
    {
        mWeights[k] = w[k];
        mIndices[k] = cell.mCorners[k];
    }
    return t;
}

bool BlendGraphInst::WeightsAreValid() const
{
    const BlendGraph* graph = GetGraph();
    const int32_t slots =
        graph == nullptr ? 0 : (graph->mNumDimensions < kSlotCount ? graph->mNumDimensions : kSlotCount);
    float sum = 0.0f;
    for (int32_t k = 0; k < slots; ++k)
    {
        if (mIndices[k] >= kNoEntry)
            continue;
        if (!IsUsableBlendWeight(mWeights[k]))
            return false;
        sum += mWeights[k];
    }
    return sum < -kBlendZeroWeightSum || sum > kBlendZeroWeightSum;
}

void BlendGraphInst::ApplyWeights(bool syncOnly)
{
    float distance = 0.0f;
    for (int32_t k = 0; k < kSlotCount; ++k)
        distance += (mWeights[k] - mSavedWeights[k]) * (mWeights[k] - mSavedWeights[k]);
    if (mbWeightsChanged || distance >= kBlendWeightChangeEpsilon)
    {
        for (std::unique_ptr<BlendEntryInst>& entry : mEntryInsts)
            if (entry->mpController)
                entry->mpController->SetContribution(0.0f);
        for (int32_t k = 0; k < kSlotCount; ++k)
        {
            const uint32_t index = static_cast<uint32_t>(mIndices[k]) & 0xFFFFu;
            if (index < static_cast<uint32_t>(kNoEntry) && index < mEntryInsts.size() &&
                mEntryInsts[index]->mpController)
                mEntryInsts[index]->mpController->SetContribution(mWeights[k]);
        }
    }
    if (!syncOnly)
    {
        float time = 0.0f;
        for (const std::unique_ptr<BlendEntryInst>& entry : mEntryInsts)
            if (entry->mpController && entry->mpController->IsPlaying())
                time += entry->mpController->mContribution * entry->mfTime;
        mTime = time;
    }
    BlendCorrespondenceTimes();
    SaveWeights();
}

void BlendGraphInst::SaveWeights()
{
    mbSavedWeightsChanged = mbWeightsChanged;
    for (int32_t k = 0; k < kSlotCount; ++k)
    {
        mSavedWeights[k] = mWeights[k];
        mSavedIndices[k] = mIndices[k];
    }
}

void BlendGraphInst::Reset()
{
    mPosition = Vector3();
    mVelocity = Vector3();
    mSimplex = 0;
    mbWeightsChanged = false;
    mFlags = 0;
    mEaseLetter = 0;
    mCurrentPoint = -1;
    if (mpController)
        mpController->SetContribution(0.0f);
    for (int32_t k = 0; k < kSlotCount; ++k)
    {
        mWeights[k] = 0.0f;
        mIndices[k] = kNoEntry;
    }
    SaveWeights();
    for (std::unique_ptr<BlendEntryInst>& entry : mEntryInsts)
    {
        entry->mfTime = 0.0f;
        if (entry->mpController)
            entry->mpController->SetContribution(0.0f);
    }
}
