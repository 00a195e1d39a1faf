// libFuzzer target of mesh files ("d3dmesh"): the input is read as a mesh through the binary meta
// stream, its vertex states' buffers made on the recording render device from the file's element
// blocks (reads and creations on the job workers). A mesh that reads holds vertex states whose
// counts lie inside their fixed arrays, attributes of known kinds and formats, batches naming one of
// its materials or none, and a level for every pixel size; it writes and reads back with the same
// levels, batches and vertex states. At exit, how many files were read and refused. With
// D3DMESH_READ_FUZZ_SEEDS=<folder> set, meshes written by the engine's writer go there first.

#include "FuzzSupport.h"
#include "core/jobs/CallbackQueues.h"
#include "core/jobs/JobScheduler.h"
#include "d3d11/recording/RecordingControl.h"
#include "properties/PropertiesStartUp.h"
#include "render/D3DMesh.h"
#include "render/GFXPlatform.h"
#include "render/QXGFXBuffer.h"
#include "render/RenderContainers.h"
#include "render/RenderDeviceCreation.h"
#include "render/materials/GFXPlatformFormat.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{
uint64_t gRead = 0;
uint64_t gRefused = 0;

std::vector<uint8_t> WrittenMesh(bool skinned, bool transforms)
{
    D3DMesh mesh;
    mesh.mName = "fuzz";
    QXMeshData& data = mesh.mMeshData;
    data.mPropertyKeyBase = Symbol("fuzz");
    data.mMaterials.AddDefault()->mBaseMaterialName = Symbol("stone");
    data.mTextures.AddDefault()->mNameSymbol = Symbol("diffuse");
    for (float size : {0.0f, 200.0f})
    {
        QXMeshLOD* lod = data.mLODs.AddDefault();
        lod->mPixelSize = size;
        QXMeshBatch* batch = lod->mBatches[0].AddDefault();
        batch->mMaterialIndex = 0;
        batch->mTextureIndices.mIndex[0] = 0;
        lod->mBatches[1].AddDefault()->mMaterialIndex = -1;
    }
    data.mBonePalettes.AddDefault()->AddDefault()->mBoneName = Symbol("root");
    if (transforms)
        data.mTexCoordTransforms[3].mScale.x = 2.0f;
    if (skinned)
    {
        data.mFlags.mFlags = eQXMeshFlag_CPUSkinning;
        data.mpCPUSkinningData = Ptr<QXMeshCPUSkinningData>(new QXMeshCPUSkinningData);
        data.mpCPUSkinningData->mEntries.AddDefault()->mNumVerts = 3;
        data.mpCPUSkinningData->mData.Assign(4, "abc", 8);
    }
    Ptr<QXGFXVertexState> state(new QXGFXVertexState);
    const GFXPlatformVertexAttributeDesc descs[] = {
        {eGFXPlatformFormat_F32x3, eGFXPlatformAttribute_Position, 0},
        {eGFXPlatformFormat_UN8x4, eGFXPlatformAttribute_Color, 0},
    };
    QXGFXBuffer* vertices = state->AddVertexBuffer(3, descs, 2, 0, false);
    QXGFXBuffer* indices = CreateIndexBuffer(3, eGFXPlatformFormat_U16, 0);
    RequireFuzzSetUp(vertices != nullptr && indices != nullptr, "seed buffers");
    state->FindBuffer(indices);
    RequireFuzzSetUp(vertices->AllocateCPUData() != nullptr && indices->AllocateCPUData() != nullptr, "seed data");
    std::memset(vertices->GetCPUData(), 0x3C, 3 * vertices->mStride);
    const uint16_t triangle[3] = {0, 1, 2};
    std::memcpy(indices->GetCPUData(), triangle, sizeof(triangle));
    data.mVertexStates.Push(state);
    return StreamBytes(WriteFuzzObject(mesh));
}

void WriteMeshSeeds(const char* folder)
{
    WriteSeedBytes(folder, 0, ".d3dmesh", WrittenMesh(false, false));
    WriteSeedBytes(folder, 1, ".d3dmesh", WrittenMesh(true, true));
}

void PrintMeshOutcomes()
{
    std::fprintf(stderr, "meshes: %llu read, %llu refused\n", (unsigned long long)gRead, (unsigned long long)gRefused);
}

void CheckMesh(const D3DMesh& mesh)
{
    const QXMeshData& data = mesh.mMeshData;
    for (int32_t i = 0; i < data.mVertexStates.GetSize(); ++i)
    {
        const QXGFXVertexState* state = data.mVertexStates[i].Get();
        if (state == nullptr || state->mIndexBufferCount > kGFXMaxIndexBuffers ||
            state->mVertexBufferCount > kGFXMaxVertexBuffers || state->mAttributeCount > kGFXMaxVertexAttributes)
            std::abort();
        for (uint32_t a = 0; a < state->mAttributeCount; ++a)
            if (state->mAttributes[a].mAttribute < -1 || state->mAttributes[a].mAttribute > 6 ||
                state->mAttributes[a].mFormat < 0 || state->mAttributes[a].mFormat > 41)
                std::abort();
        state->GetMemorySize();
    }
    for (int32_t l = 0; l < data.mLODs.GetSize(); ++l)
        for (const DCArray<QXMeshBatch>& batches : data.mLODs[l].mBatches)
            for (int32_t b = 0; b < batches.GetSize(); ++b)
            {
                if (batches[b].mMaterialIndex < -1 || batches[b].mMaterialIndex >= data.mMaterials.GetSize())
                    std::abort();
                uint32_t bits = 0;
                data.GetBatchFeatureBits(bits, batches[b]);
            }
    for (float pixels : {0.0f, 1.0f, 100.0f, 1e9f})
    {
        const int32_t lod = data.SelectLOD(pixels);
        if (lod < 0 || (data.mLODs.GetSize() > 0 && lod >= data.mLODs.GetSize()))
            std::abort();
    }
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartFuzzEngine(&StartUpToProperties);
    RequireFuzzSetUp(JobScheduler::Get() != nullptr || JobScheduler::Create(2), "job workers");
    RequireFuzzSetUp(GetCallbackQueues() != nullptr || CallbackQueues::Create(), "callback queues");
    RegisterRenderContainers();
    d3d11rec::ResetRecording();
    d3d11rec::SetLogMode(d3d11rec::LogMode::CountOnly);
    RequireFuzzSetUp(CreateRenderDevice() && StartGFXPlatform(), "recording render device");
    if (const char* folder = std::getenv("D3DMESH_READ_FUZZ_SEEDS"))
        WriteMeshSeeds(folder);
    std::atexit(&PrintMeshOutcomes);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    D3DMesh mesh;
    const bool read = ReadFuzzObject(FuzzInputStream(data, size), mesh);
    // The buffers read their element blocks from the input, which goes when this call ends.
    mesh.mMeshData.WaitForVertexStates();
    if (!read)
    {
        ++gRefused;
        return 0;
    }
    ++gRead;
    CheckMesh(mesh);

    D3DMesh again;
    const bool reread = ReadFuzzObject(WriteFuzzObject(mesh), again);
    again.mMeshData.WaitForVertexStates();
    if (!reread || again.mMeshData.mLODs.GetSize() != mesh.mMeshData.mLODs.GetSize() ||
        again.mMeshData.mVertexStates.GetSize() != mesh.mMeshData.mVertexStates.GetSize() ||
        again.mMeshData.mMaterials.GetSize() != mesh.mMeshData.mMaterials.GetSize())
        std::abort();
    for (int32_t l = 0; l < mesh.mMeshData.mLODs.GetSize(); ++l)
        for (int32_t list = 0; list < 2; ++list)
            if (again.mMeshData.mLODs[l].mBatches[list].GetSize() != mesh.mMeshData.mLODs[l].mBatches[list].GetSize())
                std::abort();
    for (int32_t i = 0; i < mesh.mMeshData.mVertexStates.GetSize(); ++i)
    {
        const QXGFXVertexState& a = *mesh.mMeshData.mVertexStates[i];
        const QXGFXVertexState& b = *again.mMeshData.mVertexStates[i];
        if (a.mAttributeCount != b.mAttributeCount || a.mVertexBufferCount != b.mVertexBufferCount ||
            a.mIndexBufferCount != b.mIndexBufferCount)
            std::abort();
    }
    d3d11rec::ClearMessages();
    return 0;
}
