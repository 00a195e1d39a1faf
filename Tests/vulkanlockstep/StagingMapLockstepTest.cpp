// Lockstep (--device-lockstep): maps of STAGING resources answer as on the recording device. A
// subresource a copy wrote since the last flush point is still being drawn to a map with
// DO_NOT_WAIT; a map that waits finds the copy done and completes with it the queries ended
// before the copy; a resource only read by pending work (a copy source) maps at once. Once the
// answer is yes, the Vulkan device's bytes are the copy's.

#include "LockstepDevice.h"

#include <cstring>
#include <vector>

// A namespace of its own: the test files of a folder are compiled as one.
namespace stagingmaps
{
enum class Step
{
    CopyTexture, // the whole source texture into staging texture A
    CopyMip1,    // the source's mip 1 into A's mip 1
    CopyBuffer,  // the source buffer into staging buffer B
    CopyFromA,   // A into a DEFAULT texture: A is read by pending work
    End,         // ends query `target`
    Flush,       // the context's Flush
    Present,     // the swap chain's Present
    PollNoFlush, // GetData with DONOTFLUSH on query `target`
    MapNoWait,   // Map of `target` (0: A's mip 0, 1: A's mip 1, 2: B) with DO_NOT_WAIT, Unmap if mapped
    MapWait,     // the same map without the flag: it waits and must succeed
};

struct Row
{
    Step step;
    int target = 0;
    HRESULT expected = S_OK; // for polls and maps
    D3D11_MAP mapType = D3D11_MAP_READ;
};

constexpr HRESULT kDrawing = DXGI_ERROR_WAS_STILL_DRAWING;

const Row kRows[] = {
    {Step::CopyTexture},
    {Step::MapNoWait, 0, kDrawing},
    {Step::MapNoWait, 1, kDrawing}, // every subresource of a whole copy
    {Step::Flush},
    {Step::MapNoWait, 0, S_OK},
    {Step::End, 0},
    {Step::CopyMip1},
    {Step::End, 1},
    {Step::MapNoWait, 0, S_OK}, // another subresource than the copy's
    {Step::MapNoWait, 1, kDrawing},
    {Step::MapNoWait, 1, kDrawing, D3D11_MAP_WRITE}, // writes wait for the copy too
    {Step::PollNoFlush, 0, S_FALSE},
    {Step::MapWait, 1}, // completes the copy and what came before it
    {Step::PollNoFlush, 0, S_OK},
    {Step::PollNoFlush, 1, S_FALSE}, // ended after the copy
    {Step::MapNoWait, 1, S_OK},
    {Step::CopyBuffer},
    {Step::MapNoWait, 2, kDrawing, D3D11_MAP_READ_WRITE},
    {Step::Present},
    {Step::MapNoWait, 2, S_OK, D3D11_MAP_READ_WRITE},
    {Step::PollNoFlush, 1, S_OK},
    {Step::CopyFromA},
    {Step::MapNoWait, 0, S_OK, D3D11_MAP_WRITE}, // only read by pending work
    {Step::CopyBuffer},
    {Step::End, 0},
    {Step::MapWait, 2},
    {Step::PollNoFlush, 0, S_FALSE}, // ended after the copy waited for
};

constexpr UINT kSide = 8;
constexpr UINT kBufferBytes = 64;

struct Objects
{
    ID3D11Texture2D* source = nullptr;
    ID3D11Texture2D* target = nullptr;
    ID3D11Texture2D* staging = nullptr;
    ID3D11Buffer* sourceBuffer = nullptr;
    ID3D11Buffer* stagingBuffer = nullptr;
    ID3D11Query* queries[2] = {};
    ~Objects()
    {
        for (IUnknown* object : std::initializer_list<IUnknown*>{source, target, staging, sourceBuffer, stagingBuffer,
                                                                 queries[0], queries[1]})
            if (object)
                object->Release();
    }
};

// Mip 0 of the source holds bytes 0, 1, 2, ...; mip 1 bytes 100, 101, ...; the buffer 200, 201, ...
uint8_t SourceByte(int target, size_t i)
{
    return static_cast<uint8_t>((target == 0 ? 0 : target == 1 ? 100 : 200) + i);
}

bool MakeObjects(ID3D11Device1* device, Objects& objects)
{
    std::vector<uint8_t> mip0(kSide * kSide * 4);
    std::vector<uint8_t> mip1(kSide / 2 * kSide / 2 * 4);
    std::vector<uint8_t> bytes(kBufferBytes);
    for (size_t i = 0; i < mip0.size(); ++i)
        mip0[i] = SourceByte(0, i);
    for (size_t i = 0; i < mip1.size(); ++i)
        mip1[i] = SourceByte(1, i);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = SourceByte(2, i);
    const D3D11_SUBRESOURCE_DATA mips[] = {{mip0.data(), kSide * 4, 0}, {mip1.data(), kSide / 2 * 4, 0}};
    D3D11_TEXTURE2D_DESC desc{};
    desc.Width = desc.Height = kSide;
    desc.MipLevels = 2;
    desc.ArraySize = 1;
    desc.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
    desc.SampleDesc.Count = 1;
    desc.Usage = D3D11_USAGE_DEFAULT;
    desc.BindFlags = D3D11_BIND_SHADER_RESOURCE;
    bool made = device->CreateTexture2D(&desc, mips, &objects.source) == S_OK;
    made = made && device->CreateTexture2D(&desc, nullptr, &objects.target) == S_OK;
    desc.Usage = D3D11_USAGE_STAGING;
    desc.BindFlags = 0;
    desc.CPUAccessFlags = D3D11_CPU_ACCESS_READ | D3D11_CPU_ACCESS_WRITE;
    made = made && device->CreateTexture2D(&desc, nullptr, &objects.staging) == S_OK;
    D3D11_BUFFER_DESC buffer{};
    buffer.ByteWidth = kBufferBytes;
    buffer.Usage = D3D11_USAGE_DEFAULT;
    buffer.BindFlags = D3D11_BIND_VERTEX_BUFFER;
    const D3D11_SUBRESOURCE_DATA data{bytes.data(), 0, 0};
    made = made && device->CreateBuffer(&buffer, &data, &objects.sourceBuffer) == S_OK;
    buffer.Usage = D3D11_USAGE_STAGING;
    buffer.BindFlags = 0;
    buffer.CPUAccessFlags = D3D11_CPU_ACCESS_READ | D3D11_CPU_ACCESS_WRITE;
    made = made && device->CreateBuffer(&buffer, nullptr, &objects.stagingBuffer) == S_OK;
    const D3D11_QUERY_DESC event{D3D11_QUERY_EVENT, 0};
    for (ID3D11Query*& query : objects.queries)
        made = made && device->CreateQuery(&event, &query) == S_OK;
    return made;
}

// Whether a mapped subresource holds the source's bytes (the first row of a texture).
bool HoldsCopy(int target, const D3D11_MAPPED_SUBRESOURCE& mapped)
{
    const size_t count = target == 0 ? kSide * 4 : target == 1 ? kSide / 2 * 4 : kBufferBytes;
    const uint8_t* bytes = static_cast<const uint8_t*>(mapped.pData);
    for (size_t i = 0; i < count; ++i)
        if (bytes[i] != SourceByte(target, i))
            return false;
    return true;
}

// The answers of the polls and maps, in order; a read map that answers yes after its copy must
// show the copied bytes (an answer of E_FAIL marks one that did not).
std::vector<HRESULT> RunRows(Made& made)
{
    std::vector<HRESULT> answers;
    Objects objects;
    if (!MakeObjects(made.device, objects))
        return answers;
    ID3D11DeviceContext1* context = made.context;
    bool copied[3] = {};
    for (const Row& row : kRows)
    {
        ID3D11Resource* mapTarget = row.target == 2 ? static_cast<ID3D11Resource*>(objects.stagingBuffer)
                                                    : static_cast<ID3D11Resource*>(objects.staging);
        const UINT subresource = row.target == 1 ? 1 : 0;
        BOOL done = FALSE;
        switch (row.step)
        {
        case Step::CopyTexture:
            context->CopyResource(objects.staging, objects.source);
            copied[0] = copied[1] = true;
            break;
        case Step::CopyMip1:
            context->CopySubresourceRegion(objects.staging, 1, 0, 0, 0, objects.source, 1, nullptr);
            copied[1] = true;
            break;
        case Step::CopyBuffer:
            context->CopyResource(objects.stagingBuffer, objects.sourceBuffer);
            copied[2] = true;
            break;
        case Step::CopyFromA: context->CopyResource(objects.target, objects.staging); break;
        case Step::End: context->End(objects.queries[row.target]); break;
        case Step::Flush: context->Flush(); break;
        case Step::Present: EXPECT_EQ(S_OK, made.swapChain->Present(0, 0)); break;
        case Step::PollNoFlush:
            answers.push_back(
                context->GetData(objects.queries[row.target], &done, sizeof(done), D3D11_ASYNC_GETDATA_DONOTFLUSH));
            break;
        case Step::MapNoWait:
        case Step::MapWait:
        {
            D3D11_MAPPED_SUBRESOURCE mapped{};
            const UINT flags = row.step == Step::MapNoWait ? UINT{D3D11_MAP_FLAG_DO_NOT_WAIT} : 0u;
            HRESULT answer = context->Map(mapTarget, subresource, row.mapType, flags, &mapped);
            if (answer == S_OK)
            {
                if (row.mapType != D3D11_MAP_WRITE && copied[row.target] && !HoldsCopy(row.target, mapped))
                    answer = E_FAIL;
                context->Unmap(mapTarget, subresource);
            }
            answers.push_back(answer);
            break;
        }
        }
    }
    return answers;
}

TEST(StagingMapLockstep, MapsAnswerAsOnTheRecordingDevice)
{
    std::vector<HRESULT> vulkan;
    std::vector<HRESULT> recording;
    RunOnBothDevices(RunRows, vulkan, recording);
    std::vector<HRESULT> expected;
    for (const Row& row : kRows)
        if (row.step == Step::PollNoFlush || row.step == Step::MapNoWait || row.step == Step::MapWait)
            expected.push_back(row.expected);
    EXPECT_EQ(expected, recording);
    EXPECT_EQ(expected, vulkan);
}
} // namespace stagingmaps
