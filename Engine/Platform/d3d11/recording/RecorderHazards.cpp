// The recorder's side of the hazard rule (BindingHazards.h): the context unbinds, on the
// implementation as in its snapshot, what Direct3D 11 would unbind, so that no device reads a
// subresource while it is drawn into.

#include "d3d11/recording/Recorder.h"

#include <algorithm>
#include <string>

namespace d3d11rec
{
namespace
{
constexpr const char* kStageNames[kStageCount] = {"VS", "HS", "DS", "GS", "PS", "CS"};

// The output slots an output is named by in a message.
std::string OutputName(size_t output)
{
    constexpr size_t kTargets = D3D11_SIMULTANEOUS_RENDER_TARGET_COUNT;
    constexpr size_t kUavs = D3D11_PS_CS_UAV_REGISTER_COUNT;
    if (output < kTargets)
        return "render target " + std::to_string(output);
    if (output == kTargets)
        return "the depth-stencil target";
    if (output < kTargets + 1 + kUavs)
        return "pixel UAV " + std::to_string(output - kTargets - 1);
    return "compute UAV " + std::to_string(output - kTargets - 1 - kUavs);
}

void MarkSlot(std::array<uint64_t, 2>& bits, UINT slot, bool bound)
{
    const uint64_t bit = uint64_t{1} << (slot % 64);
    bits[slot / 64] = bound ? bits[slot / 64] | bit : bits[slot / 64] & ~bit;
}
} // namespace

ID3D11ShaderResourceView* const* RecorderContext::BindInputs(
    const char* call, UINT stage, UINT start, UINT count, ID3D11ShaderResourceView* const* views,
    std::array<ID3D11ShaderResourceView*, D3D11_COMMONSHADER_INPUT_RESOURCE_SLOT_COUNT>& scratch)
{
    ID3D11ShaderResourceView* const* handed = views;
    for (UINT i = 0; i < count; ++i)
    {
        ID3D11ShaderResourceView* view = views ? views[i] : nullptr;
        if (view && mOutputsBound != 0)
        {
            // A first comparison of resources alone; the reach is read only for one that is also written.
            ID3D11Resource* resource = ResourceOf(view);
            for (uint32_t outputs = mOutputsBound; outputs != 0 && view; outputs &= outputs - 1)
            {
                const size_t output = size_t(__builtin_ctz(outputs));
                if (mOutputs[output].resource != resource || !Overlaps(ReadReach(view), mOutputs[output]))
                    continue;
                AddMessage(std::string(call) + ": slot " + std::to_string(start + i) + " reads what " +
                           OutputName(output) + " writes: the slot is bound as null");
                if (handed == views)
                {
                    std::copy(views, views + count, scratch.begin());
                    handed = scratch.data();
                }
                scratch[i] = nullptr;
                mSnapshot.shaderResources[stage][start + i] = nullptr;
                view = nullptr;
            }
        }
        MarkSlot(mInputsBound[stage], start + i, view != nullptr);
    }
    return handed;
}

void RecorderContext::BindOutputs(const char* call, size_t first, size_t count, const ViewReach* reaches)
{
    uint32_t added = 0;
    for (size_t i = 0; i < count; ++i)
    {
        const uint32_t bit = 1u << (first + i);
        mOutputs[first + i] = reaches[i];
        const bool bound = reaches[i].resource != nullptr && reaches[i].planes != 0;
        mOutputsBound = bound ? mOutputsBound | bit : mOutputsBound & ~bit;
        added |= bound ? bit : 0;
    }
    if (added == 0)
        return;
    for (UINT stage = 0; stage < kStageCount; ++stage)
        for (UINT word = 0; word < 2; ++word)
            for (uint64_t slots = mInputsBound[stage][word]; slots != 0; slots &= slots - 1)
            {
                const UINT slot = word * 64 + UINT(__builtin_ctzll(slots));
                ID3D11ShaderResourceView* view = mSnapshot.shaderResources[stage][slot];
                ID3D11Resource* resource = ResourceOf(view);
                for (uint32_t outputs = added; outputs != 0; outputs &= outputs - 1)
                {
                    const size_t output = size_t(__builtin_ctz(outputs));
                    if (mOutputs[output].resource != resource || !Overlaps(ReadReach(view), mOutputs[output]))
                        continue;
                    AddMessage(std::string(call) + ": " + OutputName(output) + " writes what " + kStageNames[stage] +
                               " shader-resource slot " + std::to_string(slot) + " reads: that slot is unbound");
                    mSnapshot.shaderResources[stage][slot] = nullptr;
                    MarkSlot(mInputsBound[stage], slot, false);
                    UnbindInnerInput(stage, slot);
                    break;
                }
            }
}

void RecorderContext::UnbindInnerInput(UINT stage, UINT slot)
{
    ID3D11ShaderResourceView* const none[1] = {nullptr};
    switch (stage)
    {
    case kVertexStage: mInner->VSSetShaderResources(slot, 1, none); break;
    case kHullStage: mInner->HSSetShaderResources(slot, 1, none); break;
    case kDomainStage: mInner->DSSetShaderResources(slot, 1, none); break;
    case kGeometryStage: mInner->GSSetShaderResources(slot, 1, none); break;
    case kPixelStage: mInner->PSSetShaderResources(slot, 1, none); break;
    case kComputeStage: mInner->CSSetShaderResources(slot, 1, none); break;
    default: break;
    }
}
} // namespace d3d11rec
