// libFuzzer target of the mesh update over hostile mesh data: the input is read as a mesh
// ("d3dmesh", through the binary meta stream); a mesh that reads is drawn by a mesh agent of a
// scene (as its main mesh and twice in its list), which is then updated into a frame's update list,
// runs the per-frame upkeep (transform, refresh flags, texture requests), loses the mesh's data
// (the change callback) and is updated again; its batch, texture, material, palette and
// local-transform indices and level pixel sizes are whatever the file holds. After each update:
// one mesh instance, maps exactly as long as the mesh's lists and naming valid instances, one
// triangle set per batch whose parameter group lies inside its level's block, one 256-byte batch
// slot per batch. At exit, how many meshes were read and refused. With MESH_SETUP_FUZZ_SEEDS=<folder>
// set, meshes written by the engine's writer go there first.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "FuzzSupport.h"
#include "core/jobs/CallbackQueues.h"
#include "core/jobs/JobScheduler.h"
#include "core/memory/LinearHeap.h"
#include "d3d11/recording/RecordingControl.h"
#include "mesh/MeshModule.h"
#include "mesh/MeshStartUp.h"
#include "mesh/RenderObject_Mesh.h"
#include "properties/ModulePropertyFiles.h"
#include "render/D3DMesh.h"
#include "render/GFXPlatform.h"
#include "render/RenderDeviceCreation.h"
#include "render/RenderFrameUpdateList.h"
#include "resources/ObjCacheMgr.h"
#include "scene/Scene.h"
#include "scene/agent/Agent.h"
#include "scene/agent/Node.h"
#include "support/ConsoleCapture.h"

namespace
{
uint64_t gRead = 0;
uint64_t gRefused = 0;
Handle<PropertySet> gMeshClass;
const char* const kMeshName = "mesh_setup.d3dmesh";

void RequireAt(bool condition, int line)
{
    if (condition)
        return;
    std::fprintf(stderr, "mesh_setup: check at line %d failed\n", line);
    std::abort();
}
#define Require(condition) RequireAt((condition), __LINE__)

std::vector<uint8_t> WrittenMesh(int32_t textureIndex, int32_t paletteIndex, float pixelSize)
{
    D3DMesh mesh;
    mesh.mName = "seed";
    QXMeshData& data = mesh.mMeshData;
    data.mPropertyKeyBase = Symbol("seed");
    data.mMaterials.AddDefault()->mBaseMaterialName = Symbol("stone");
    data.mTextures.AddDefault()->mNameSymbol = Symbol("diffuse");
    for (float size : {0.0f, pixelSize})
    {
        QXMeshLOD* lod = data.mLODs.AddDefault();
        lod->mPixelSize = size;
        QXMeshBatch* batch = lod->mBatches[0].AddDefault();
        batch->mMaterialIndex = 0;
        batch->mNumPrimitives = 12;
        batch->mTextureIndices.mIndex[0] = textureIndex;
        batch->mBonePaletteIndex = paletteIndex;
        lod->mBatches[1].AddDefault()->mMaterialIndex = -1;
    }
    data.mBonePalettes.AddDefault()->AddDefault()->mBoneName = Symbol("root");
    return StreamBytes(WriteFuzzObject(mesh));
}

void WriteSeeds(const char* folder)
{
    WriteSeedBytes(folder, 0, ".d3dmesh", WrittenMesh(0, 0, 200.0f));
    WriteSeedBytes(folder, 1, ".d3dmesh", WrittenMesh(7, 3, __builtin_nanf("")));
}

void PrintOutcomes()
{
    std::fprintf(stderr, "meshes: %llu read, %llu refused\n", (unsigned long long)gRead, (unsigned long long)gRefused);
}

void CheckInstances(RenderObject_Mesh& object, const D3DMesh& mesh)
{
    const QXMeshData& data = mesh.mMeshData;
    Require(object.GetMeshInstanceCount() == 1);
    const MeshInstance& instance = object.mMeshInstanceList[0];
    Require(instance.mbSetUp);
    Require(instance.mTextureInstanceIndices.GetSize() == data.mTextures.GetSize());
    for (int32_t j = 0; j < instance.mTextureInstanceIndices.GetSize(); ++j)
        Require(instance.mTextureInstanceIndices[j] >= 0 &&
                instance.mTextureInstanceIndices[j] < object.mTextureInstances.GetSize());
    Require(instance.mMaterialInstanceIndices.GetSize() == data.mMaterials.GetSize());
    for (int32_t j = 0; j < instance.mMaterialInstanceIndices.GetSize(); ++j)
        Require(instance.mMaterialInstanceIndices[j] >= 0 &&
                instance.mMaterialInstanceIndices[j] < object.mMaterialInstances.GetSize());
    Require(instance.mLODs.GetSize() == data.mLODs.GetSize());
    uint32_t batches = 0;
    for (int32_t l = 0; l < instance.mLODs.GetSize(); ++l)
    {
        const MeshLODInstance& lod = instance.mLODs[l];
        const auto* start = static_cast<const uint8_t*>(lod.mParameterData.mpData);
        const uint8_t* end = start + lod.mParameterData.mDataSize;
        for (int32_t s = 0; s < 2; ++s)
        {
            Require(lod.mTriangleSets[s].GetSize() == data.mLODs[l].mBatches[s].GetSize());
            for (int32_t b = 0; b < lod.mTriangleSets[s].GetSize(); ++b)
            {
                const EffectParameterGroup& group = lod.mTriangleSets[s][b].mParameters;
                const auto* block = reinterpret_cast<const uint8_t*>(group.mpBlock);
                Require(block != nullptr && block >= start && block + group.mBlockSize * 4 <= end);
                ++batches;
            }
        }
    }
    if (batches > 0)
        Require(object.mpMeshBatchBuffer && object.mpMeshBatchBuffer->mSize == batches * 64);
}

void RunMesh(D3DMesh* mesh)
{
    HandleBase record =
        ObjCacheMgr::Get()->AddObject(ResourceAddress(Symbol(kMeshName)), mesh, GetMetaClassDescription<D3DMesh>());
    Require(!record.IsNull());
    mesh->CreateMeshProperties();
    const Handle<D3DMesh> handle(record.GetHandleObjectInfo());
    {
        Scene scene;
        scene.SetName("mesh_setup.scene");
        Scene::AgentInfo* info = scene.AddAgentInfo("MeshSetupHero", gMeshClass);
        Agent* agent = info != nullptr ? scene.CreateAgentFromInfo(info, false) : nullptr;
        Require(agent != nullptr);
        auto* object = new RenderObject_Mesh(&scene);
        Require(object != nullptr);
        object->SetAgent(agent);
        Require(agent->GetNode()->AddObjData(Symbol(), object));
        PropertySet& props = *agent->GetAgentProps();
        props.SetKeyValue(Symbol("D3D Mesh"), handle);
        DCArray<Handle<D3DMesh>> list;
        list.Push(handle);
        list.Push(Handle<D3DMesh>());
        list.Push(handle);
        props.SetKeyValue(Symbol("D3D Mesh List"), list);
        props.CallPendingKeyCallbacks(true);

        LinearHeap heap(0x40000, -1, eMiscAlloc);
        RenderFrameUpdateList updates(&heap, nullptr, 2, 0);
        Require(object->Update(&updates));
        CheckInstances(*object, *mesh);
        Transform moved;
        moved.mTrans = Vector3(1.0f, 2.0f, 3.0f);
        object->UpdateTransform(moved);
        object->PropagateRefreshFlags();
        object->RequestTextures(&updates, true);
        object->AssignLightEnvironments();

        // The mesh's data goes: the object lets go of its instance and builds it again.
        mesh->mUnloadCallbacks.Call(mesh, GetMetaClassDescription<D3DMesh>());
        Require(!object->mbPreparedToDraw);
        Require(object->Update(&updates));
        CheckInstances(*object, *mesh);

        scene.DestroyAgent(agent);
        scene.ProcessPendingAgentDeletes();
        Require(mesh->mUnloadCallbacks.IsEmpty());
    }
    ObjCacheMgr::Get()->ReleaseHandleObject(record);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartFuzzEngine(&StartUpToMesh);
    RequireFuzzSetUp(JobScheduler::Get() != nullptr || JobScheduler::Create(2), "job workers");
    RequireFuzzSetUp(GetCallbackQueues() != nullptr || CallbackQueues::Create(), "callback queues");
    d3d11rec::ResetRecording();
    d3d11rec::SetLogMode(d3d11rec::LogMode::CountOnly);
    RequireFuzzSetUp(CreateRenderDevice() && StartGFXPlatform(), "recording render device");
    RequireFuzzSetUp(PointModulePropertyHandles(), "module handles");
    HandleObjectInfo* module = GetModulePropertyHandle(ModuleId::Renderable).GetHandleObjectInfo();
    RequireFuzzSetUp(module != nullptr, "module record");
    module->SetObject(GetMetaClassDescription<PropertySet>()->New());
    WriteMeshModuleDefaults(*static_cast<PropertySet*>(module->GetObject()));
    gMeshClass = Handle<PropertySet>::HandleFromName(Symbol("mesh_setup_hero.prop"));
    gMeshClass.GetHandleObjectInfo()->SetObject(GetMetaClassDescription<PropertySet>()->New());
    RequireFuzzSetUp(
        gMeshClass.GetObject()->AddParent(GetModulePropertyHandle(ModuleId::Renderable), false, true, false, false),
        "module parent");
    if (const char* folder = std::getenv("MESH_SETUP_FUZZ_SEEDS"))
        WriteSeeds(folder);
    std::atexit(&PrintOutcomes);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ConsoleCapture console;
    auto* mesh = static_cast<D3DMesh*>(GetMetaClassDescription<D3DMesh>()->New());
    const bool read = ReadFuzzObject(FuzzInputStream(data, size), *mesh);
    mesh->mMeshData.WaitForVertexStates();
    if (!read)
    {
        ++gRefused;
        GetMetaClassDescription<D3DMesh>()->Delete(mesh);
        return 0;
    }
    ++gRead;
    // The cache owns the mesh from here and deletes it with its record.
    RunMesh(mesh);
    d3d11rec::ClearMessages();
    return 0;
}
