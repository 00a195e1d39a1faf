// The sample pack's per-batch compute programs of the mesh render objects on Mesa's software Vulkan
// device, each dispatched with the bindings the mesh code gives it: the indirect clear zeroes the
// records of the batches it is dispatched for and no others; the line generation turns each triangle
// of a batch into its three edges and counts their vertices into the line batch's record; the
// shadow-caster culling gives each shadow batch its indexed draw record, with no instance when its
// bounding sphere lies outside the view's frustum.

#include "MeshComputeFixture.h"

#include "core/math/Matrix4.h"
#include "render/d3d11/GFXPlatformBuffer.h"
#include "render/effects/EffectParameterGroup.h"
#include "render/effects/EffectParameterTypes.h"
#include "render/frame/RenderGraphRecords.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <new>
#include <vector>

namespace mesh_indirect_compute_test
{
constexpr int32_t kBufferCameraType = 0;
constexpr int32_t kBufferObjectType = 3;
constexpr int32_t kBufferMeshType = 21;
constexpr int32_t kBufferMeshBatchType = 22;
constexpr int32_t kBufferMeshDynamicBatchType = 23;
constexpr int32_t kBuffer0VertexInType = 31;
constexpr int32_t kBufferVertexOutType = 33;
constexpr int32_t kBufferMeshBoundsType = 34;
constexpr int32_t kBufferIndicesType = 35;
constexpr int32_t kBufferIndirectArgsType = 36;
constexpr int32_t kEffectLineGeneration = 110;
constexpr int32_t kEffectClearIndirectDraw = 111;
constexpr int32_t kEffectCullShadowCasters = 116;

// A half float's value (the line positions are written as halves).
float FromHalf(uint16_t half)
{
    const int32_t exponent = (half >> 10) & 0x1F;
    const float mantissa = float(half & 0x3FF);
    const float magnitude = exponent == 0 ? std::ldexp(mantissa, -24) : std::ldexp(1024.0f + mantissa, exponent - 25);
    return (half & 0x8000) != 0 ? -magnitude : magnitude;
}

// One line vertex: its position, the segment's other end, and which end it is.
using LineVertex = std::array<float, 8>;

class MeshIndirectComputeTest : public MeshComputeFixture
{
protected:
    // A parameter group of the types on the frame heap.
    EffectParameterGroup* NewGroup(std::initializer_list<int32_t> types)
    {
        EffectParameterMask mask;
        for (int32_t type : types)
            mask.Set(type);
        void* memory = mHeap.Alloc(static_cast<int32_t>(sizeof(EffectParameterGroup)), 8);
        if (memory == nullptr)
            return nullptr;
        auto* group = new (memory) EffectParameterGroup;
        return group->Init(mHeap, mask) ? group : nullptr;
    }

    // A dispatch of the effect's program in the scene's compute pass.
    bool Dispatch(int32_t effect, EffectParameterGroup* group, uint32_t threads)
    {
        QXEffectProgram* program = QXEffectCache::GetProgram(&mUpdates, kFrame, effect, 0, 0, -1);
        EXPECT_NE(program, nullptr) << "no program of effect " << effect;
        DispatchCall* dispatch = mpComputePass->NewDispatch();
        if (program == nullptr || dispatch == nullptr || group == nullptr)
            return false;
        group->MarkResourcesUsed(mUpdates);
        dispatch->mParameters.AddGroup2(mHeap, group);
        dispatch->mpProgramSet = program;
        dispatch->mThreadCounts[0] = threads;
        return true;
    }

    // An indirect-argument buffer as the frame's pool gives one (32-bit unsigned elements, unordered
    // access), holding the words.
    static Ptr<QXGFXBuffer> IndirectBuffer(const std::vector<uint32_t>& words)
    {
        Ptr<QXGFXBuffer> buffer(CreateGFXBuffer(eGFXBufferUsage_UnorderedAccess | eGFXBufferUsage_IndirectArguments,
                                                static_cast<uint32_t>(words.size()), 8, 1));
        if (buffer && !buffer->Upload(static_cast<uint32_t>(words.size()), words.data()))
            buffer = nullptr;
        return buffer;
    }

    static std::vector<uint32_t> Words(QXGFXBuffer& buffer, uint32_t count)
    {
        const std::vector<uint8_t> bytes = ReadBack(buffer, 4 * count);
        std::vector<uint32_t> words(bytes.size() / 4);
        if (!words.empty())
            std::memcpy(words.data(), bytes.data(), 4 * words.size());
        return words;
    }
};

TEST_F(MeshIndirectComputeTest, TheIndirectClearZeroesTheRecordOfEveryBatchDispatched)
{
    // Four batches' records, the clear dispatched for the first three.
    std::vector<uint32_t> words(20);
    for (uint32_t i = 0; i < words.size(); ++i)
        words[i] = 0xA0000000u + i;
    Ptr<QXGFXBuffer> records = IndirectBuffer(words);
    ASSERT_TRUE(records);
    EffectParameterGroup* group = NewGroup({kBufferIndirectArgsType});
    ASSERT_NE(group, nullptr);
    group->SetResourceBuffer(kBufferIndirectArgsType, records.Get());
    ASSERT_TRUE(Dispatch(kEffectClearIndirectDraw, group, 3));
    ASSERT_TRUE(ExecuteFrame());

    const std::vector<uint32_t> after = Words(*records, 20);
    ASSERT_EQ(after.size(), 20u);
    for (uint32_t i = 0; i < 20; ++i)
        EXPECT_EQ(after[i], i < 15 ? 0u : words[i]) << "word " << i;
}

TEST_F(MeshIndirectComputeTest, LineGenerationWritesEveryTriangleEdgeAndCountsItsVertices)
{
    ASSERT_EQ(sizeof(float), 4u);
    // Four vertices of 16 bytes (a position, then a word the lines do not read), values a half holds.
    const float positions[4][4] = {
        {0.5f, 1.0f, -2.0f, 9.0f}, {3.0f, 0.25f, 1.5f, 9.0f}, {-1.0f, -0.75f, 4.0f, 9.0f}, {2.0f, 2.0f, 2.0f, 9.0f}};
    Ptr<QXGFXBuffer> source(CreateGFXBufferWithStride(
        eGFXBufferUsage_Vertex | eGFXBufferUsage_ShaderResource | eGFXBufferUsage_Raw, 4, 16, 0));
    ASSERT_TRUE(source && source->Upload(4, positions));
    // The batch starts at index 3: triangles (0, 1, 2), (2, 1, 3), and one naming a vertex the
    // source does not have.
    const uint16_t indices[12] = {3, 3, 3, 0, 1, 2, 2, 1, 3, 0, 7, 1};
    Ptr<QXGFXBuffer> indexBuffer(CreateGFXBuffer(eGFXBufferUsage_Index | eGFXBufferUsage_ShaderResource, 12, 16, 0));
    ASSERT_TRUE(indexBuffer && indexBuffer->Upload(12, indices));
    constexpr uint32_t kLineStride = 24;
    constexpr uint32_t kCapacity = 40;
    std::vector<uint8_t> untouched(kCapacity * kLineStride, 0xEE);
    Ptr<QXGFXBuffer> lines(CreateGFXBufferWithStride(eGFXBufferUsage_Vertex | eGFXBufferUsage_ShaderResource |
                                                         eGFXBufferUsage_UnorderedAccess | eGFXBufferUsage_Raw,
                                                     kCapacity, kLineStride, 1));
    ASSERT_TRUE(lines && lines->Upload(kCapacity, untouched.data()));
    // Two line batches' records, cleared; this batch is line batch 1.
    Ptr<QXGFXBuffer> records = IndirectBuffer(std::vector<uint32_t>(10, 0u));
    ASSERT_TRUE(records);

    EffectParameterGroup* group =
        NewGroup({kBufferMeshType, kBufferMeshBatchType, kBufferMeshDynamicBatchType, kBuffer0VertexInType,
                  kBufferVertexOutType, kBufferIndicesType, kBufferIndirectArgsType});
    ASSERT_NE(group, nullptr);
    group->SetResourceBuffer(kBuffer0VertexInType, source.Get());
    group->SetResourceBuffer(kBufferIndicesType, indexBuffer.Get());
    group->SetResourceBuffer(kBufferVertexOutType, lines.Get());
    group->SetResourceBuffer(kBufferIndirectArgsType, records.Get());
    auto* mesh = static_cast<uint32_t*>(group->AllocateUniformBuffer(mUpdates, kBufferMeshType, 0));
    auto* batch = static_cast<uint32_t*>(group->AllocateUniformBuffer(mUpdates, kBufferMeshBatchType, 0));
    auto* dynamic = static_cast<uint32_t*>(group->AllocateUniformBuffer(mUpdates, kBufferMeshDynamicBatchType, 0));
    ASSERT_TRUE(mesh != nullptr && batch != nullptr && dynamic != nullptr);
    std::memset(mesh, 0, 20 * 4);
    mesh[0] = 4;
    mesh[3] = 16;
    mesh[4] = kLineStride;
    const uint32_t batchWords[4] = {0, 3, 3, 0};
    std::memcpy(batch, batchWords, sizeof(batchWords));
    // Line batch 1, written from vertex 2 on, room for twelve vertices a triangle.
    const uint32_t dynamicWords[4] = {1, 2, 36, 0};
    std::memcpy(dynamic, dynamicWords, sizeof(dynamicWords));
    ASSERT_TRUE(Dispatch(kEffectLineGeneration, group, 3));
    ASSERT_TRUE(ExecuteFrame());

    // Twelve vertices (two triangles), one instance; the other record stays clear.
    const std::vector<uint32_t> counts = Words(*records, 10);
    ASSERT_EQ(counts.size(), 10u);
    EXPECT_EQ(counts, (std::vector<uint32_t>{0, 0, 0, 0, 0, 12, 1, 0, 0, 0}));

    const std::vector<uint8_t> bytes = ReadBack(*lines, kCapacity * kLineStride);
    ASSERT_EQ(bytes.size(), size_t(kCapacity) * kLineStride);
    std::vector<LineVertex> written;
    for (uint32_t v = 0; v < kCapacity; ++v)
    {
        const uint8_t* vertex = bytes.data() + v * kLineStride;
        const bool inside = v >= 2 && v < 2 + counts[5];
        if (!inside)
        {
            EXPECT_TRUE(std::all_of(vertex, vertex + kLineStride, [](uint8_t b) { return b == 0xEE; }))
                << "vertex " << v << " written outside the batch's range";
            continue;
        }
        uint16_t halves[4];
        float tail[4];
        std::memcpy(halves, vertex, sizeof(halves));
        std::memcpy(tail, vertex + 8, sizeof(tail));
        EXPECT_EQ(FromHalf(halves[3]), 1.0f) << "vertex " << v;
        written.push_back(
            {FromHalf(halves[0]), FromHalf(halves[1]), FromHalf(halves[2]), tail[0], tail[1], tail[2], tail[3], 0.0f});
    }
    // Each edge as two vertices: this end with the other, first (w = 0) then second (w = 1).
    std::vector<LineVertex> expected;
    const uint32_t triangles[2][3] = {{0, 1, 2}, {2, 1, 3}};
    for (const auto& triangle : triangles)
        for (uint32_t e = 0; e < 3; ++e)
        {
            const float* a = positions[triangle[e]];
            const float* b = positions[triangle[(e + 1) % 3]];
            expected.push_back({a[0], a[1], a[2], b[0], b[1], b[2], 0.0f, 0.0f});
            expected.push_back({b[0], b[1], b[2], a[0], a[1], a[2], 1.0f, 0.0f});
        }
    // Triangles take their room in whatever order they run: compare each triangle's six vertices as
    // they lie together.
    ASSERT_EQ(written.size(), expected.size());
    std::vector<std::vector<LineVertex>> writtenTriangles, expectedTriangles;
    for (size_t t = 0; t < written.size(); t += 6)
    {
        writtenTriangles.emplace_back(written.begin() + long(t), written.begin() + long(t + 6));
        expectedTriangles.emplace_back(expected.begin() + long(t), expected.begin() + long(t + 6));
    }
    std::sort(writtenTriangles.begin(), writtenTriangles.end());
    std::sort(expectedTriangles.begin(), expectedTriangles.end());
    EXPECT_EQ(writtenTriangles, expectedTriangles);
}

TEST_F(MeshIndirectComputeTest, ShadowCullingDrawsOnlyTheBatchesWhoseSpheresReachIntoTheFrustum)
{
    // The object doubled and moved to (1, 0, 5); a view that sees -10..10 in x and y and 0..20 in z.
    Matrix4 world;
    world.FromUniformScale(2.0f);
    world.m[3][0] = 1.0f;
    world.m[3][2] = 5.0f;
    float viewProjection[16] = {0.1f, 0, 0, 0, 0, 0.1f, 0, 0, 0, 0, 0.05f, 0, 0, 0, 0, 1.0f};
    struct BatchCase
    {
        const char* name;
        float sphere[4]; // in the object, centre and radius
        uint32_t instances;
    };
    const BatchCase batches[] = {
        {"inside", {0.0f, 0.0f, 0.0f, 1.0f}, 1},
        {"wholly right of the view", {6.0f, 0.0f, 0.0f, 1.0f}, 0},
        // Its centre outside, its scaled radius (2) across the right plane; the unscaled one is not.
        {"reaching across the right plane", {5.2f, 0.0f, 0.0f, 1.0f}, 1},
        {"before the near plane", {0.0f, 0.0f, -4.0f, 1.0f}, 0},
        {"above the view", {0.0f, 5.6f, 0.0f, 0.5f}, 0},
        {"below the view", {0.0f, -5.6f, 0.0f, 0.5f}, 0},
        {"wholly left of the view", {-6.6f, 0.0f, 0.0f, 1.0f}, 0},
        {"beyond the far plane", {0.0f, 0.0f, 9.0f, 1.0f}, 0},
        {"reaching across the far plane", {0.0f, 0.0f, 8.0f, 1.0f}, 1},
        {"inside near the far plane", {0.0f, 0.0f, 6.0f, 1.0f}, 1},
    };
    constexpr uint32_t kBatches = sizeof(batches) / sizeof(batches[0]);
    std::vector<uint32_t> bounds;
    for (uint32_t b = 0; b < kBatches; ++b)
    {
        uint32_t sphere[4];
        std::memcpy(sphere, batches[b].sphere, sizeof(sphere));
        bounds.insert(bounds.end(), sphere, sphere + 4);
        // Start index and triangle count.
        bounds.insert(bounds.end(), {30u * b, b + 1, 0u, 0u});
    }
    Ptr<QXGFXBuffer> boundsBuffer(CreateGFXBuffer(eGFXBufferUsage_ShaderResource, 2 * kBatches, 14, 0));
    ASSERT_TRUE(boundsBuffer && boundsBuffer->Upload(2 * kBatches, bounds.data()));
    Ptr<QXGFXBuffer> records = IndirectBuffer(std::vector<uint32_t>(5 * kBatches, 0xDDDDDDDDu));
    ASSERT_TRUE(records);

    EffectParameterGroup* group =
        NewGroup({kBufferCameraType, kBufferObjectType, kBufferMeshBoundsType, kBufferIndirectArgsType});
    ASSERT_NE(group, nullptr);
    group->SetResourceBuffer(kBufferMeshBoundsType, boundsBuffer.Get());
    group->SetResourceBuffer(kBufferIndirectArgsType, records.Get());
    auto* camera = static_cast<float*>(group->AllocateUniformBuffer(mUpdates, kBufferCameraType, 0));
    auto* object = static_cast<float*>(group->AllocateUniformBuffer(mUpdates, kBufferObjectType, 0));
    ASSERT_TRUE(camera != nullptr && object != nullptr);
    std::memset(camera, 0, 164 * 4);
    std::memcpy(camera, viewProjection, sizeof(viewProjection));
    std::memset(object, 0, 48 * 4);
    // The world matrix's first three columns, translation in w, as the object block holds them.
    for (int32_t column = 0; column < 3; ++column)
        for (int32_t row = 0; row < 4; ++row)
            object[column * 4 + row] = world.m[row][column];
    ASSERT_TRUE(Dispatch(kEffectCullShadowCasters, group, kBatches));
    ASSERT_TRUE(ExecuteFrame());

    const std::vector<uint32_t> words = Words(*records, 5 * kBatches);
    ASSERT_EQ(words.size(), 5u * kBatches);
    for (uint32_t b = 0; b < kBatches; ++b)
    {
        SCOPED_TRACE(batches[b].name);
        const std::vector<uint32_t> record(words.begin() + 5 * b, words.begin() + 5 * (b + 1));
        EXPECT_EQ(record, (std::vector<uint32_t>{3 * (b + 1), batches[b].instances, 30 * b, 0, 0}));
    }
}
} // namespace mesh_indirect_compute_test
