// A "Render Diffuse Color" change on 2,000 mesh render objects, alternating between two colours so
// that every call is a real change: through each object's key delegate as its property set calls
// it (the ring entry with the value's type description, the type check, the copy of the colour and
// the setter's compare, store and dirty mark), against a hand-written compare, store and dirty-bit
// update of the same fields of the same objects; and beside the least a key callback must cost
// (a floor): one virtual ring-entry call per object into a delegate whose body is that hand-written
// update, without the type check, the copy of the argument and the call through a member pointer.

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "core/math/Color.h"
#include "mesh/MeshKeyDelegate.h"
#include "mesh/MeshStartUp.h"
#include "mesh/RenderObject_Mesh.h"

namespace
{
constexpr int32_t kMeshKeysBenchObjects = 2000;

// The floor's delegate: the property set's virtual call, straight into the hand-written update.
class HandDiffuseDelegate : public FunctionBase
{
public:
    explicit HandDiffuseDelegate(RenderObject_Mesh* pMesh) : mpMesh(pMesh) {}
    bool Equals(const FunctionBase*) const override { return false; }
    void Call(const void* pArg, MetaClassDescription*) override;
    RenderObject_Mesh* mpMesh;
};

struct MeshKeysBench
{
    std::vector<RenderObject_Mesh*> mMeshes;
    std::vector<FunctionBase*> mDelegates;
    std::vector<std::unique_ptr<HandDiffuseDelegate>> mFloorDelegates;
    std::vector<FunctionBase*> mFloorEntries; // as a ring holds them: by the base
    Color mColours[2] = {Color(1.0f, 0.5f, 0.25f, 1.0f), Color(0.5f, 1.0f, 0.25f, 1.0f)};
};

MeshKeysBench& MeshKeysBenchWorld()
{
    static MeshKeysBench* sBench = [] {
        StartUpToMesh();
        auto* bench = new MeshKeysBench();
        for (int32_t i = 0; i < kMeshKeysBenchObjects; ++i)
        {
            auto* mesh = new RenderObject_Mesh(nullptr);
            bench->mMeshes.push_back(mesh);
            bench->mDelegates.push_back(NewMeshKeyDelegate(mesh, &RenderObject_Mesh::SetDiffuseColor));
            bench->mFloorDelegates.push_back(std::make_unique<HandDiffuseDelegate>(mesh));
            bench->mFloorEntries.push_back(bench->mFloorDelegates.back().get());
        }
        return bench;
    }();
    return *sBench;
}

// The setter written out: what the diffuse key must do at the least.
inline void HandSetDiffuse(RenderObject_Mesh& mesh, const Color& value)
{
    const Color& stored = mesh.mDiffuseColor;
    if (!(stored.r < value.r || stored.r > value.r || stored.g < value.g || stored.g > value.g || stored.b < value.b ||
          stored.b > value.b || stored.a < value.a || stored.a > value.a))
        return;
    mesh.mDiffuseColor = value;
    mesh.mRenderDirty |= 0x01;
    ++mesh.mChangeCount;
    ++mesh.mStructuralChangeCount;
}

void HandDiffuseDelegate::Call(const void* pArg, MetaClassDescription*)
{
    HandSetDiffuse(*mpMesh, *static_cast<const Color*>(pArg));
}

void BM_MeshDiffuseChange_Engine(benchmark::State& state)
{
    MeshKeysBench& b = MeshKeysBenchWorld();
    MetaClassDescription* colourType = GetMetaClassDescription<Color>();
    int32_t turn = 0;
    for (auto _ : state)
    {
        const Color& colour = b.mColours[turn ^= 1];
        for (FunctionBase* delegate : b.mDelegates)
            delegate->Call(&colour, colourType);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kMeshKeysBenchObjects);
}

// bench goal: MeshDiffuseChange HandSetter <= 1.5
void BM_MeshDiffuseChange_HandSetter(benchmark::State& state)
{
    MeshKeysBench& b = MeshKeysBenchWorld();
    int32_t turn = 0;
    for (auto _ : state)
    {
        const Color& colour = b.mColours[turn ^= 1];
        for (RenderObject_Mesh* mesh : b.mMeshes)
            HandSetDiffuse(*mesh, colour);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kMeshKeysBenchObjects);
}

// bench goal: MeshDiffuseChange DispatchFloor (floor)
void BM_MeshDiffuseChange_DispatchFloor(benchmark::State& state)
{
    MeshKeysBench& b = MeshKeysBenchWorld();
    MetaClassDescription* colourType = GetMetaClassDescription<Color>();
    int32_t turn = 0;
    for (auto _ : state)
    {
        const Color& colour = b.mColours[turn ^= 1];
        for (FunctionBase* entry : b.mFloorEntries)
            entry->Call(&colour, colourType);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kMeshKeysBenchObjects);
}
} // namespace

BENCHMARK(BM_MeshDiffuseChange_Engine);
BENCHMARK(BM_MeshDiffuseChange_DispatchFloor);
BENCHMARK(BM_MeshDiffuseChange_HandSetter);
