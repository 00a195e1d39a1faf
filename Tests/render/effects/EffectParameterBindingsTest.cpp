// The binding walk through the recording device: which source wins for each parameter type (the
// draw item's list, the render pass's list, merged lists, the defaults), bindings that did not
// change reach the device no more, render targets acquired for one draw, and a program change
// unbinding what the old program bound.

#include "../GFXContextFixture.h"
#include "../frames/FrameTestSupport.h"
#include "dxbcasm/TestShaders.h"
#include "render/FrameTargetTable.h"
#include "render/ParameterBufferUploadList.h"
#include "render/QXTexture.h"
#include "render/RenderFrameTargets.h"
#include "render/RenderTargetPool.h"
#include "render/config/RenderDevice.h"
#include "render/config/RenderTargetTable.h"
#include "render/d3d11/CompiledShaderBytes.h"
#include "render/d3d11/GFXPlatformBuffers.h"
#include "render/d3d11/GFXPlatformShaders.h"
#include "render/effects/DrawParameters.h"
#include "render/effects/EffectParameterBindings.h"
#include "render/effects/EffectParameterGroup.h"
#include "support/CompiledShaderWriter.h"

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

namespace
{
using CompiledShaderWriter::Record;
using Calls = std::vector<std::string>;

constexpr int32_t kObjectBuffer = 3; // uniform buffer: vertex register 0
constexpr int32_t kSkinBuffer = 35;  // buffer: pixel register 3
constexpr int32_t kDiffuse = 43;     // texture, black fallback: pixel register 0
constexpr int32_t kShadow = 45;      // texture, no fallback: pixel register 1
constexpr int32_t kGobo = 77;        // texture, white fallback: pixel register 2

GFXPlatformShader* MakeBindingShader(dxbcasm::TestShader test, uint32_t stage, std::vector<Record> records)
{
    CompiledShaderWriter::Shader shader;
    shader.vertex = stage == kShaderStageVertex;
    shader.vertexInputMask = 0x41;
    shader.records = std::move(records);
    shader.bytecode = dxbcasm::MakeTestShader(test);
    const std::vector<uint8_t> bytes = CompiledShaderWriter::Write(shader);
    return CreatePlatformShader(stage, bytes.data(), bytes.size());
}

// A parameter buffer of `words` words whose platform buffer exists.
QXEffectParameterBuffer* MakeUniforms(uint32_t words)
{
    QXEffectParameterBuffer* buffer = NewParameterBuffer(words, eEffectParameterBufferUsage_Flushed);
    ParameterBufferUploadList list;
    const std::vector<uint8_t> block = BytePattern(words * 4, 1);
    list.Write(buffer, block.data(), words * 4, 0);
    return buffer;
}

EffectParameterMask BindingMaskOf(std::initializer_list<uint32_t> types)
{
    EffectParameterMask mask;
    for (uint32_t type : types)
        mask.Set(type);
    return mask;
}

QXTextureViewParams AllMips(uint8_t mips)
{
    QXTextureViewParams view;
    view.mMipCount = mips;
    return view;
}

// The frame's targets as the render thread has them: targets drawn into the test's textures or
// taken from the pool, and the table built from them before the binds.
struct TestTargets
{
    static RenderTargetDesc Desc()
    {
        RenderTargetDesc desc;
        desc.mWidth = 4;
        desc.mHeight = 4;
        desc.mUsage = 1;
        return desc;
    }
    int32_t AddTexture(QXTexture* texture) { return frame.AddTextureTarget(nullptr, texture, Desc()); }
    int32_t AddPooled() { return frame.AddTarget(Desc()); }
    FrameTargetTable* Build()
    {
        EXPECT_TRUE(UpdateFrameTargets(table, heap, frame, 1));
        table.ResetUses();
        return &table;
    }

    LinearHeap heap{0x100000, -1, eMiscAlloc};
    RenderFrameTargets frame{heap};
    FrameTargetTable table;
};

class EffectParameterBindingsTest : public GFXStartedContextFixture
{
protected:
    void SetUp() override
    {
        GFXStartedContextFixture::SetUp();
        BuildEffectParameterTables();
        mpVertex = MakeBindingShader(dxbcasm::TestShader::PassThroughVertex, kShaderStageVertex,
                                     {{kObjectBuffer, 64, 0, 255, 0}});
        mpPixel = MakeBindingShader(
            dxbcasm::TestShader::TexturedPixel, kShaderStagePixel,
            {{kDiffuse, 0, 0, 0, 0}, {kShadow, 0, 1, 1, 0}, {kGobo, 0, 2, 2, 0}, {kSkinBuffer, 0, 3, 255, 0}});
        ASSERT_TRUE(mpVertex != nullptr && mpPixel != nullptr);
        mpProgram = CreatePlatformProgram(mpVertex, mpPixel, nullptr);
        ASSERT_NE(mpProgram, nullptr);
        mpContext->SetProgram(mpProgram);
        for (auto& texture : mTextures)
        {
            texture = std::make_unique<QXTexture>();
            QXTextureCreateParams params;
            params.mSurfaceFormat = eSurface_RGBA8;
            params.mSurfaceGamma = eSurfaceGamma_Linear;
            params.mWidth = 8;
            params.mHeight = 8;
            params.mNumMipLevels = 3;
            ASSERT_TRUE(texture->Create(params));
        }
        mNeeded = BindingMaskOf({kObjectBuffer, kSkinBuffer, kDiffuse, kShadow, kGobo});
    }

    void TearDown() override
    {
        if (mpContext != nullptr)
            mpContext->FinishFrame();
        for (auto& texture : mTextures)
            texture.reset();
        DeletePlatformProgram(mpProgram);
        DeletePlatformShader(mpPixel);
        DeletePlatformShader(mpVertex);
        mTargets.table.ReleaseAll();
        RenderTargetPool::Shutdown();
        GFXStartedContextFixture::TearDown();
    }

public:
    d3d11rec::ContextSnapshot Bound() const
    {
        d3d11rec::ContextSnapshot snapshot;
        EXPECT_TRUE(d3d11rec::Snapshot(mpContext->mpContext, snapshot));
        return snapshot;
    }

    // The view the device holds for a texture bound with all of its 3 mips.
    ID3D11ShaderResourceView* ViewOf(QXTexture* texture)
    {
        QXTextureViewParams view = AllMips(3);
        return texture->GetShaderResourceView(mpContext->mpDevice, view, RenderDevice::IsAboveLevel6());
    }

    ID3D11ShaderResourceView* PixelView(uint32_t slot) const
    {
        return Bound().shaderResources[d3d11rec::kPixelStage][slot];
    }

    EffectParameterGroup* AddTexture(DrawParameters& list, int32_t type, QXTexture* texture)
    {
        EffectParameterGroup* group = list.AddGroupForType(mHeap, type);
        EXPECT_NE(group, nullptr);
        group->SetTexture(type, texture, AllMips(3));
        return group;
    }

    QXTexture* Texture(int32_t i) { return mTextures[i].get(); }

    GFXPlatformShader* mpVertex = nullptr;
    GFXPlatformShader* mpPixel = nullptr;
    GFXPlatformProgram* mpProgram = nullptr;
    std::unique_ptr<QXTexture> mTextures[4];
    LinearHeap mHeap{0x10000, -1, eMiscAlloc};
    EffectParameterMask mNeeded;
    TestTargets mTargets;
};

struct PrecedenceCase
{
    const char* name;
    void (*build)(EffectParameterBindingsTest& test, DrawParameters& draw, DrawParameters& pass);
    int32_t expected; // texture index bound for the diffuse type; -1 none
};

TEST_F(EffectParameterBindingsTest, EachTypeComesFromTheNewestSourceThatBindsIt)
{
    static const PrecedenceCase cases[] = {
        {"the draw item's list over the pass's",
         [](EffectParameterBindingsTest& t, DrawParameters& draw, DrawParameters& pass) {
             t.AddTexture(pass, kDiffuse, t.Texture(1));
             t.AddTexture(draw, kDiffuse, t.Texture(0));
         },
         0},
        {"the later group of one list",
         [](EffectParameterBindingsTest& t, DrawParameters& draw, DrawParameters&) {
             t.AddTexture(draw, kDiffuse, t.Texture(0));
             t.AddTexture(draw, kDiffuse, t.Texture(1));
         },
         1},
        {"a merged list over the list's own groups, keeping its order",
         [](EffectParameterBindingsTest& t, DrawParameters& draw, DrawParameters&) {
             t.AddTexture(draw, kDiffuse, t.Texture(0));
             DrawParameters other;
             t.AddTexture(other, kDiffuse, t.Texture(2));
             t.AddTexture(other, kDiffuse, t.Texture(1));
             draw.Merge(t.mHeap, other);
         },
         1},
        {"a draw list whose mask has nothing needed contributes nothing",
         [](EffectParameterBindingsTest& t, DrawParameters& draw, DrawParameters& pass) {
             t.AddTexture(pass, kDiffuse, t.Texture(1));
             EffectParameterGroup* group = t.AddTexture(draw, kDiffuse, t.Texture(0));
             draw = DrawParameters();
             draw.AddGroupWithMask(t.mHeap, group, BindingMaskOf({50}));
         },
         1},
        {"a texture binding without a texture falls through",
         [](EffectParameterBindingsTest& t, DrawParameters& draw, DrawParameters& pass) {
             t.AddTexture(pass, kDiffuse, t.Texture(1));
             t.AddTexture(draw, kDiffuse, nullptr);
         },
         1},
        {"a render target of the frame",
         [](EffectParameterBindingsTest& t, DrawParameters& draw, DrawParameters& pass) {
             t.AddTexture(pass, kDiffuse, t.Texture(1));
             const int32_t id = t.mTargets.AddTexture(t.Texture(2));
             draw.AddGroupForType(t.mHeap, kDiffuse)->SetRenderTargetTexture(kDiffuse, id, false, AllMips(3));
         },
         2},
        {"a render target the frame does not have falls through",
         [](EffectParameterBindingsTest& t, DrawParameters& draw, DrawParameters& pass) {
             t.AddTexture(pass, kDiffuse, t.Texture(1));
             draw.AddGroupForType(t.mHeap, kDiffuse)->SetRenderTargetTexture(kDiffuse, 5000, true, AllMips(3));
         },
         1},
        {"nothing: the black fallback", [](EffectParameterBindingsTest&, DrawParameters&, DrawParameters&) {}, 3},
    };
    for (const PrecedenceCase& c : cases)
    {
        EffectParameterBindings bindings(mpContext);
        bindings.mpBlackTexture = Texture(3);
        DrawParameters draw;
        DrawParameters pass;
        c.build(*this, draw, pass);
        bindings.Bind(draw, pass, mNeeded, mTargets.Build());
        ASSERT_NE(ViewOf(Texture(c.expected)), nullptr);
        EXPECT_EQ(PixelView(0), ViewOf(Texture(c.expected))) << c.name;
        bindings.ReleaseAcquiredTargets(&mTargets.table);
        mpContext->UnbindResources();
    }
}

TEST_F(EffectParameterBindingsTest, DefaultsBindFallbacksAndUnbindWhatNoListGives)
{
    GFXPlatformBufferDesc desc;
    desc.mBufferUsage = eGFXBufferUsage_ShaderResource;
    desc.mResourceUsage = 4;
    desc.mSize = 64;
    desc.mStride = 4;
    Held<QXGFXBuffer> skin(new QXGFXBuffer);
    skin->mpPlatformBuffer = CreatePlatformBuffer(desc);
    ASSERT_NE(skin->mpPlatformBuffer, nullptr);

    EffectParameterBindings bindings(mpContext);
    bindings.mpBlackTexture = Texture(0);
    bindings.mpWhiteTexture = Texture(1);
    DrawParameters first;
    DrawParameters pass;
    first.AddGroupForType(mHeap, kSkinBuffer)->SetResourceBuffer(kSkinBuffer, skin.get());
    AddTexture(first, kShadow, Texture(2));
    bindings.Bind(first, pass, mNeeded, &mTargets.table);
    EXPECT_EQ(PixelView(3), skin->mpPlatformBuffer->mpShaderResourceView[0]);
    EXPECT_EQ(PixelView(1), ViewOf(Texture(2)));

    // The next draw gives neither: the buffer is unbound, the texture without fallback unbound, the
    // others take their black and white fallbacks.
    DrawParameters second;
    bindings.Bind(second, pass, mNeeded, &mTargets.table);
    EXPECT_EQ(PixelView(3), nullptr);
    EXPECT_EQ(PixelView(1), nullptr);
    EXPECT_EQ(PixelView(0), ViewOf(Texture(0)));
    EXPECT_EQ(PixelView(2), ViewOf(Texture(1)));
    EXPECT_EQ(bindings.mpBuffers[kSkinBuffer - kEffectFirstBufferType], nullptr);
}

TEST_F(EffectParameterBindingsTest, UniformBindingsWithoutStorageFallThrough)
{
    Held<QXEffectParameterBuffer> uniforms(MakeUniforms(256));
    ASSERT_NE(uniforms->mpPlatformBuffer, nullptr);
    const EffectParameterMask uniformOnly = BindingMaskOf({kObjectBuffer});

    struct UniformCase
    {
        const char* name;
        bool emulatedEmpty; // kind 2 of size 0, else kind 1 without a buffer
    };
    for (const UniformCase c : {UniformCase{"no buffer", false}, UniformCase{"no size", true}})
    {
        EffectParameterBindings bindings(mpContext);
        DrawParameters draw;
        DrawParameters pass;
        pass.AddGroupForType(mHeap, kObjectBuffer)->SetBuffer(kObjectBuffer, uniforms.get(), 64);
        EffectParameterGroup* empty = draw.AddGroupForType(mHeap, kObjectBuffer);
        if (c.emulatedEmpty)
        {
            int32_t offsets[kEffectUniformBufferTypeCount];
            for (int32_t& offset : offsets)
                offset = -1;
            offsets[kObjectBuffer] = 0;
            void* out[kEffectUniformBufferTypeCount] = {};
            alignas(16) static uint32_t memory[4];
            empty->SetUniformBuffersEmulated(memory, out, offsets, 0);
        }
        else
            empty->SetBuffer(kObjectBuffer, nullptr, 0);

        d3d11rec::CallCursor cursor;
        bindings.Bind(draw, pass, uniformOnly, &mTargets.table);
        const std::vector<d3d11rec::CallRecord> calls = cursor.Take();
        ASSERT_EQ(calls.size(), 1u) << c.name;
        EXPECT_EQ(std::string(calls[0].name), "VSSetConstantBuffers1") << c.name;
        EXPECT_EQ(calls[0].arguments[3], 64u / 4) << c.name; // the first constant of the range
        EXPECT_EQ(Bound().constantBuffers[d3d11rec::kVertexStage][0], uniforms->mpPlatformBuffer->mpBuffer) << c.name;
    }
}

TEST_F(EffectParameterBindingsTest, EmulatedDefaultsUploadTheDefaultBlock)
{
    EffectParameterBindings bindings(mpContext);
    bindings.mbEmulatedUniformBuffers = true;
    DrawParameters draw;
    DrawParameters pass;
    bindings.Bind(draw, pass, BindingMaskOf({kObjectBuffer}), &mTargets.table);
    ID3D11Buffer* bound = Bound().constantBuffers[d3d11rec::kVertexStage][0];
    ASSERT_NE(bound, nullptr);
    const std::vector<uint8_t> stored = d3d11rec::ReadBack(bound, 0);
    const EffectParameterDesc* desc = GetEffectParameterDesc(kObjectBuffer);
    const size_t bytes = std::min<size_t>(desc->mSize, 64) * 4; // the program's block is 64 words
    ASSERT_GE(stored.size(), bytes);
    EXPECT_EQ(0, std::memcmp(stored.data(), desc->mDefaultBlock, bytes));
}

TEST_F(EffectParameterBindingsTest, UnchangedBindingsReachTheDeviceOnce)
{
    Held<QXEffectParameterBuffer> uniforms(MakeUniforms(256));
    EffectParameterBindings bindings(mpContext);
    bindings.mUseFrame = 41;
    bindings.mpBlackTexture = Texture(3);
    DrawParameters draw;
    DrawParameters pass;
    pass.AddGroupForType(mHeap, kObjectBuffer)->SetBuffer(kObjectBuffer, uniforms.get(), 0);
    AddTexture(draw, kDiffuse, Texture(0));
    d3d11rec::CallCursor cursor;
    bindings.Bind(draw, pass, mNeeded, &mTargets.table);
    EXPECT_FALSE(cursor.Take().empty());
    EXPECT_EQ(uniforms->GetLastUsedFrame(), 41u);
    EXPECT_EQ(Texture(0)->GetLastUsedFrame(), 41u);

    // The same lists again, then another draw list binding the same things: no device call.
    bindings.Bind(draw, pass, mNeeded, &mTargets.table);
    DrawParameters same;
    AddTexture(same, kDiffuse, Texture(0));
    bindings.Bind(same, pass, mNeeded, &mTargets.table);
    EXPECT_TRUE(CallNames(cursor).empty());

    // A view of 0 mips is the texture's own count: the same binding.
    EXPECT_FALSE(bindings.BindTexture(kDiffuse, Texture(0), AllMips(0)));
    EXPECT_FALSE(bindings.BindTexture(kDiffuse, Texture(0), AllMips(3)));
    EXPECT_TRUE(bindings.BindTexture(kDiffuse, Texture(0), AllMips(2)));
    EXPECT_FALSE(CallNames(cursor).empty());
}

// What the rebind cases bind besides the fixture's textures.
struct RebindResources
{
    QXEffectParameterBuffer* uniforms = nullptr;
    QXGFXBuffer* skins[2] = {};
};

struct RebindCase
{
    const char* name;
    void (*first)(EffectParameterBindingsTest&, RebindResources&, DrawParameters&);
    void (*second)(EffectParameterBindingsTest&, RebindResources&, DrawParameters&);
    bool called;
};

// The walk compares every binding with what the previous draw left: the next draw reaches the
// device exactly when one of its bindings differs.
TEST_F(EffectParameterBindingsTest, ADrawReachesTheDeviceExactlyWhenABindingChanged)
{
    static const RebindCase cases[] = {
        {"the same texture and view",
         [](EffectParameterBindingsTest& t, RebindResources&, DrawParameters& d) {
             t.AddTexture(d, kDiffuse, t.Texture(0));
         },
         [](EffectParameterBindingsTest& t, RebindResources&, DrawParameters& d) {
             t.AddTexture(d, kDiffuse, t.Texture(0));
         },
         false},
        {"a view of 0 mips after the texture's own 3",
         [](EffectParameterBindingsTest& t, RebindResources&, DrawParameters& d) {
             t.AddTexture(d, kDiffuse, t.Texture(0));
         },
         [](EffectParameterBindingsTest& t, RebindResources&, DrawParameters& d) {
             d.AddGroupForType(t.mHeap, kDiffuse)->SetTexture(kDiffuse, t.Texture(0), AllMips(0));
         },
         false},
        {"a view of fewer mips",
         [](EffectParameterBindingsTest& t, RebindResources&, DrawParameters& d) {
             t.AddTexture(d, kDiffuse, t.Texture(0));
         },
         [](EffectParameterBindingsTest& t, RebindResources&, DrawParameters& d) {
             d.AddGroupForType(t.mHeap, kDiffuse)->SetTexture(kDiffuse, t.Texture(0), AllMips(2));
         },
         true},
        {"a view of 0 mips of a texture whose mip count changed",
         [](EffectParameterBindingsTest& t, RebindResources&, DrawParameters& d) {
             d.AddGroupForType(t.mHeap, kDiffuse)->SetTexture(kDiffuse, t.Texture(2), AllMips(0));
         },
         [](EffectParameterBindingsTest& t, RebindResources&, DrawParameters& d) {
             t.Texture(2)->mNumMipLevels = 2;
             d.AddGroupForType(t.mHeap, kDiffuse)->SetTexture(kDiffuse, t.Texture(2), AllMips(0));
         },
         true},
        {"another texture",
         [](EffectParameterBindingsTest& t, RebindResources&, DrawParameters& d) {
             t.AddTexture(d, kDiffuse, t.Texture(0));
         },
         [](EffectParameterBindingsTest& t, RebindResources&, DrawParameters& d) {
             t.AddTexture(d, kDiffuse, t.Texture(1));
         },
         true},
        {"the same uniform range",
         [](EffectParameterBindingsTest& t, RebindResources& r, DrawParameters& d) {
             d.AddGroupForType(t.mHeap, kObjectBuffer)->SetBuffer(kObjectBuffer, r.uniforms, 64);
         },
         [](EffectParameterBindingsTest& t, RebindResources& r, DrawParameters& d) {
             d.AddGroupForType(t.mHeap, kObjectBuffer)->SetBuffer(kObjectBuffer, r.uniforms, 64);
         },
         false},
        {"another offset into the uniform buffer",
         [](EffectParameterBindingsTest& t, RebindResources& r, DrawParameters& d) {
             d.AddGroupForType(t.mHeap, kObjectBuffer)->SetBuffer(kObjectBuffer, r.uniforms, 0);
         },
         [](EffectParameterBindingsTest& t, RebindResources& r, DrawParameters& d) {
             d.AddGroupForType(t.mHeap, kObjectBuffer)->SetBuffer(kObjectBuffer, r.uniforms, 64);
         },
         true},
        {"the same buffer",
         [](EffectParameterBindingsTest& t, RebindResources& r, DrawParameters& d) {
             d.AddGroupForType(t.mHeap, kSkinBuffer)->SetResourceBuffer(kSkinBuffer, r.skins[0]);
         },
         [](EffectParameterBindingsTest& t, RebindResources& r, DrawParameters& d) {
             d.AddGroupForType(t.mHeap, kSkinBuffer)->SetResourceBuffer(kSkinBuffer, r.skins[0]);
         },
         false},
        {"another buffer",
         [](EffectParameterBindingsTest& t, RebindResources& r, DrawParameters& d) {
             d.AddGroupForType(t.mHeap, kSkinBuffer)->SetResourceBuffer(kSkinBuffer, r.skins[0]);
         },
         [](EffectParameterBindingsTest& t, RebindResources& r, DrawParameters& d) {
             d.AddGroupForType(t.mHeap, kSkinBuffer)->SetResourceBuffer(kSkinBuffer, r.skins[1]);
         },
         true},
    };
    Held<QXEffectParameterBuffer> uniforms(MakeUniforms(256));
    RebindResources resources;
    resources.uniforms = uniforms.get();
    Held<QXGFXBuffer> skins[2] = {Held<QXGFXBuffer>(new QXGFXBuffer), Held<QXGFXBuffer>(new QXGFXBuffer)};
    for (int32_t i = 0; i < 2; ++i)
    {
        GFXPlatformBufferDesc desc;
        desc.mBufferUsage = eGFXBufferUsage_ShaderResource;
        desc.mResourceUsage = 4;
        desc.mSize = 64;
        desc.mStride = 4;
        skins[i]->mpPlatformBuffer = CreatePlatformBuffer(desc);
        ASSERT_NE(skins[i]->mpPlatformBuffer, nullptr);
        resources.skins[i] = skins[i].get();
    }
    for (const RebindCase& c : cases)
    {
        EffectParameterBindings bindings(mpContext);
        bindings.mpBlackTexture = Texture(3);
        DrawParameters first;
        DrawParameters second;
        DrawParameters pass;
        c.first(*this, resources, first);
        bindings.Bind(first, pass, mNeeded, &mTargets.table);
        c.second(*this, resources, second);
        d3d11rec::CallCursor cursor;
        bindings.Bind(second, pass, mNeeded, &mTargets.table);
        EXPECT_EQ(!CallNames(cursor).empty(), c.called) << c.name;
        Texture(2)->mNumMipLevels = 3;
        bindings.Reset();
        mpContext->UnbindResources();
    }
}

// Draws that share their pass's list skip walking it again while what it bound stays in place;
// each case changes something between two draws that both leave the diffuse type (and the object's
// uniform buffer) to the pass's list, and the second draw must bind what the list gives then.
struct PassListCase
{
    const char* name;
    void (*between)(EffectParameterBindingsTest&, EffectParameterBindings&, DrawParameters& pass);
    int32_t expected;   // texture index bound for the diffuse type after the second draw; -1: the
                        // draws need the uniform buffer only
    bool uniformsAgain; // the second draw sends the pass's uniform range again
};

TEST_F(EffectParameterBindingsTest, ADrawSharingThePassListGetsWhatTheListBindsNow)
{
    static const PassListCase cases[] = {
        {"nothing", [](EffectParameterBindingsTest&, EffectParameterBindings&, DrawParameters&) {}, 1, false},
        {"a draw between binds the type from its own list",
         [](EffectParameterBindingsTest& t, EffectParameterBindings& b, DrawParameters& pass) {
             DrawParameters own;
             t.AddTexture(own, kDiffuse, t.Texture(0));
             b.Bind(own, pass, t.mNeeded, &t.mTargets.table);
         },
         1, false},
        {"the type is bound directly",
         [](EffectParameterBindingsTest& t, EffectParameterBindings& b, DrawParameters&) {
             b.BindTexture(kDiffuse, t.Texture(2), AllMips(3));
         },
         1, false},
        {"a newer group on the pass's list",
         [](EffectParameterBindingsTest& t, EffectParameterBindings&, DrawParameters& pass) {
             t.AddTexture(pass, kDiffuse, t.Texture(2));
         },
         2, false},
        {"a program change",
         [](EffectParameterBindingsTest&, EffectParameterBindings& b, DrawParameters&) { b.Reset(); }, 1, true},
        {"a program change, uniforms only",
         [](EffectParameterBindingsTest&, EffectParameterBindings& b, DrawParameters&) { b.Reset(); }, -1, true},
    };
    Held<QXEffectParameterBuffer> uniforms(MakeUniforms(256));
    for (const PassListCase& c : cases)
    {
        EffectParameterBindings bindings(mpContext);
        bindings.mpBlackTexture = Texture(3);
        DrawParameters pass;
        pass.AddGroupForType(mHeap, kObjectBuffer)->SetBuffer(kObjectBuffer, uniforms.get(), 64);
        AddTexture(pass, kDiffuse, Texture(1));
        const EffectParameterMask needed = c.expected >= 0 ? mNeeded : BindingMaskOf({kObjectBuffer});
        const DrawParameters first;
        bindings.Bind(first, pass, needed, &mTargets.table);
        c.between(*this, bindings, pass);
        d3d11rec::CallCursor cursor;
        const DrawParameters second;
        bindings.Bind(second, pass, needed, &mTargets.table);
        if (c.expected >= 0)
        {
            EXPECT_EQ(PixelView(0), ViewOf(Texture(c.expected))) << c.name;
        }
        const Calls calls = CallNames(cursor);
        EXPECT_EQ(std::count(calls.begin(), calls.end(), "VSSetConstantBuffers1") != 0, c.uniformsAgain) << c.name;
        bindings.Reset();
        mpContext->UnbindResources();
    }
}

// New render targets empty every view slot of the device (a texture bound to be sampled may be
// among the targets): the next draw binds each view again, whichever source gives it, even when
// the draw and its pass are the ones bound before.
struct TargetChangeCase
{
    const char* name;
    void (*build)(EffectParameterBindingsTest&, QXGFXBuffer* skin, DrawParameters& draw, DrawParameters& pass);
    uint32_t slot;   // the pixel register checked
    int32_t texture; // the texture it holds; -1: the skin buffer
};

TEST_F(EffectParameterBindingsTest, DrawsAfterATargetChangeBindTheirViewsAgain)
{
    static const TargetChangeCase cases[] = {
        {"a texture of the draw's list",
         [](EffectParameterBindingsTest& t, QXGFXBuffer*, DrawParameters& draw, DrawParameters&) {
             t.AddTexture(draw, kDiffuse, t.Texture(0));
         },
         0, 0},
        {"a texture of the pass's list",
         [](EffectParameterBindingsTest& t, QXGFXBuffer*, DrawParameters&, DrawParameters& pass) {
             t.AddTexture(pass, kDiffuse, t.Texture(1));
         },
         0, 1},
        {"a fallback texture", [](EffectParameterBindingsTest&, QXGFXBuffer*, DrawParameters&, DrawParameters&) {}, 0,
         3},
        {"a buffer of the draw's list",
         [](EffectParameterBindingsTest& t, QXGFXBuffer* skin, DrawParameters& draw, DrawParameters&) {
             draw.AddGroupForType(t.mHeap, kSkinBuffer)->SetResourceBuffer(kSkinBuffer, skin);
         },
         3, -1},
        {"a buffer of the pass's list",
         [](EffectParameterBindingsTest& t, QXGFXBuffer* skin, DrawParameters&, DrawParameters& pass) {
             pass.AddGroupForType(t.mHeap, kSkinBuffer)->SetResourceBuffer(kSkinBuffer, skin);
         },
         3, -1},
    };
    GFXPlatformBufferDesc desc;
    desc.mBufferUsage = eGFXBufferUsage_ShaderResource;
    desc.mResourceUsage = 4;
    desc.mSize = 64;
    desc.mStride = 4;
    Held<QXGFXBuffer> skin(new QXGFXBuffer);
    skin->mpPlatformBuffer = CreatePlatformBuffer(desc);
    ASSERT_NE(skin->mpPlatformBuffer, nullptr);
    for (const TargetChangeCase& c : cases)
    {
        EffectParameterBindings bindings(mpContext);
        bindings.mpBlackTexture = Texture(3);
        DrawParameters draw;
        DrawParameters pass;
        c.build(*this, skin.get(), draw, pass);
        ID3D11ShaderResourceView* expected =
            c.texture >= 0 ? ViewOf(Texture(c.texture)) : skin->mpPlatformBuffer->mpShaderResourceView[0];
        ASSERT_NE(expected, nullptr) << c.name;
        bindings.Bind(draw, pass, mNeeded, &mTargets.table);
        ASSERT_EQ(PixelView(c.slot), expected) << c.name;
        mpContext->SetRenderTargets(nullptr, 0, nullptr);
        ASSERT_EQ(PixelView(c.slot), nullptr) << c.name;
        bindings.Bind(draw, pass, mNeeded, &mTargets.table);
        EXPECT_EQ(PixelView(c.slot), expected) << c.name;
        bindings.Reset();
        mpContext->UnbindResources();
    }
}

TEST_F(EffectParameterBindingsTest, ARenderTargetOfThePassListIsAcquiredForEveryDraw)
{
    const int32_t id = mTargets.AddPooled();
    FrameTargetTable* table = mTargets.Build();
    EffectParameterBindings bindings(mpContext);
    const DrawParameters draw;
    DrawParameters pass;
    pass.AddGroupForType(mHeap, kShadow)->SetRenderTargetTexture(kShadow, id, true, AllMips(1));
    for (int32_t drawIndex = 1; drawIndex <= 2; ++drawIndex)
    {
        bindings.Bind(draw, pass, BindingMaskOf({kShadow}), table);
        EXPECT_EQ(bindings.mAcquiredCount, 1) << drawIndex;
        EXPECT_NE(PixelView(1), nullptr) << drawIndex;
        bindings.ReleaseAcquiredTargets(table);
    }
}

TEST_F(EffectParameterBindingsTest, AcquiredTargetsAreReleasedAfterEveryDraw)
{
    const int32_t id = mTargets.AddPooled();
    FrameTargetTable* table = mTargets.Build();
    EffectParameterBindings bindings(mpContext);
    DrawParameters draw;
    DrawParameters pass;
    draw.AddGroupForType(mHeap, kShadow)->SetRenderTargetTexture(kShadow, id, true, AllMips(1));
    QXTexture* drawn[3] = {};
    for (int32_t drawIndex = 1; drawIndex <= 2; ++drawIndex)
    {
        bindings.Bind(draw, pass, BindingMaskOf({kShadow}), table);
        EXPECT_EQ(bindings.mAcquiredCount, 1);
        drawn[drawIndex] = table->GetEntry(id)->mpCurrent;
        ASSERT_NE(drawn[drawIndex], nullptr);
        QXTextureViewParams oneMip = AllMips(1);
        EXPECT_EQ(PixelView(1),
                  drawn[drawIndex]->GetShaderResourceView(mpContext->mpDevice, oneMip, RenderDevice::IsAboveLevel6()))
            << drawIndex;
        bindings.ReleaseAcquiredTargets(table);
        EXPECT_EQ(bindings.mAcquiredCount, 0);
        EXPECT_EQ(bindings.mAcquiredTargets[0], -1);
        // Given back after the draw: kept as the previous texture, the next draw takes a new one.
        EXPECT_EQ(table->GetEntry(id)->mpCurrent, nullptr) << drawIndex;
        EXPECT_EQ(table->GetEntry(id)->mpPrevious, drawn[drawIndex]) << drawIndex;
    }
    EXPECT_NE(drawn[1], drawn[2]);
}

TEST_F(EffectParameterBindingsTest, AProgramChangeUnbindsWhatTheOldProgramBound)
{
    GFXPlatformBufferDesc desc;
    desc.mBufferUsage = eGFXBufferUsage_ShaderResource;
    desc.mResourceUsage = 4;
    desc.mSize = 64;
    desc.mStride = 4;
    Held<QXGFXBuffer> skin(new QXGFXBuffer);
    skin->mpPlatformBuffer = CreatePlatformBuffer(desc);
    Held<QXEffectParameterBuffer> uniforms(MakeUniforms(256));

    EffectParameterBindings bindings(mpContext);
    DrawParameters draw;
    DrawParameters pass;
    pass.AddGroupForType(mHeap, kObjectBuffer)->SetBuffer(kObjectBuffer, uniforms.get(), 0);
    draw.AddGroupForType(mHeap, kSkinBuffer)->SetResourceBuffer(kSkinBuffer, skin.get());
    AddTexture(draw, kDiffuse, Texture(0));
    bindings.SetSamplerOverride(kDiffuse, 0x2, 0xF);
    bindings.Bind(draw, pass, mNeeded, &mTargets.table);
    ASSERT_NE(PixelView(0), nullptr);
    ASSERT_NE(PixelView(3), nullptr);

    // The old program's registers are emptied before the new program goes in.
    d3d11rec::CallCursor cursor;
    bindings.Reset();
    // The default sampler of an unbound texture is a state of its own: made on first use.
    EXPECT_EQ((Calls{"CreateSamplerState", "PSSetSamplers", "PSSetShaderResources", "PSSetShaderResources"}),
              CallNames(cursor));
    EXPECT_EQ(PixelView(0), nullptr);
    EXPECT_EQ(PixelView(3), nullptr);
    EXPECT_EQ(bindings.mTextures[kDiffuse - kEffectFirstTextureType].mpTexture, nullptr);
    EXPECT_EQ(bindings.mTextures[kDiffuse - kEffectFirstTextureType].mOverrideMask, 0u);

    // Forgotten uniform slots: the same buffer reaches the device again.
    EXPECT_TRUE(bindings.BindUniformBuffer(kObjectBuffer, uniforms.get(), 0));
    EXPECT_FALSE(bindings.BindUniformBuffer(kObjectBuffer, uniforms.get(), 0));
}

} // namespace
