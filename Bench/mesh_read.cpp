// Meshes onto the recording device (count-only log): a d3dmesh of 50,000 vertices (position,
// normal, colour and texture coordinate: 36 bytes each) and 150,000 16-bit indices, written by the
// engine's writer, read from memory with its buffers made on the device (the reads and creations on
// the job workers), beside a hand parser of the same bytes that walks the stream header, copies
// every buffer's element block out of the asynchronous section into memory of its own and makes
// the same two device buffers from those bytes (the work the engine's read does with them).

#include "core/jobs/CallbackQueues.h"
#include "core/jobs/JobScheduler.h"
#include "d3d11/recording/RecordingControl.h"
#include "meta/MetaOperations.h"
#include "properties/PropertiesStartUp.h"
#include "render/D3DMesh.h"
#include "render/GFXPlatform.h"
#include "render/QXGFXBuffer.h"
#include "render/RenderContainers.h"
#include "render/RenderDeviceCreation.h"
#include "render/d3d11/GFXPlatformBuffer.h"
#include "render/d3d11/GFXPlatformBuffers.h"
#include "render/materials/GFXPlatformFormat.h"
#include "streams/DataStream.h"
#include "streams/MemoryStreams.h"
#include "streams/MetaStream.h"

#include "BenchScale.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

namespace
{
constexpr uint32_t kMeshVertices = 50000;
constexpr uint32_t kMeshIndices = 150000;

struct MeshBenchScene
{
    std::vector<uint8_t> stored;
    uint64_t geometryBytes = 0;
};

std::vector<uint8_t> MeshBenchBytes(const Ptr<DataStream>& stream)
{
    std::vector<uint8_t> bytes(stream->GetSize());
    DataStreamOp op;
    op.mpBuffer = bytes.data();
    op.mSize = static_cast<uint32_t>(bytes.size());
    stream->Read(op);
    return bytes;
}

MeshBenchScene* MakeMeshBenchScene()
{
    StartUpToProperties();
    if (JobScheduler::Get() == nullptr)
        JobScheduler::Create(2);
    if (GetCallbackQueues() == nullptr)
        CallbackQueues::Create();
    RegisterRenderContainers();
    if (!CreateRenderDevice() || !StartGFXPlatform())
        return nullptr;
    d3d11rec::SetLogMode(d3d11rec::LogMode::CountOnly);
    static MeshBenchScene scene;
    D3DMesh mesh;
    mesh.mName = "bench";
    QXMeshData& data = mesh.mMeshData;
    data.mVertexCount = kMeshVertices;
    QXMeshLOD* lod = data.mLODs.AddDefault();
    QXMeshBatch* batch = lod->mBatches[0].AddDefault();
    batch->mNumPrimitives = kMeshIndices / 3;
    batch->mMaxVertIndex = kMeshVertices - 1;
    Ptr<QXGFXVertexState> state(new QXGFXVertexState);
    const GFXPlatformVertexAttributeDesc descs[] = {
        {eGFXPlatformFormat_F32x3, eGFXPlatformAttribute_Position, 0},
        {eGFXPlatformFormat_F32x3, eGFXPlatformAttribute_Normal, 0},
        {eGFXPlatformFormat_UN8x4, eGFXPlatformAttribute_Color, 0},
        {eGFXPlatformFormat_F32x2, eGFXPlatformAttribute_TexCoord, 0},
    };
    QXGFXBuffer* vertices = state->AddVertexBuffer(kMeshVertices, descs, 4, 0, false);
    QXGFXBuffer* indices = CreateIndexBuffer(kMeshIndices, eGFXPlatformFormat_U16, 0);
    if (vertices == nullptr || indices == nullptr || state->FindBuffer(indices) != 0 ||
        vertices->AllocateCPUData() == nullptr || indices->AllocateCPUData() == nullptr)
        return nullptr;
    const uint32_t vertexBytes = kMeshVertices * vertices->mStride;
    auto* v = static_cast<uint8_t*>(vertices->GetCPUData());
    for (uint32_t i = 0; i < vertexBytes; ++i)
        v[i] = static_cast<uint8_t>(i * 31 + 7);
    auto* ix = static_cast<uint16_t*>(indices->GetCPUData());
    for (uint32_t i = 0; i < kMeshIndices; ++i)
        ix[i] = static_cast<uint16_t>(i % kMeshVertices);
    data.mVertexStates.Push(state);
    scene.geometryBytes = vertexBytes + kMeshIndices * 2ull;

    Ptr<DataStream> target =
        CreateMemoryStream(ResourceAddress(Symbol("bench.d3dmesh"), ResourceAddress::eScheme_Memory), nullptr);
    MetaStream writer;
    writer.Attach(target, eMetaStreamMode_Write, MetaStreamParams());
    if (MetaSerializeObject(&writer, &mesh, GetMetaClassDescription<D3DMesh>()) != eMetaOp_Succeed)
        return nullptr;
    writer.Close();
    scene.stored = MeshBenchBytes(target);
    return &scene;
}

MeshBenchScene* GetMeshBenchScene()
{
    static MeshBenchScene* scene = MakeMeshBenchScene();
    return scene;
}

uint32_t LoadU32(const uint8_t* at)
{
    uint32_t value;
    std::memcpy(&value, at, 4);
    return value;
}

// The hand parser: the header's section sizes and class records, then each element block of the
// asynchronous section (a size word counting itself, then the bytes) copied out.
bool HandParseMesh(const std::vector<uint8_t>& bytes, std::vector<std::vector<uint8_t>>& buffers)
{
    if (bytes.size() < 20 || std::memcmp(bytes.data(), "6VSM", 4) != 0)
        return false;
    const uint64_t defaultSize = LoadU32(&bytes[4]) & 0x7FFFFFFF;
    const uint64_t debugSize = LoadU32(&bytes[8]) & 0x7FFFFFFF;
    const uint64_t asyncSize = LoadU32(&bytes[12]) & 0x7FFFFFFF;
    const uint64_t classes = LoadU32(&bytes[16]);
    uint64_t at = 20 + 12 * classes + defaultSize + debugSize;
    const uint64_t end = at + asyncSize;
    if (end > bytes.size())
        return false;
    buffers.clear();
    while (at + 4 <= end)
    {
        const uint32_t block = LoadU32(&bytes[at]);
        if (block < 4 || at + block > end)
            return false;
        buffers.emplace_back(bytes.begin() + static_cast<long>(at + 4), bytes.begin() + static_cast<long>(at + block));
        at += block;
    }
    return true;
}

void BM_MeshRead_Engine(benchmark::State& state)
{
    MeshBenchScene* scene = GetMeshBenchScene();
    if (scene == nullptr)
    {
        state.SkipWithError("no recording device");
        return;
    }
    const size_t count = BenchSize(100);
    Ptr<DataStream> source =
        CreateBufferStream(ResourceAddress(Symbol("bench.d3dmesh"), ResourceAddress::eScheme_Memory),
                           scene->stored.data(), scene->stored.size());
    for (auto _ : state)
    {
        for (size_t i = 0; i < count; ++i)
        {
            D3DMesh mesh;
            MetaStream reader;
            reader.Attach(source, eMetaStreamMode_Read, MetaStreamParams());
            if (MetaSerializeObject(&reader, &mesh, GetMetaClassDescription<D3DMesh>()) != eMetaOp_Succeed)
            {
                state.SkipWithError("not read");
                return;
            }
            mesh.mMeshData.WaitForVertexStates();
            if (mesh.mMeshData.mVertexStates[0]->mpVertexBuffer[0]->GetPlatformBuffer() == nullptr)
            {
                state.SkipWithError("no device buffer");
                return;
            }
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * count * scene->geometryBytes));
}

void BM_MeshRead_HandParser(benchmark::State& state)
{
    MeshBenchScene* scene = GetMeshBenchScene();
    if (scene == nullptr)
    {
        state.SkipWithError("no recording device");
        return;
    }
    const size_t count = BenchSize(100);
    std::vector<std::vector<uint8_t>> buffers;
    for (auto _ : state)
    {
        for (size_t i = 0; i < count; ++i)
        {
            if (!HandParseMesh(scene->stored, buffers) || buffers.size() != 2)
            {
                state.SkipWithError("not parsed");
                return;
            }
            // The 16-bit index block, then the vertex block (36-byte vertices), as the mesh's buffers.
            GFXPlatformBuffer* made[2] = {};
            for (int b = 0; b < 2; ++b)
            {
                GFXPlatformBufferDesc desc;
                desc.mBufferUsage = b == 0 ? eGFXBufferUsage_Index : eGFXBufferUsage_Vertex;
                desc.mBufferFormat = b == 0 ? eGFXPlatformFormat_U16 : 0;
                desc.mStride = b == 0 ? 2 : 36;
                desc.mpInitialData = buffers[b].data();
                desc.mSize = static_cast<uint32_t>(buffers[b].size());
                made[b] = CreatePlatformBuffer(desc);
            }
            if (made[0] == nullptr || made[1] == nullptr)
            {
                state.SkipWithError("no device buffer");
                return;
            }
            DeletePlatformBuffer(made[0]);
            DeletePlatformBuffer(made[1]);
            benchmark::DoNotOptimize(buffers.data());
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * count * scene->geometryBytes));
}

BENCHMARK(BM_MeshRead_Engine)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MeshRead_HandParser)->Unit(benchmark::kMillisecond);
} // namespace
