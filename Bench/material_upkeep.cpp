// Material upkeep: 2,000 material instances, each with one animated float parameter that changes
// every frame, through the parameter's key function and the instance's per-render update (compare,
// convert, store, upload through the frame's update list), against a hand loop over plain blocks
// doing the same compare-convert-copy and the same uploads.

// bench goal: MaterialUpkeep HandMaterialUpkeep <= 2
// bench goal: MaterialUpkeep InstanceFloor (floor)
// bench goal: MaterialUpkeep RequiredFloor (floor)
//
// The floors: InstanceFloor is the hand loop's work done on the instances themselves (their flags,
// compiled variant, stage records and stage blocks, where the instance layout puts them) instead
// of on one packed array: what the instance's memory costs before any of its logic runs.
// RequiredFloor is every step a material instance must take for one changed float, written out as
// one bare loop over the same instances: the key's listener reached through an indirect call (a
// key's listener is a delegate), the parameter record and its component count, the conversion by
// property type, the colour and glow checks, the compare-and-store at every stage offset and the
// extra offset; then the per-render update's checks (material applied, the override parameters,
// the blend-mode, transform, function and texture bits and the owner's texture bit), the upload
// of every stage block with a size, and the visible instance's resource stamp.

#include <benchmark/benchmark.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "BenchScale.h"
#include "address/ResourceAddress.h"
#include "core/memory/LinearHeap.h"
#include "core/memory/MainHeap.h"
#include "mesh/MaterialFunctions.h"
#include "mesh/MeshStartUp.h"
#include "mesh/QXMaterialInstance.h"
#include "properties/PropertySet.h"
#include "properties/PropertySetSerialize.h"
#include "render/QXEffectParameterBuffer.h"
#include "render/RenderFrameUpdateList.h"
#include "render/materials/MaterialTables.h"
#include "render/materials/QXMaterialData.h"
#include "resources/ObjCacheMgr.h"
#include "scene/render/RenderObjectInterface.h"

namespace
{
constexpr uint32_t kPixelFloats = 16;
constexpr int32_t kParameterOffset = 4;
constexpr int32_t kPixelBufferType = 27;
constexpr float kLog2Of10 = 3.3219280f;

class UpkeepOwner : public RenderObjectInterface
{
public:
    UpkeepOwner() { mRenderDirty = 0; }
};

struct MaterialUpkeepBench
{
    explicit MaterialUpkeepBench(size_t count)
    {
        static const bool sStarted = StartUpToMesh();
        (void)sStarted;
        BuildMaterialTables();
        mOwnerSet = MakeSet("upkeep_owner.prop", nullptr);
        QXMaterialData data;
        for (QXMaterialCompiledData& variant : data.mCompiled)
        {
            variant.mParameterBufferScalarSize[1] = kPixelFloats;
            QXMaterialParameter parameter;
            parameter.mName = Symbol("Specular Power");
            parameter.mPropertyType = QXMaterialInstance::kPropertySpecularPower;
            parameter.mValueType = 0;
            parameter.mScalarOffset[1] = kParameterOffset;
            variant.mParameters.Push(parameter);
        }
        data.BuildLookupTables();
        mMaterial = MakeSet("upkeep_material.prop", &data);
        mInstances = std::make_unique<QXMaterialInstance[]>(count);
        for (size_t i = 0; i < count; ++i)
        {
            QXMaterialInstance& instance = mInstances[i];
            instance.mpOwner = &mOwner;
            instance.mhOwnerProps = Handle<PropertySet>(mOwnerSet.GetHandleObjectInfo());
            instance.mhMaterial = Handle<PropertySet>(mMaterial.GetHandleObjectInfo());
            instance.Setup({}, {});
            instance.mStageData[1].mOffset = static_cast<uint32_t>(i) * kPixelFloats;
            mFunctions.push_back(std::make_unique<MaterialParameterFunction>(&instance, 0, 1));
        }
        mBlocks.assign(count * kPixelFloats, 0.0f);
        mCount = count;
        mBuffer.SetSize(static_cast<uint32_t>(count * kPixelFloats), 0);
    }
    ~MaterialUpkeepBench()
    {
        mFunctions.clear();
        mInstances.reset();
        ObjCacheMgr::Get()->ReleaseHandleObject(mMaterial);
        ObjCacheMgr::Get()->ReleaseHandleObject(mOwnerSet);
    }

    static HandleBase MakeSet(const char* name, const QXMaterialData* pData)
    {
        auto* set = static_cast<PropertySet*>(GetMetaClassDescription<PropertySet>()->New());
        if (pData != nullptr)
        {
            set->SetKeyValue(Symbol(kMaterialDataKeyName), *pData);
            FinishLoadKeys(*set, nullptr);
        }
        return ObjCacheMgr::Get()->AddObject(ResourceAddress(Symbol(name)), set,
                                             GetMetaClassDescription<PropertySet>());
    }

    UpkeepOwner mOwner;
    HandleBase mOwnerSet;
    HandleBase mMaterial;
    std::unique_ptr<QXMaterialInstance[]> mInstances;
    std::vector<std::unique_ptr<MaterialParameterFunction>> mFunctions;
    std::vector<float> mBlocks;
    size_t mCount = 0;
    QXEffectParameterBuffer mBuffer;
};

void BM_MaterialUpkeep_Engine(benchmark::State& state)
{
    MaterialUpkeepBench bench(BenchSize(2000));
    LinearHeap heap(0x40000, -1, eMiscAlloc);
    const QXMaterialObjectOverrides overrides;
    const float time = 0.0f;
    float value = 1.0f;
    int32_t frame = 0;
    for (auto _ : state)
    {
        {
            RenderFrameUpdateList list(&heap, nullptr, ++frame, 0);
            value += 0.125f;
            for (size_t i = 0; i < bench.mCount; ++i)
            {
                const float animated = value + static_cast<float>(i);
                bench.mFunctions[i]->Call(&animated, nullptr);
                bench.mInstances[i].Update(list, &bench.mBuffer, overrides, &time);
            }
            benchmark::DoNotOptimize(list.GetBufferUpdates().GetCount());
            benchmark::ClobberMemory();
        }
        heap.Reset();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bench.mCount));
}

void BM_MaterialUpkeep_HandMaterialUpkeep(benchmark::State& state)
{
    MaterialUpkeepBench bench(BenchSize(2000));
    LinearHeap heap(0x40000, -1, eMiscAlloc);
    float value = 1.0f;
    int32_t frame = 0;
    for (auto _ : state)
    {
        {
            RenderFrameUpdateList list(&heap, nullptr, ++frame, 0);
            value += 0.125f;
            for (size_t i = 0; i < bench.mCount; ++i)
            {
                float* block = bench.mBlocks.data() + i * kPixelFloats;
                const float converted = (value + static_cast<float>(i)) * kLog2Of10;
                if (block[kParameterOffset] == converted)
                    continue;
                block[kParameterOffset] = converted;
                void* destination = list.UpdateBuffer(&bench.mBuffer, static_cast<uint32_t>(i) * kPixelFloats * 4u,
                                                      kPixelFloats * 4u, kPixelBufferType);
                if (destination != nullptr)
                    std::memcpy(destination, block, kPixelFloats * sizeof(float));
            }
            benchmark::DoNotOptimize(list.GetBufferUpdates().GetCount());
            benchmark::ClobberMemory();
        }
        heap.Reset();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bench.mCount));
}
void BM_MaterialUpkeep_InstanceFloor(benchmark::State& state)
{
    MaterialUpkeepBench bench(BenchSize(2000));
    LinearHeap heap(0x40000, -1, eMiscAlloc);
    float value = 1.0f;
    int32_t frame = 0;
    for (auto _ : state)
    {
        {
            RenderFrameUpdateList list(&heap, nullptr, ++frame, 0);
            value += 0.125f;
            for (size_t i = 0; i < bench.mCount; ++i)
            {
                QXMaterialInstance& instance = bench.mInstances[i];
                const MaterialParameterFunction& function = *bench.mFunctions[i];
                if (instance.GetCompiledVariant() == nullptr || function.mParameterIndex != 0)
                    continue;
                QXMaterialInstance::StageData& stage = instance.mStageData[1];
                const float converted = (value + static_cast<float>(i)) * kLog2Of10;
                if (stage.mpData[kParameterOffset] == converted)
                    continue;
                stage.mpData[kParameterOffset] = converted;
                instance.mFlags |= QXMaterialInstance::kFlagStageDataChanged;
                void* destination =
                    list.UpdateBuffer(&bench.mBuffer, stage.mOffset * 4u, stage.mSize * 4u, kPixelBufferType);
                if (destination != nullptr)
                    std::memcpy(destination, stage.mpData, stage.mSize * sizeof(float));
                instance.mFlags &= ~QXMaterialInstance::kFlagStageDataChanged;
            }
            benchmark::DoNotOptimize(list.GetBufferUpdates().GetCount());
            benchmark::ClobberMemory();
        }
        heap.Reset();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bench.mCount));
}

// The listener's part of RequiredFloor: what a changed parameter value must do to the instance.
// Kept out of line and reached through a pointer, as a key's listener is.
__attribute__((noinline)) void FloorSetParameter(QXMaterialInstance& instance, uint32_t index, const float* pValue,
                                                 uint32_t held)
{
    const QXMaterialCompiledData* variant = instance.GetCompiledVariant();
    if (variant == nullptr || index >= static_cast<uint32_t>(variant->mParameters.GetSize()))
        return;
    const QXMaterialParameter& parameter = variant->mParameters[static_cast<int32_t>(index)];
    const MaterialParameterTypeDesc* desc = GetMaterialParameterTypeDesc(parameter.mValueType);
    const uint32_t n = desc != nullptr ? desc->mComponentCount : 0u;
    if (n == 0 || n > 16 || n > held)
        return;
    float values[16];
    const float scale = parameter.mPropertyType == QXMaterialInstance::kPropertySpecularPower ? kLog2Of10 : 1.0f;
    for (uint32_t c = 0; c < n; ++c)
        values[c] = pValue[c] * scale;
    if ((parameter.mFlags & QXMaterialInstance::kParameterFlagColor) != 0)
        for (uint32_t c = 0; c < n && c < 3; ++c)
            values[c] = std::pow(values[c], 2.2f);
    if (parameter.mPropertyType == QXMaterialInstance::kPropertyGlowIntensity)
        instance.mFlags = values[0] > 0.000001f ? instance.mFlags | QXMaterialInstance::kFlagFirstParameterPositive
                                                : instance.mFlags & ~QXMaterialInstance::kFlagFirstParameterPositive;
    auto store = [&](float* block, uint32_t size, int32_t offset) {
        if (block == nullptr || offset < 0 || static_cast<uint64_t>(offset) + n > size)
            return false;
        float* destination = block + offset;
        uint32_t c = 0;
        while (c < n && std::bit_cast<uint32_t>(destination[c]) == std::bit_cast<uint32_t>(values[c]))
            ++c;
        if (c == n)
            return false;
        for (; c < n; ++c)
            destination[c] = values[c];
        return true;
    };
    for (int32_t k = 0; k < QXMaterialInstance::kStageCount; ++k)
        if (store(instance.mStageData[k].mpData, instance.mStageData[k].mSize, parameter.mScalarOffset[k]))
            instance.mFlags |= QXMaterialInstance::kFlagStageDataChanged;
    if (store(instance.mExtraData.mpData, instance.mExtraData.mSize, parameter.mPreShaderScalarOffset))
        instance.mFlags |= QXMaterialInstance::kFlagExtraDataChanged | QXMaterialInstance::kFlagStageDataChanged;
}

void BM_MaterialUpkeep_RequiredFloor(benchmark::State& state)
{
    MaterialUpkeepBench bench(BenchSize(2000));
    LinearHeap heap(0x40000, -1, eMiscAlloc);
    void (*listener)(QXMaterialInstance&, uint32_t, const float*, uint32_t) = FloorSetParameter;
    benchmark::DoNotOptimize(listener);
    constexpr uint32_t kOtherWork =
        QXMaterialInstance::kFlagBlendModeChanged | QXMaterialInstance::kFlagTransformsChanged |
        QXMaterialInstance::kFlagExtraDataChanged | QXMaterialInstance::kFlagTexturesChanged;
    float value = 1.0f;
    int32_t frame = 0;
    uint32_t other = 0;
    for (auto _ : state)
    {
        {
            RenderFrameUpdateList list(&heap, nullptr, ++frame, 0);
            value += 0.125f;
            for (size_t i = 0; i < bench.mCount; ++i)
            {
                QXMaterialInstance& instance = bench.mInstances[i];
                const MaterialParameterFunction& function = *bench.mFunctions[i];
                const float animated = value + static_cast<float>(i);
                listener(instance, function.mParameterIndex, &animated, 1);

                const QXMaterialCompiledData* variant = instance.GetCompiledVariant();
                if (variant == nullptr)
                    continue;
                const int32_t* byProperty = variant->mParameterIndexByProperty;
                if (byProperty[QXMaterialInstance::kPropertyOutlineColor] >= 0 ||
                    byProperty[QXMaterialInstance::kPropertyLineFalloff] >= 0 ||
                    byProperty[QXMaterialInstance::kPropertyLineAlphaFalloff] >= 0)
                    ++other;
                if ((instance.mFlags & kOtherWork) != 0 || (instance.mpOwner->mRenderDirty & 0x4) != 0)
                    ++other;
                if ((instance.mFlags & QXMaterialInstance::kFlagStageDataChanged) != 0)
                {
                    bool uploaded = true;
                    for (int32_t k = 0; k < QXMaterialInstance::kStageCount; ++k)
                    {
                        const QXMaterialInstance::StageData& stage = instance.mStageData[k];
                        if (stage.mSize == 0 || stage.mpData == nullptr)
                            continue;
                        void* destination = list.UpdateBuffer(&bench.mBuffer, stage.mOffset * 4u, stage.mSize * 4u,
                                                              QXMaterialInstance::kFirstStageBufferType + k);
                        if (destination == nullptr)
                            uploaded = false;
                        else
                            std::memcpy(destination, stage.mpData, stage.mSize * sizeof(float));
                    }
                    if (uploaded)
                        instance.mFlags &= ~QXMaterialInstance::kFlagStageDataChanged;
                }
                if ((instance.mFlags & QXMaterialInstance::kFlagVisible) != 0 &&
                    instance.mParameters.mpBlock != nullptr)
                    instance.mParameters.MarkResourcesUsed(list);
            }
            benchmark::DoNotOptimize(list.GetBufferUpdates().GetCount());
            benchmark::ClobberMemory();
        }
        heap.Reset();
    }
    benchmark::DoNotOptimize(other);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bench.mCount));
}
} // namespace

BENCHMARK(BM_MaterialUpkeep_Engine);
BENCHMARK(BM_MaterialUpkeep_HandMaterialUpkeep);
BENCHMARK(BM_MaterialUpkeep_InstanceFloor);
BENCHMARK(BM_MaterialUpkeep_RequiredFloor);
