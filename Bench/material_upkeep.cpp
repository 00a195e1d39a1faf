// Material upkeep: 2,000 material instances, each with one animated float parameter that changes
// every frame, through the parameter's key function and the instance's per-render update (compare,
// convert, store, upload through the frame's update list), against a hand loop over plain blocks
// doing the same compare-convert-copy and the same uploads.

// bench goal: MaterialUpkeep HandMaterialUpkeep <= 2
// bench goal: MaterialUpkeep InstanceFloor (floor)
//
// The floor: the hand loop's work done on the instances themselves (their flags, compiled variant,
// stage records and stage blocks, where the instance layout puts them) instead of on one packed
// array: what the instance's memory costs before any of its logic runs.

#include <benchmark/benchmark.h>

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
} // namespace

BENCHMARK(BM_MaterialUpkeep_Engine);
BENCHMARK(BM_MaterialUpkeep_HandMaterialUpkeep);
BENCHMARK(BM_MaterialUpkeep_InstanceFloor);
