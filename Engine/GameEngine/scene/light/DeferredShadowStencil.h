#pragma once

// The stencil side of the screen-space shadow passes. The scene's render objects write their
// light-environment groups into the stencil (one-bit groups as bits, the others as ids above them);
// a light's stencil draws turn the groups it affects into stencil tests that set the stencil's top
// bit where they pass, the light's apply draws require that bit and its last draw clears it again.

#include <cstdint>

struct DrawCall;
struct QXRenderStateBlock;
struct RenderPass;
struct SceneLightFrameData;

// The bit a light's stencil draws set and its apply draws test.
inline constexpr uint32_t kDeferredShadowStencilBit = 128;

// The read mask of an id group: the stencil bits from the count of one-bit groups up to bit 4.
uint32_t StencilIdReadMask(int32_t flagBitCount);
// The reference of an id group: its value above the one-bit groups, with the top bit.
uint32_t StencilIdReference(int32_t stencilId, int32_t flagBitCount);
// The colour write mask of a shadow channel: 0, 1, 2, 3 write red, green, blue, alpha; any other
// channel writes nothing.
uint32_t ShadowChannelWriteMask(int32_t channel);

// Turns the stencil test of the state on: compare function, reference, read and write masks, and
// the operation where test and depth pass (failures keep the stencil).
void SetStencilTest(QXRenderStateBlock& state, uint32_t compare, uint32_t reference, uint32_t readMask,
                    uint32_t writeMask, uint32_t passOp);

// The stencil draws of one light into the pass, copies of the template (its program, geometry and
// states) with their colour writes off: one draw for the one-bit groups of `groupBits` (bit i: group
// slot i of the context), if any, then one per id group. Each sets the top bit where its groups are;
// the light's first stencil draw also clears the top bit where it fails, so the bit is the light's
// alone. The mask draw takes the template's order, the id draws the orders after it; the next free
// order is returned. The draws' event names are "<light> Stencil Mask" and "<light> Stencil ID <id>".
int32_t AddStencilMaskDraws(const SceneLightFrameData& context, RenderPass& pass, const DrawCall& draw, int32_t order,
                            uint32_t groupBits, const char* pLightName = nullptr);
