#include "render/config/PostEffectTable.h"

#include <cstddef>
#include <initializer_list>

#include "render/config/RenderTargetTable.h"

namespace
{
// Effect program types (the effect-type table's indices) that post effects run.
enum PostEffectProgram : int16_t
{
    kFX_GlowPrepare = 19,
    kFX_Glow = 20,
    kFX_DepthOfFieldPrepare = 21,
    kFX_GaussianBlur = 22,
    kFX_GaussianBlur_Outline = 24,
    kFX_BlurUp = 25,
    kFX_MotionBlur = 26,
    kFX_PostColor = 27,
    kFX_RadialBlur = 29,
    kFX_FXAA = 30,
    kFX_SMAA_EdgeDetect = 31,
    kFX_SMAA_BlendWeight = 32,
    kFX_SMAA_Final = 33,
    kFX_CreateBufferRGBM = 34,
    kFX_CreateLinearDepth = 35,
    kFX_LinearDownSampleDepth = 36,
    kFX_DownSampleDepth = 37,
    kFX_OcclusionFilter = 38,
    kFX_Copy = 40,
    kFX_CompositeQuarter = 42,
    kFX_CreateOutlineSrc = 43,
    kFX_CreateOutline = 44,
    kFX_BrushOutline = 45,
    kFX_BrushOutline_Simple = 46,
    kFX_BrushOffsetApply = 47,
    kFX_BrushOutlineBlurPrepare = 48,
    kFX_BrushOutlineBlur = 49,
    kFX_MSAAResolveLines_Float4_1x = 65, // then 2x, 4x, 8x, 16x
    kFX_FinalResolve = 70,
    kFX_CreateOutlineSrcQuarter = 87,
    kFX_NewDepthOfFieldPrepare = 88,
    kFX_NewDepthOfFieldPrepareHalf = 89,
    kFX_NewDepthOfFieldPrepareAndMerge = 90,
    kFX_DepthOfFieldBlurH1x = 91,
    kFX_DepthOfFieldBlurV1x = 92,
    kCS_ComputeTest = 108,
};

// The colour buffer the post chain works in: RGBM at levels 0 and 3, HDR at levels 1 and 2.
constexpr int8_t kTargetC = -2;

// Row options beyond targets.
enum PostEffectRowFlags : uint16_t
{
    kClearColor = 1 << 0,
    kClearDepth = 1 << 1,
    kClearStencil = 1 << 2,
    kFirstInputOption1 = 1 << 3, // input option 1 on the first input
    kFirstPassOff = 1 << 4,
    kLaterPassOff = 1 << 5,
    kStencilMarkOutline = 1 << 6, // stencil ALWAYS / REPLACE, masks 0x80, pass tag 1
    kStencilTestOutline = 1 << 7, // stencil NOT_EQUAL / KEEP, read mask 0x80, pass tag 2
};

struct InputRow
{
    int8_t target;
    int8_t producer = -1; // given explicitly; -1: resolved from the outputs
};

struct PostEffectRow
{
    int16_t effectType;
    InputRow inputs[5];
    int8_t inputCount;
    int8_t outputs[2];
    int8_t outputCount;
    int8_t depth;
    uint16_t flags;
};

constexpr PostEffectRow Fx(int16_t effectType, std::initializer_list<InputRow> inputs,
                           std::initializer_list<int8_t> outputs, int8_t depth = -1, uint16_t flags = 0)
{
    PostEffectRow row{effectType, {}, 0, {-1, -1}, 0, depth, flags};
    for (const InputRow& input : inputs)
        row.inputs[row.inputCount++] = input;
    for (int8_t output : outputs)
        row.outputs[row.outputCount++] = output;
    return row;
}

// Short target names for the rows.
constexpr int8_t C = kTargetC;
constexpr int8_t BackBuffer = eRenderTargetID_BackBuffer;
constexpr int8_t BackBufferHDR = eRenderTargetID_BackBufferHDR;
constexpr int8_t BackBufferRGBM = eRenderTargetID_BackBufferRGBM;
constexpr int8_t DepthBuffer = eRenderTargetID_DepthBuffer;
constexpr int8_t GBuffer0 = eRenderTargetID_GBuffer0;
constexpr int8_t Velocity = eRenderTargetID_Velocity;
constexpr int8_t LinearDepth = eRenderTargetID_LinearDepth;
constexpr int8_t AlphaMeshLinearDepth = eRenderTargetID_AlphaMeshLinearDepth;
constexpr int8_t Occlusion = eRenderTargetID_Occlusion;
constexpr int8_t BackBufferQuarter = eRenderTargetID_BackBufferQuarter;
constexpr int8_t DepthBufferQuarter = eRenderTargetID_DepthBufferQuarter;
constexpr int8_t LinearDepthQuarter = eRenderTargetID_LinearDepthQuarter;
constexpr int8_t OutlineSrc = eRenderTargetID_OutlineSrc;
constexpr int8_t OutlineSrcQuarter = eRenderTargetID_OutlineSrcQuarter;
constexpr int8_t Outline = eRenderTargetID_Outline;
constexpr int8_t OutlineBlur1x = eRenderTargetID_OutlineBlur1x;
constexpr int8_t OutlineBlur2x = eRenderTargetID_OutlineBlur2x;
constexpr int8_t BrushOffset = eRenderTargetID_BrushOffset;
constexpr int8_t GlowBlur1x = eRenderTargetID_GlowBlur1x;
constexpr int8_t GlowBlur2x = eRenderTargetID_GlowBlur2x;
constexpr int8_t GlowBlur3x = eRenderTargetID_GlowBlur3x;
constexpr int8_t GlowBlur4x = eRenderTargetID_GlowBlur4x;
constexpr int8_t DepthOfField = eRenderTargetID_DepthOfField;
constexpr int8_t DofBlur1x = eRenderTargetID_DofBlur1x;
constexpr int8_t DofBlur2x = eRenderTargetID_DofBlur2x;
constexpr int8_t DofBlur3x = eRenderTargetID_DofBlur3x;
constexpr int8_t NewDepthOfField = eRenderTargetID_NewDepthOfField;
constexpr int8_t NewDepthOfFieldHalf = eRenderTargetID_NewDepthOfFieldHalf;
constexpr int8_t NewDofNearH = eRenderTargetID_NewDofNearH;
constexpr int8_t NewDofNearV = eRenderTargetID_NewDofNearV;
constexpr int8_t NewDofFarH1x = eRenderTargetID_NewDofFarH1x;
constexpr int8_t NewDofFarV1x = eRenderTargetID_NewDofFarV1x;
constexpr int8_t RadialBlur = eRenderTargetID_RadialBlur;
constexpr int8_t SMAA_Edges = eRenderTargetID_SMAA_Edges;
constexpr int8_t SMAA_Blend = eRenderTargetID_SMAA_Blend;
constexpr int8_t Lines = eRenderTargetID_Lines_1x;

// One row per post-effect id. A producer written after a target is given explicitly where the
// lowest producing post effect is not the one wanted; every other producer is resolved.
constexpr PostEffectRow kPostEffectRows[kPostEffectCount] = {
    /* 0 */ Fx(kFX_PostColor, {{C}, {RadialBlur}}, {BackBuffer}, DepthBuffer),
    /* 1 */ Fx(kFX_Glow, {{C}, {GlowBlur1x}, {GlowBlur2x}, {GlowBlur3x}, {GlowBlur4x}}, {C}, DepthBuffer),
    /* 2 */ Fx(kFX_GlowPrepare, {{C}, {GBuffer0}}, {GlowBlur1x}),
    /* 3 */ Fx(kFX_GaussianBlur, {{GlowBlur1x}}, {GlowBlur1x}),
    /* 4 */ Fx(kFX_GaussianBlur, {{GlowBlur1x}}, {GlowBlur2x}),
    /* 5 */ Fx(kFX_GaussianBlur, {{GlowBlur2x}}, {GlowBlur3x}),
    /* 6 */ Fx(kFX_GaussianBlur, {{GlowBlur3x}}, {GlowBlur4x}),
    /* 7 */ Fx(kFX_DepthOfFieldPrepare, {{C}}, {DepthOfField}),
    /* 8 */ Fx(kFX_DepthOfFieldPrepare, {{C}}, {DofBlur1x}),
    /* 9 */ Fx(kFX_GaussianBlur, {{DepthOfField}}, {DofBlur1x}),
    /* 10 */ Fx(kFX_GaussianBlur, {{DofBlur1x}}, {DofBlur1x}),
    /* 11 */ Fx(kFX_GaussianBlur, {{DofBlur1x, 9}}, {DofBlur2x}),
    /* 12 */ Fx(kFX_GaussianBlur, {{DofBlur2x}}, {DofBlur3x}),
    /* 13 */ Fx(kFX_RadialBlur, {{C}}, {RadialBlur}),
    /* 14 */ Fx(kFX_MotionBlur, {{C}, {Velocity}}, {C}),
    /* 15 */
    Fx(kFX_SMAA_EdgeDetect, {{BackBuffer}}, {SMAA_Edges}, DepthBuffer,
       kFirstInputOption1 | kClearColor | kClearDepth | kClearStencil),
    /* 16 */ Fx(kFX_SMAA_BlendWeight, {{SMAA_Edges}}, {SMAA_Blend}, DepthBuffer, kClearColor),
    /* 17 */ Fx(kFX_SMAA_Final, {{BackBuffer}, {SMAA_Blend}}, {BackBuffer}, DepthBuffer),
    /* 18 */ Fx(kFX_FXAA, {{BackBuffer}}, {BackBuffer}, DepthBuffer),
    /* 19 */ Fx(kFX_Copy, {{BackBuffer}}, {BackBuffer}, DepthBuffer),
    /* 20 */ Fx(kFX_CreateLinearDepth, {{DepthBuffer}}, {LinearDepth}, -1, kFirstPassOff),
    /* 21 */ Fx(kFX_CreateBufferRGBM, {{BackBufferHDR}}, {BackBufferRGBM}, DepthBuffer),
    /* 22 */ Fx(kFX_OcclusionFilter, {{Occlusion}}, {Occlusion}, DepthBuffer),
    /* 23 */ Fx(kFX_CreateOutlineSrc, {}, {OutlineSrc}, DepthBuffer),
    /* 24 */ Fx(kFX_CreateOutlineSrcQuarter, {{OutlineSrc}}, {OutlineSrcQuarter}),
    /* 25 */ Fx(kFX_CreateOutlineSrcQuarter, {{C}}, {OutlineSrcQuarter}),
    /* 26 */ Fx(kFX_CreateOutline, {{C}, {OutlineSrcQuarter}}, {Outline}),
    /* 27 */ Fx(kFX_GaussianBlur_Outline, {{Outline}}, {OutlineBlur1x}),
    /* 28 */ Fx(kFX_GaussianBlur_Outline, {{OutlineBlur1x}}, {OutlineBlur2x}),
    /* 29 */ Fx(kFX_BlurUp, {{Outline}, {OutlineBlur1x, 30}}, {Outline}),
    /* 30 */ Fx(kFX_BlurUp, {{OutlineBlur1x}, {OutlineBlur2x}}, {OutlineBlur1x}),
    /* 31 */ Fx(kFX_BrushOutline, {{Outline}}, {BrushOffset}, DepthBuffer),
    /* 32 */ Fx(kFX_BrushOutline_Simple, {{Outline}, {C}}, {C}, DepthBuffer),
    /* 33 */ Fx(kFX_BrushOffsetApply, {{C}, {BrushOffset}}, {C}, DepthBuffer),
    /* 34 */
    Fx(kFX_BrushOutlineBlurPrepare, {{C}, {Outline}, {LinearDepth}}, {C}, DepthBuffer,
       kClearDepth | kClearStencil | kStencilMarkOutline),
    /* 35 */
    Fx(kFX_BrushOutlineBlur, {{C}, {Outline}, {LinearDepth}}, {C}, DepthBuffer, kStencilTestOutline | kFirstPassOff),
    /* 36 */ Fx(kFX_DownSampleDepth, {{DepthBuffer}}, {DepthBufferQuarter}),
    /* 37 */ Fx(kFX_LinearDownSampleDepth, {}, {LinearDepthQuarter}),
    /* 38 */ Fx(kFX_CompositeQuarter, {{C}, {BackBufferQuarter}}, {C}, DepthBuffer),
    /* 39 */ Fx(kFX_FinalResolve, {{BackBuffer}}, {BackBuffer}),
    /* 40 */ Fx(kFX_NewDepthOfFieldPrepare, {{C}}, {NewDepthOfField}),
    /* 41 */ Fx(kFX_NewDepthOfFieldPrepareAndMerge, {{C}, {AlphaMeshLinearDepth}}, {NewDepthOfField}),
    /* 42 */ Fx(kFX_NewDepthOfFieldPrepareHalf, {{NewDepthOfField}}, {NewDepthOfFieldHalf}),
    /* 43 */ Fx(kFX_DepthOfFieldBlurH1x, {{NewDepthOfFieldHalf}}, {NewDofNearH, NewDofFarH1x}),
    /* 44 */ Fx(kFX_DepthOfFieldBlurV1x, {{NewDofNearH}, {NewDofFarH1x}}, {NewDofNearV, NewDofFarV1x}),
    /* 45 */ Fx(kCS_ComputeTest, {{BackBuffer}}, {BackBuffer}),
    /* 46 */
    Fx(kFX_MSAAResolveLines_Float4_1x, {{Lines + 0}}, {BackBufferHDR}, DepthBuffer, kFirstPassOff | kLaterPassOff),
    /* 47 */
    Fx(kFX_MSAAResolveLines_Float4_1x + 1, {{Lines + 1}}, {BackBufferHDR}, DepthBuffer, kFirstPassOff | kLaterPassOff),
    /* 48 */
    Fx(kFX_MSAAResolveLines_Float4_1x + 2, {{Lines + 2}}, {BackBufferHDR}, DepthBuffer, kFirstPassOff | kLaterPassOff),
    /* 49 */
    Fx(kFX_MSAAResolveLines_Float4_1x + 3, {{Lines + 3}}, {BackBufferHDR}, DepthBuffer, kFirstPassOff | kLaterPassOff),
    /* 50 */
    Fx(kFX_MSAAResolveLines_Float4_1x + 4, {{Lines + 4}}, {BackBufferHDR}, DepthBuffer, kFirstPassOff | kLaterPassOff),
};

// Render state block fields and codes the post effects set.
constexpr int32_t kFieldCullMode = 4;
constexpr int32_t kFieldStencil = 19;
constexpr int32_t kFieldStencilPassOp = 22;
constexpr int32_t kFieldStencilFunc = 23;
constexpr int32_t kFieldStencilRef = 24;
constexpr int32_t kFieldStencilReadMask = 25;
constexpr int32_t kFieldStencilWriteMask = 26;
constexpr uint32_t kCompareNotEqual = 5;
constexpr uint32_t kCompareAlways = 7;
constexpr uint32_t kStencilKeep = 0;
constexpr uint32_t kStencilReplace = 2;

constexpr RenderStateFieldValue kStencilMarkOutlineState[] = {
    {kFieldStencil, 1},    {kFieldStencilFunc, kCompareAlways}, {kFieldStencilPassOp, kStencilReplace},
    {kFieldStencilRef, 0}, {kFieldStencilReadMask, 0x80},       {kFieldStencilWriteMask, 0x80},
};
constexpr RenderStateFieldValue kStencilTestOutlineState[] = {
    {kFieldStencil, 1},    {kFieldStencilFunc, kCompareNotEqual}, {kFieldStencilPassOp, kStencilKeep},
    {kFieldStencilRef, 0}, {kFieldStencilReadMask, 0x80},
};

PostEffectDesc gPostEffects[kPostEffectCount];
uint32_t gGeneration = 0;

void ResetPostEffect(PostEffectDesc& desc)
{
    desc = PostEffectDesc{};
    desc.mEffectType = kPostEffectNoEffectType;
    for (PostEffectInput& input : desc.mInputs)
        input = {-1, -1, 0};
    for (int32_t& output : desc.mOutputs)
        output = -1;
    desc.mDepthTarget = -1;
    desc.mClearDepth = 1.0f;
    desc.mRenderState[0] = {kFieldCullMode, 0};
    desc.mRenderStateCount = 1;
    desc.mFirstPassFlag = 1;
    desc.mLaterPassFlag = 1;
}

template <size_t Count>
void AppendState(PostEffectDesc& desc, const RenderStateFieldValue (&state)[Count])
{
    for (const RenderStateFieldValue& change : state)
        desc.mRenderState[desc.mRenderStateCount++] = change;
}

void FillPostEffect(PostEffectDesc& desc, const PostEffectRow& row, int32_t colourTarget)
{
    const auto target = [colourTarget](int8_t id) { return id == kTargetC ? colourTarget : static_cast<int32_t>(id); };
    desc.mEffectType = row.effectType;
    desc.mInputCount = row.inputCount;
    for (int32_t slot = 0; slot < row.inputCount; ++slot)
        desc.mInputs[slot] = {row.inputs[slot].producer, target(row.inputs[slot].target), 0};
    if ((row.flags & kFirstInputOption1) != 0)
        desc.mInputs[0].mOption = 1;
    desc.mOutputCount = row.outputCount;
    for (int32_t slot = 0; slot < row.outputCount; ++slot)
        desc.mOutputs[slot] = target(row.outputs[slot]);
    desc.mDepthTarget = row.depth;
    desc.mbClearColor = (row.flags & kClearColor) != 0;
    desc.mbClearDepth = (row.flags & kClearDepth) != 0;
    desc.mbClearStencil = (row.flags & kClearStencil) != 0;
    if ((row.flags & kFirstPassOff) != 0)
        desc.mFirstPassFlag = 0;
    if ((row.flags & kLaterPassOff) != 0)
        desc.mLaterPassFlag = 0;
    if ((row.flags & kStencilMarkOutline) != 0)
    {
        AppendState(desc, kStencilMarkOutlineState);
        desc.mPassTag = 1;
    }
    if ((row.flags & kStencilTestOutline) != 0)
    {
        AppendState(desc, kStencilTestOutlineState);
        desc.mPassTag = 2;
    }
}

bool WritesTarget(const PostEffectDesc& desc, int32_t target)
{
    for (int32_t slot = 0; slot < desc.mOutputCount; ++slot)
    {
        if (desc.mOutputs[slot] == target)
            return true;
    }
    return desc.mDepthTarget == target;
}

// An input without a producer is produced by the lowest other post effect that writes its target,
// unless the scene passes draw that target.
void ResolveProducers()
{
    for (int32_t id = 0; id < kPostEffectCount; ++id)
    {
        PostEffectDesc& desc = gPostEffects[id];
        for (int32_t slot = 0; slot < desc.mInputCount; ++slot)
        {
            PostEffectInput& input = desc.mInputs[slot];
            if (input.mProducer != -1 || GetRenderTargetConstantDesc(input.mTarget).mSceneTarget != 0)
                continue;
            for (int32_t other = 0; other < kPostEffectCount; ++other)
            {
                if (other != id && WritesTarget(gPostEffects[other], input.mTarget))
                {
                    input.mProducer = other;
                    break;
                }
            }
        }
    }
}
} // namespace

void BuildPostEffectTable(int32_t level)
{
    BuildRenderTargetTable(level);
    const int32_t colourTarget = level == 1 || level == 2 ? BackBufferHDR : BackBufferRGBM;
    for (int32_t id = 0; id < kPostEffectCount; ++id)
    {
        ResetPostEffect(gPostEffects[id]);
        FillPostEffect(gPostEffects[id], kPostEffectRows[id], colourTarget);
    }
    ResolveProducers();
    ++gGeneration;
}

const PostEffectDesc& GetPostEffectDesc(int32_t id)
{
    return gPostEffects[id];
}

uint32_t GetPostEffectTableGeneration()
{
    return gGeneration;
}
