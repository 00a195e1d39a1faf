// libFuzzer target of stored vertex states: the input is read as a meta stream holding one
// QXGFXVertexState, on a recording render device so that buffers whose data is there are made. A
// read that succeeds holds counts inside the fixed arrays, a buffer in every used slot and a layout
// per index buffer, and writes and reads back with the same counts, attributes and buffer
// descriptions; a refused one holds no counts. With VERTEX_STATE_READ_FUZZ_SEEDS=<folder> set,
// seeds written by the engine's own writer are put there.

#include <cstdlib>
#include <cstring>

#include "FuzzSupport.h"
#include "properties/PropertiesStartUp.h"
#include "render/GFXPlatform.h"
#include "render/QXGFXBuffer.h"
#include "render/QXGFXVertexState.h"
#include "render/RenderDeviceCreation.h"
#include "render/materials/GFXPlatformFormat.h"
#include "streams/MemoryStreams.h"
#include "streams/MetaStream.h"

namespace
{
// Holds one reference on a state; the last one deletes it (no resource manager runs here).
struct HeldState
{
    HeldState() : mp(new QXGFXVertexState) { mp->ModifyRefCount(1); }
    ~HeldState()
    {
        mp->ReleaseJob();
        mp->ModifyRefCount(-1);
    }
    HeldState(const HeldState&) = delete;
    HeldState& operator=(const HeldState&) = delete;
    QXGFXVertexState* mp;
};

Ptr<DataStream> WriteState(QXGFXVertexState& state)
{
    Ptr<DataStream> target =
        CreateMemoryStream(ResourceAddress(Symbol("fuzz.state"), ResourceAddress::eScheme_Memory), nullptr);
    MetaStream stream;
    stream.Attach(target, eMetaStreamMode_Write, MetaStreamParams());
    if (state.Serialize(stream) != eMetaOp_Succeed)
        std::abort();
    stream.Close();
    return target;
}

int32_t ReadState(const Ptr<DataStream>& source, QXGFXVertexState& state)
{
    MetaStream stream;
    if (!stream.Attach(source, eMetaStreamMode_Read, MetaStreamParams()))
        return eMetaOp_Fail;
    return state.Serialize(stream);
}

void WriteVertexStateSeeds(const char* folder)
{
    const GFXPlatformVertexAttributeDesc descs[] = {
        {eGFXPlatformFormat_F32x3, eGFXPlatformAttribute_Position, 0},
        {eGFXPlatformFormat_UN8x4, eGFXPlatformAttribute_Color, 0},
        {eGFXPlatformFormat_F16x2, eGFXPlatformAttribute_TexCoord, 0},
    };
    HeldState mesh;
    QXGFXBuffer* vertices = mesh.mp->AddVertexBuffer(3, descs, 3, 1, false);
    QXGFXBuffer* indices = CreateIndexBuffer(3, eGFXPlatformFormat_U16, 1);
    RequireFuzzSetUp(vertices != nullptr && indices != nullptr, "seed buffers");
    mesh.mp->FindBuffer(indices);
    RequireFuzzSetUp(vertices->AllocateCPUData() != nullptr && indices->AllocateCPUData() != nullptr, "seed data");
    std::memset(vertices->GetCPUData(), 0x3C, 3 * vertices->mStride);
    const uint16_t triangle[3] = {0, 1, 2};
    std::memcpy(indices->GetCPUData(), triangle, sizeof(triangle));
    WriteSeedBytes(folder, 0, ".state", StreamBytes(WriteState(*mesh.mp)));

    HeldState attributesOnly;
    attributesOnly.mp->AddAttribute(eGFXPlatformAttribute_Normal, 1);
    attributesOnly.mp->AddAttribute(eGFXPlatformAttribute_BlendWeight, 0);
    WriteSeedBytes(folder, 1, ".state", StreamBytes(WriteState(*attributesOnly.mp)));

    HeldState described;
    described.mp->AddVertexBuffer(5, descs, 2, 0, true);
    described.mp->mVertexCountPerInstance = 4;
    WriteSeedBytes(folder, 2, ".state", StreamBytes(WriteState(*described.mp)));
}

void CheckState(const QXGFXVertexState& state)
{
    if (state.mIndexBufferCount > kGFXMaxIndexBuffers || state.mVertexBufferCount > kGFXMaxVertexBuffers ||
        state.mAttributeCount > kGFXMaxVertexAttributes)
        std::abort();
    for (uint32_t i = 0; i < state.mIndexBufferCount; ++i)
        if (state.mpIndexBuffer[i] == nullptr || state.mpPlatformLayout[i] == nullptr)
            std::abort();
    for (uint32_t i = 0; i < state.mVertexBufferCount; ++i)
        if (state.mpVertexBuffer[i] == nullptr)
            std::abort();
    // Queries over whatever the attributes name stay inside the arrays.
    for (uint32_t i = 0; i < state.mAttributeCount; ++i)
    {
        const GFXPlatformAttributeParams& attribute = state.mAttributes[i];
        state.FindAttributeBuffer(0, attribute.mAttribute, attribute.mAttributeIndex);
        GFXPlatformAttributeData data;
        state.GetAttributeData(data, attribute.mAttribute, attribute.mAttributeIndex);
    }
    state.GetMemorySize();
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartFuzzEngine(&StartUpToProperties);
    RequireFuzzSetUp(CreateRenderDevice() && StartGFXPlatform(), "render device");
    if (const char* folder = std::getenv("VERTEX_STATE_READ_FUZZ_SEEDS"))
        WriteVertexStateSeeds(folder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Ptr<DataStream> source = CreateBufferStream(ResourceAddress(Symbol("input.state"), ResourceAddress::eScheme_Memory),
                                                const_cast<uint8_t*>(data), size);
    HeldState state;
    const int32_t result = ReadState(source, *state.mp);
    state.mp->Wait();
    if (result != eMetaOp_Succeed)
    {
        if (state.mp->mIndexBufferCount > kGFXMaxIndexBuffers || state.mp->mVertexBufferCount > kGFXMaxVertexBuffers ||
            state.mp->mAttributeCount > kGFXMaxVertexAttributes)
            std::abort();
        return 0;
    }
    CheckState(*state.mp);

    HeldState again;
    if (ReadState(WriteState(*state.mp), *again.mp) != eMetaOp_Succeed)
        std::abort();
    again.mp->Wait();
    if (again.mp->mIndexBufferCount != state.mp->mIndexBufferCount ||
        again.mp->mVertexBufferCount != state.mp->mVertexBufferCount ||
        again.mp->mAttributeCount != state.mp->mAttributeCount ||
        again.mp->mVertexCountPerInstance != state.mp->mVertexCountPerInstance)
        std::abort();
    for (uint32_t i = 0; i < state.mp->mAttributeCount; ++i)
    {
        const GFXPlatformAttributeParams& a = state.mp->mAttributes[i];
        const GFXPlatformAttributeParams& b = again.mp->mAttributes[i];
        if (a.mAttribute != b.mAttribute || a.mFormat != b.mFormat || a.mAttributeIndex != b.mAttributeIndex ||
            a.mBufferIndex != b.mBufferIndex || a.mBufferOffset != b.mBufferOffset)
            std::abort();
    }
    for (uint32_t i = 0; i < state.mp->mVertexBufferCount; ++i)
        if (again.mp->mpVertexBuffer[i]->mCount != state.mp->mpVertexBuffer[i]->mCount ||
            again.mp->mpVertexBuffer[i]->mStride != state.mp->mpVertexBuffer[i]->mStride)
            std::abort();
    return 0;
}
