#include "render/GFXPrimitiveCounts.h"

namespace
{
// Per kind: indices per primitive and the indices a strip or fan adds once (n = per x p + extra).
struct PrimitiveCountRule
{
    uint32_t mPerPrimitive;
    uint32_t mExtra;
};

constexpr PrimitiveCountRule kPrimitiveCountRules[] = {
    {0, 0}, // none
    {1, 0}, // point list
    {2, 0}, // line list
    {1, 1}, // line strip
    {3, 0}, // triangle list
    {1, 2}, // triangle strip
    {1, 2}, // triangle fan
    {4, 0}, // quad list
    {6, 0}, // triangle list with adjacency
};
constexpr uint32_t kPrimitiveKindCount = sizeof(kPrimitiveCountRules) / sizeof(kPrimitiveCountRules[0]);
} // namespace

uint32_t GetPrimitiveCount(uint32_t kind, uint32_t indexCount)
{
    if (kind >= kPrimitiveKindCount || kPrimitiveCountRules[kind].mPerPrimitive == 0)
        return 0;
    const PrimitiveCountRule& rule = kPrimitiveCountRules[kind];
    return (indexCount - rule.mExtra) / rule.mPerPrimitive;
}

uint32_t GetIndexCount(uint32_t kind, uint32_t primitiveCount)
{
    if (kind >= kPrimitiveKindCount)
        return 0;
    const PrimitiveCountRule& rule = kPrimitiveCountRules[kind];
    return rule.mPerPrimitive * primitiveCount + (rule.mPerPrimitive == 0 ? 0 : rule.mExtra);
}
