#include "text/Text2Placement.h"

#include "text/Text2Geometry.h"

#include <algorithm>

namespace
{
constexpr int32_t kText2StateBlendMode = 1;
constexpr uint32_t kText2ColorWriteMask = 7;

// Raised to the lower bound first, then lowered to the upper one: std::clamp would leave the order
// undefined when the bounds cross.
float RaiseThenLower(float value, float lower, float upper)
{
    return std::min(std::max(value, lower), upper);
}
} // namespace

void ConfineText2ScreenPoint(uint32_t flags, const Vector2& extentsMin, const Vector2& extentsMax, const Vector3& scale,
                             float aspect, float& sx, float& sy)
{
    const float w = (extentsMax.x - extentsMin.x) * scale.x * kText2ConfineUnit;
    float low = kText2ConfineMargin + w;
    float high = 1.0f - kText2ConfineMargin;
    if ((flags & Text2GeometryFlags::kLeft) != 0)
    {
        low = kText2ConfineMargin;
        high = 1.0f - kText2ConfineMargin - w;
    }
    else if ((flags & Text2GeometryFlags::kCentre) != 0)
    {
        low = kText2ConfineMargin + w / 2.0f;
        high = 1.0f - kText2ConfineMargin - w / 2.0f;
    }
    sx = RaiseThenLower(sx, low, high);
    // The text is taken as centred vertically on its point.
    const float h = (extentsMax.y - extentsMin.y) * scale.y * kText2ConfineUnit * 0.5f * aspect;
    const float m = kText2ConfineMargin * aspect;
    sy = RaiseThenLower(sy, h + m, 1.0f - m - h);
}

float GetText2VirtualScreenWidth(float aspect, const Vector2& referenceSize)
{
    return aspect / (referenceSize.x / referenceSize.y) * referenceSize.x;
}

bool IsText2OutsideScreen(const Vector2& extentsMin, const Vector2& extentsMax, const Vector3& scale, float x, float y,
                          float screenWidth, float screenHeight)
{
    return scale.x * extentsMax.x + x < 0.0f || scale.x * extentsMin.x + x >= screenWidth ||
           scale.y * extentsMax.y + y < 0.0f || scale.y * extentsMin.y + y >= screenHeight;
}

QXRenderStateBlock MakeText2RenderState(bool doubleSided, bool worldDepthTest)
{
    QXRenderStateBlock state;
    QXRenderStateBlock::SetBlendMode(state, kText2StateBlendMode, false);
    QXRenderStateBlock::SetField(state, eRSField_DepthFunc, eRSCompare_LessEqual);
    QXRenderStateBlock::SetField(state, eRSField_CullMode, doubleSided ? 0u : 1u);
    QXRenderStateBlock::SetField(state, eRSField_DepthWrite, 0);
    QXRenderStateBlock::SetField(state, eRSField_ColorWriteMask, kText2ColorWriteMask);
    const uint32_t depth = worldDepthTest ? 1u : 0u;
    QXRenderStateBlock::SetField(state, eRSField_DepthTest, depth);
    QXRenderStateBlock::SetField(state, eRSField_ConstantDepthBias, depth);
    return state;
}
