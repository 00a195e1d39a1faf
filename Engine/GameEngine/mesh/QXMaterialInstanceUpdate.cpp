// The once-per-render update of a material instance: the per-object overrides, the blend mode, the
// texture transforms and the parameter functions folded into the blocks, the texture bindings, and
// the upload of what changed.

#include <cmath>
#include <cstring>

#include "mesh/QXMaterialInstance.h"
#include "render/RenderFrameUpdateList.h"
#include "render/d3d11/TextureDescription.h"
#include "render/effects/DefaultTextureBinding.h"
#include "render/materials/MaterialConversions.h"
#include "render/materials/MaterialFunction.h"
#include "render/materials/MaterialTables.h"
#include "render/materials/QXMaterialData.h"
#include "render/states/BlendModes.h"
#include "scene/render/RenderObjectInterface.h"

namespace MaterialInstanceUpdateDetail
{
constexpr uint32_t kOwnerTexturesDirty = 0x4;
constexpr int32_t kPlainTextureBinding = 4;

// A 2D affine map p' = M p + t.
struct Affine2D
{
    float m00 = 1.0f, m01 = 0.0f, m10 = 0.0f, m11 = 1.0f;
    float t0 = 0.0f, t1 = 0.0f;
};

// a after b: (a * b)(p) = a(b(p)).
Affine2D Compose(const Affine2D& a, const Affine2D& b)
{
    Affine2D r;
    r.m00 = a.m00 * b.m00 + a.m01 * b.m10;
    r.m01 = a.m00 * b.m01 + a.m01 * b.m11;
    r.m10 = a.m10 * b.m00 + a.m11 * b.m10;
    r.m11 = a.m10 * b.m01 + a.m11 * b.m11;
    r.t0 = a.m00 * b.t0 + a.m01 * b.t1 + a.t0;
    r.t1 = a.m10 * b.t0 + a.m11 * b.t1 + a.t1;
    return r;
}

// The linear part applied about an origin: p -> L (p - o) + o.
Affine2D AboutOrigin(float m00, float m01, float m10, float m11, float ou, float ov)
{
    Affine2D r{m00, m01, m10, m11, 0.0f, 0.0f};
    r.t0 = ou - (m00 * ou + m01 * ov);
    r.t1 = ov - (m10 * ou + m11 * ov);
    return r;
}

uint32_t PreShaderComponentCount(int32_t valueType)
{
    const MaterialParameterTypeDesc* desc = GetMaterialParameterTypeDesc(valueType);
    return desc != nullptr ? desc->mComponentCount : 0u;
}
} // namespace MaterialInstanceUpdateDetail

using namespace MaterialInstanceUpdateDetail;

void MakeMaterialTransformCoefficients(float (&coefficients)[6], const float (&values)[13])
{
    const float rotate = values[12];
    const float c = std::cos(rotate);
    const float s = std::sin(rotate);
    const Affine2D rotation = AboutOrigin(c, -s, s, c, values[10], values[11]);
    const Affine2D shear = AboutOrigin(1.0f, values[6], values[7], 1.0f, values[8], values[9]);
    const Affine2D scale = AboutOrigin(values[2], 0.0f, 0.0f, values[3], values[4], values[5]);
    const Affine2D move{1.0f, 0.0f, 0.0f, 1.0f, values[0], values[1]};
    const Affine2D result = Compose(move, Compose(scale, Compose(shear, rotation)));
    coefficients[0] = result.m00;
    coefficients[1] = result.m01;
    coefficients[2] = result.m10;
    coefficients[3] = result.m11;
    coefficients[4] = result.t0;
    coefficients[5] = result.t1;
}

void QXMaterialInstance::Update(RenderFrameUpdateList& list, QXEffectParameterBuffer* pMaterialBuffer,
                                const QXMaterialObjectOverrides& overrides, const float* pMaterialTime)
{
    // Set up means applied: the compiled variant is kept exactly while a material is applied.
    const QXMaterialCompiledData* variant = GetCompiledVariant();
    if (variant == nullptr)
        return;

    // Per-object overrides.
    const int32_t outline = variant->mParameterIndexByProperty[kPropertyOutlineColor];
    if (outline >= 0)
    {
        if (overrides.mbOverrideOutlineColor)
        {
            SetParameterValue(outline, &overrides.mOutlineColor.r);
        }
        else if ((mFlags & kFlagOutlineColorChanged) != 0)
        {
            SetParameterValue(outline, &mOutlineColor.r);
            mFlags &= ~kFlagOutlineColorChanged;
        }
    }
    const int32_t falloff = variant->mParameterIndexByProperty[kPropertyLineFalloff];
    if (falloff >= 0)
        SetParameterValue(falloff, &overrides.mLineFalloff.x);
    const int32_t alphaFalloff = variant->mParameterIndexByProperty[kPropertyLineAlphaFalloff];
    if (alphaFalloff >= 0)
        SetParameterValue(alphaFalloff, &overrides.mLineAlphaFalloff.x);

    // Blend mode.
    if ((mFlags & kFlagBlendModeChanged) != 0)
    {
        int32_t effective = mBlendMode == -1 ? mpMaterialData->mBlendMode : mBlendMode;
        if ((mFlags & kFlagSeeThrough) != 0)
        {
            const int32_t seeThrough = GetTranslucentBlendMode(effective);
            const int32_t blendClass = GetMaterialBlendModeForBlendMode(seeThrough);
            if (blendClass >= 0 && blendClass < 32 && (mMaterialBlendModes & (1u << blendClass)) != 0)
                effective = seeThrough;
        }
        if (effective != mAppliedBlendMode)
        {
            const bool sameClass =
                GetMaterialBlendModeForBlendMode(effective) == GetMaterialBlendModeForBlendMode(mAppliedBlendMode);
            mAppliedBlendMode = effective;
            ReportOwnerDirty(sameClass ? kOwnerDirtyBlendSameClass : kOwnerDirtyBlendClass);
        }
        mFlags &= ~kFlagBlendModeChanged;
    }

    // Texture transforms.
    if ((mFlags & kFlagTransformsChanged) != 0)
    {
        const int32_t count = mTransforms.GetSize() < variant->mTransforms.GetSize() ? mTransforms.GetSize()
                                                                                     : variant->mTransforms.GetSize();
        for (int32_t t = 0; t < count; ++t)
        {
            float values[kTextureTransformParamCount];
            for (int32_t j = 0; j < kTextureTransformParamCount; ++j)
                values[j] = mTransforms[t].GetValue(j);
            float coefficients[6];
            MakeMaterialTransformCoefficients(coefficients, values);
            const QXMaterialTransform2D& record = variant->mTransforms[t];
            for (int32_t k = 0; k < kStageCount; ++k)
            {
                if (WriteBlock(mStageData[k].mpData, mStageData[k].mSize, record.mScalarOffset0[k], coefficients, 4))
                    mFlags |= kFlagStageDataChanged;
                if (WriteBlock(mStageData[k].mpData, mStageData[k].mSize, record.mScalarOffset1[k], coefficients + 4,
                               2))
                    mFlags |= kFlagStageDataChanged;
            }
            if (WriteBlock(mExtraData.mpData, mExtraData.mSize, record.mPreShaderScalarOffset0, coefficients, 4))
                mFlags |= kFlagExtraDataChanged | kFlagStageDataChanged;
            if (WriteBlock(mExtraData.mpData, mExtraData.mSize, record.mPreShaderScalarOffset1, coefficients + 4, 2))
                mFlags |= kFlagExtraDataChanged | kFlagStageDataChanged;
        }
        mFlags &= ~kFlagTransformsChanged;
    }

    // Parameter functions.
    if ((mFlags & kFlagExtraDataChanged) != 0)
    {
        const auto* code = static_cast<const uint8_t*>(variant->mPreShaderBuffer.mpData);
        const uint32_t codeSize = variant->mPreShaderBuffer.mDataSize;
        const float time = pMaterialTime != nullptr ? *pMaterialTime : 0.0f;
        MaterialFunctionContext context;
        context.mpParameters = mExtraData.mpData;
        context.mParameterCount = mExtraData.mpData != nullptr ? mExtraData.mSize : 0u;
        for (int32_t i = 0; i < variant->mPreShaders.GetSize(); ++i)
        {
            const QXMaterialPreShader& preShader = variant->mPreShaders[i];
            const uint32_t n = PreShaderComponentCount(preShader.mValueType);
            if (code == nullptr || preShader.mPreShaderOffset < 0 ||
                static_cast<uint32_t>(preShader.mPreShaderOffset) >= codeSize || n == 0 || n > 4)
                continue;
            context.Clear();
            MaterialFunctionVector result{0.0f, 0.0f, 0.0f, 0.0f};
            RunMaterialFunction(result, context, time, code + preShader.mPreShaderOffset, code + codeSize);
            const float values[4] = {result.x, result.y, result.z, result.w};
            for (int32_t k = 0; k < kStageCount; ++k)
                WriteBlock(mStageData[k].mpData, mStageData[k].mSize, preShader.mScalarParameterOffset[k], values, n);
        }
        mFlags = (mFlags | kFlagStageDataChanged) & ~kFlagExtraDataChanged;
    }

    // Texture bindings.
    if ((mFlags & kFlagTexturesChanged) != 0 || (mpOwner != nullptr && (mpOwner->mRenderDirty & kOwnerTexturesDirty)))
    {
        DefaultTextureBinding table[kDefaultTextureTableSize] = {};
        constexpr int32_t kFirstSamplerEntry = kFirstSamplerType - kEffectFirstTextureType;
        for (int32_t slot = 0; slot < kTextureSlotCount; ++slot)
        {
            QXTexture* texture = ResolveTexture(slot, &list);
            if (texture == nullptr || kFirstSamplerEntry + slot >= kDefaultTextureTableSize)
                continue;
            DefaultTextureBinding& entry = table[kFirstSamplerEntry + slot];
            entry.mBinding = kPlainTextureBinding;
            entry.mViewParams = QXTextureViewParams{}.GetKey();
            entry.mValue = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(texture));
        }
        if (mParameters.mpBlock != nullptr)
            mParameters.SetDefaultTextures(table);
        mFlags &= ~kFlagTexturesChanged;
    }

    // Upload: a block whose upload cannot be had (no buffer, no memory) stays marked for the next
    // render.
    if ((mFlags & kFlagStageDataChanged) != 0 && pMaterialBuffer != nullptr)
    {
        bool uploaded = true;
        for (int32_t k = 0; k < kStageCount; ++k)
        {
            const StageData& stage = mStageData[k];
            if (stage.mSize == 0 || stage.mpData == nullptr)
                continue;
            void* destination =
                list.UpdateBuffer(pMaterialBuffer, stage.mOffset * 4u, stage.mSize * 4u, kFirstStageBufferType + k);
            if (destination == nullptr)
            {
                uploaded = false;
                continue;
            }
            std::memcpy(destination, stage.mpData, stage.mSize * sizeof(float));
        }
        if (uploaded)
            mFlags &= ~kFlagStageDataChanged;
    }

    if ((mFlags & kFlagVisible) != 0 && mParameters.mpBlock != nullptr)
        mParameters.MarkResourcesUsed(list);
}
