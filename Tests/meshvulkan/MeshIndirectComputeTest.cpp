// The sample pack's per-batch compute programs of the mesh render objects on Mesa's software Vulkan
// device, each dispatched with the bindings the mesh code gives it: the indirect clear zeroes the
// records of the batches it is dispatched for and no others.

#include "MeshComputeFixture.h"

#include "render/d3d11/GFXPlatformBuffer.h"
#include "render/effects/EffectParameterGroup.h"
#include "render/effects/EffectParameterTypes.h"
#include "render/frame/RenderGraphRecords.h"

#include <cstring>
#include <initializer_list>
#include <new>
#include <vector>

namespace mesh_indirect_compute_test
{
constexpr int32_t kBufferIndirectArgsType = 36;
constexpr int32_t kEffectClearIndirectDraw = 111;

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
} // namespace mesh_indirect_compute_test
