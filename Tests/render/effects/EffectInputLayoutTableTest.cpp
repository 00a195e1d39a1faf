// The effect cache's input layout table on the recording device: one layout per (vertex shader,
// vertex state, index buffer slot), failed creations kept as null, pruning 32 entries per pass
// above 511, and the removals when a vertex state or a vertex shader goes.

#include "../GFXContextFixture.h"
#include "dxbcasm/TestShaders.h"
#include "render/QXGFXBuffer.h"
#include "render/QXGFXVertexState.h"
#include "render/d3d11/CompiledShaderBytes.h"
#include "render/d3d11/GFXPlatformBuffer.h"
#include "render/d3d11/GFXPlatformBuffers.h"
#include "render/d3d11/GFXPlatformInputLayout.h"
#include "render/d3d11/GFXPlatformShaders.h"
#include "render/effects/EffectInputLayoutTable.h"
#include "support/CompiledShaderWriter.h"

#include <vector>

namespace
{

size_t LiveInputLayouts()
{
    size_t count = 0;
    for (const d3d11rec::CensusEntry& entry : d3d11rec::Census())
        if (entry.kind == d3d11rec::ObjectKind::InputLayout)
            ++count;
    return count;
}

class EffectInputLayoutTableTest : public GFXStartedContextFixture
{
protected:
    void SetUp() override
    {
        GFXStartedContextFixture::SetUp();
        CompiledShaderWriter::Shader shader;
        shader.vertex = true;
        shader.vertexInputMask = 0x41; // POSITION0 and TEXCOORD0
        shader.bytecode = dxbcasm::MakeTestShader(dxbcasm::TestShader::PassThroughVertex);
        const std::vector<uint8_t> bytes = CompiledShaderWriter::Write(shader);
        for (GFXPlatformShader*& vertex : mShaders)
        {
            vertex = CreatePlatformShader(kShaderStageVertex, bytes.data(), bytes.size());
            ASSERT_NE(vertex, nullptr);
        }
        for (int32_t i = 0; i < 2; ++i)
        {
            mPrograms[i] = CreatePlatformProgram(mShaders[i], nullptr, nullptr);
            ASSERT_NE(mPrograms[i], nullptr);
        }

        GFXPlatformBufferDesc desc;
        desc.mBufferUsage = eGFXBufferUsage_Vertex;
        desc.mResourceUsage = 1;
        desc.mSize = 24 * 4;
        desc.mStride = 24;
        mpVertices = new QXGFXBuffer;
        mpVertices->ModifyRefCount(1);
        mpVertices->mStride = 24;
        mpVertices->mpPlatformBuffer = CreatePlatformBuffer(desc);
        desc.mBufferUsage = eGFXBufferUsage_Index;
        desc.mSize = 12;
        desc.mStride = 2;
        mpIndices = new QXGFXBuffer;
        mpIndices->ModifyRefCount(1);
        mpIndices->mStride = 2;
        mpIndices->mBufferFormat = eGFXPlatformFormat_U16;
        mpIndices->mpPlatformBuffer = CreatePlatformBuffer(desc);
    }

    void TearDown() override
    {
        mTable.Clear();
        for (QXGFXVertexState* state : mStates)
            state->ModifyRefCount(-1);
        mpVertices->ModifyRefCount(-1);
        mpIndices->ModifyRefCount(-1);
        for (GFXPlatformProgram* program : mPrograms)
            DeletePlatformProgram(program);
        for (GFXPlatformShader* shader : mShaders)
            DeletePlatformShader(shader);
        GFXStartedContextFixture::TearDown();
    }

    // A state with one vertex buffer of position and texture coordinates, and an index buffer in
    // slot 0.
    QXGFXVertexState* MakeState()
    {
        auto* state = new QXGFXVertexState;
        state->ModifyRefCount(1);
        state->SetVertexBuffer(0, mpVertices);
        state->SetIndexBuffer(0, mpIndices);
        state->mVertexBufferCount = 1;
        state->mIndexBufferCount = 1;
        state->mAttributes[0] = GFXPlatformAttributeParams{0, eGFXPlatformFormat_F32x4, 0, 0, 0, 0};
        state->mAttributes[1] = GFXPlatformAttributeParams{6, eGFXPlatformFormat_F32x2, 0, 0, 0, 16};
        state->mAttributeCount = 2;
        mStates.push_back(state);
        return state;
    }

    // 128 states x 4 index slots: 512 entries, every one used at `fence`.
    void Fill512(int32_t fence)
    {
        for (int32_t s = 0; s < 128; ++s)
        {
            QXGFXVertexState* state = MakeState();
            for (uint32_t slot = 0; slot < 4; ++slot)
                ASSERT_NE(mTable.GetInputLayout(state, slot, mPrograms[0], fence), nullptr);
        }
        ASSERT_EQ(mTable.GetCount(), 512);
    }

    GFXPlatformShader* mShaders[2] = {};
    GFXPlatformProgram* mPrograms[2] = {};
    QXGFXBuffer* mpVertices = nullptr;
    QXGFXBuffer* mpIndices = nullptr;
    std::vector<QXGFXVertexState*> mStates;
    EffectInputLayoutTable mTable;
};

TEST_F(EffectInputLayoutTableTest, OneLayoutPerShaderStateAndSlot)
{
    QXGFXVertexState* state = MakeState();
    const uint32_t made = CreatedCount(d3d11rec::ObjectKind::InputLayout);
    GFXPlatformInputLayout* indexed = mTable.GetInputLayout(state, 0, mPrograms[0], 5);
    ASSERT_NE(indexed, nullptr);
    EXPECT_EQ(indexed->mpIndexBuffer, mpIndices->mpPlatformBuffer->mpBuffer);
    EXPECT_EQ(mTable.GetInputLayout(state, 0, mPrograms[0], 9), indexed);
    EXPECT_EQ(CreatedCount(d3d11rec::ObjectKind::InputLayout), made + 1);
    EXPECT_EQ(mTable.GetEntry(0).mLastUsedFence, 9);
    EXPECT_EQ(mTable.GetEntry(0).mHash, EffectInputLayoutTable::Hash(mShaders[0], state, 0));

    // An empty index slot: a layout without index buffer; another shader: another layout.
    GFXPlatformInputLayout* unindexed = mTable.GetInputLayout(state, 1, mPrograms[0], 9);
    ASSERT_NE(unindexed, nullptr);
    EXPECT_EQ(unindexed->mpIndexBuffer, nullptr);
    GFXPlatformInputLayout* other = mTable.GetInputLayout(state, 0, mPrograms[1], 9);
    ASSERT_NE(other, nullptr);
    EXPECT_NE(other, indexed);
    EXPECT_EQ(mTable.GetCount(), 3);
    for (int32_t i = 1; i < mTable.GetCount(); ++i)
        EXPECT_LE(mTable.GetEntry(i - 1).mHash, mTable.GetEntry(i).mHash);

    // Without a vertex shader there is nothing to make.
    GFXPlatformProgram* pixelOnly = CreatePlatformProgram(nullptr, nullptr, nullptr);
    EXPECT_EQ(mTable.GetInputLayout(state, 0, pixelOnly, 9), nullptr);
    DeletePlatformProgram(pixelOnly);

    // The shader's layouts go with it, then the state's, the others staying in order.
    QXGFXVertexState* second = MakeState();
    ASSERT_NE(mTable.GetInputLayout(second, 0, mPrograms[0], 9), nullptr);
    mTable.RemoveInputLayoutsOfShader(mShaders[1]);
    EXPECT_EQ(mTable.GetCount(), 3);
    mTable.ReleaseInputLayouts(state);
    ASSERT_EQ(mTable.GetCount(), 1);
    EXPECT_EQ(mTable.GetEntry(0).mpVertexState, second);
    EXPECT_EQ(LiveInputLayouts(), 1u);
}

// Each look-up starts where the one before found its entry; after removals another entry may lie
// there, and each combination still gets its own layout and its own use.
TEST_F(EffectInputLayoutTableTest, ALookUpAfterRemovalsAnswersItsOwnEntry)
{
    QXGFXVertexState* states[3] = {MakeState(), MakeState(), MakeState()};
    GFXPlatformInputLayout* layouts[3] = {};
    for (int32_t i = 0; i < 3; ++i)
    {
        layouts[i] = mTable.GetInputLayout(states[i], 0, mPrograms[0], 1);
        ASSERT_NE(layouts[i], nullptr);
    }
    for (int32_t gone = 0; gone < 3; ++gone)
    {
        // The entry looked up last goes; the others move down into its place.
        ASSERT_EQ(mTable.GetInputLayout(states[gone], 0, mPrograms[0], 2), layouts[gone]);
        mTable.ReleaseInputLayouts(states[gone]);
        for (int32_t i = gone + 1; i < 3; ++i)
            EXPECT_EQ(mTable.GetInputLayout(states[i], 0, mPrograms[0], 3 + gone), layouts[i]) << gone;
        // The removed combination is made again rather than answered from a neighbour.
        GFXPlatformInputLayout* again = mTable.GetInputLayout(states[gone], 0, mPrograms[0], 9);
        ASSERT_NE(again, nullptr);
        for (int32_t i = gone + 1; i < 3; ++i)
            EXPECT_NE(again, layouts[i]) << gone;
        mTable.ReleaseInputLayouts(states[gone]);
    }
    EXPECT_EQ(mTable.GetCount(), 0);
}

TEST_F(EffectInputLayoutTableTest, AFailedLayoutIsKeptAsNull)
{
    QXGFXVertexState* state = MakeState();
    d3d11rec::FailNthCreation(d3d11rec::ObjectKind::InputLayout, 1);
    const uint32_t calls = d3d11rec::CallCount("CreateInputLayout");
    EXPECT_EQ(mTable.GetInputLayout(state, 0, mPrograms[0], 1), nullptr);
    EXPECT_EQ(mTable.GetInputLayout(state, 0, mPrograms[0], 2), nullptr);
    EXPECT_EQ(d3d11rec::CallCount("CreateInputLayout"), calls + 1);
    ASSERT_EQ(mTable.GetCount(), 1);
    EXPECT_EQ(mTable.GetEntry(0).mpInputLayout, nullptr);
    EXPECT_EQ(mTable.GetEntry(0).mLastUsedFence, 2);
}

TEST_F(EffectInputLayoutTableTest, PruningLooksAt32EntriesPerPassAbove511)
{
    Fill512(0);
    // Used within the last 119 fences: every entry stays, the cursor moves on by 32.
    mTable.Prune(119);
    EXPECT_EQ(mTable.GetCount(), 512);
    EXPECT_EQ(mTable.GetPruneCursor(), 32);
    // 120 old: the 32 entries from the cursor go, the cursor staying where they were.
    mTable.Prune(120);
    EXPECT_EQ(mTable.GetCount(), 480);
    EXPECT_EQ(mTable.GetPruneCursor(), 32);
    EXPECT_EQ(LiveInputLayouts(), 480u);
    // 511 entries or fewer: no pruning at all.
    mTable.Prune(1000);
    EXPECT_EQ(mTable.GetCount(), 480);
}

TEST_F(EffectInputLayoutTableTest, PruningKeepsRecentEntriesAndWrapsTheCursor)
{
    Fill512(100);
    // Age some: every other entry last used at fence 0.
    for (int32_t i = 0; i < mTable.GetCount(); i += 2)
    {
        const QXEffectCacheVertexState& entry = mTable.GetEntry(i);
        ASSERT_NE(mTable.GetInputLayout(entry.mpVertexState, entry.mIndexSlot, mPrograms[0], 0), nullptr);
    }
    // Fences 100 and 0 at 219: ages 119 (kept) and 219 (pruned). Starting at 496, the pass wraps.
    for (int32_t pass = 0; pass < 15; ++pass)
        mTable.Prune(119); // every entry's age is at most 119: only the cursor moves
    EXPECT_EQ(mTable.GetPruneCursor(), 480);
    mTable.Prune(119);
    EXPECT_EQ(mTable.GetPruneCursor(), 512);
    mTable.Prune(219);
    // The pass starts past the end, wraps to 0 and meets 16 old entries in its 32 positions.
    EXPECT_EQ(mTable.GetCount(), 512 - 16);
    EXPECT_EQ(mTable.GetPruneCursor(), 16);
    for (int32_t i = 0; i < 16; ++i)
        EXPECT_EQ(mTable.GetEntry(i).mLastUsedFence, 100) << i;
}

} // namespace
