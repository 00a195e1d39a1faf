#pragma once

// The uniform-buffer types an assignment's buffer takes: the per-object light list (mode 2), and the
// forward block with its vertex block (mode 3).

#include <cstdint>
#include <string_view>

#include "render/effects/UniformBufferLayouts.h"

namespace LightEnvAssignmentTypes
{
inline constexpr int32_t kObjectLightList = 17;
inline constexpr int32_t kForwardData = 18;
inline constexpr int32_t kForwardVertexData = 19;
static_assert(std::string_view(kUniformBufferRows[kObjectLightList].name) == "BufferLightEnvData_Medium2");
static_assert(std::string_view(kUniformBufferRows[kForwardData].name) == "BufferLightEnvForwardData");
static_assert(std::string_view(kUniformBufferRows[kForwardVertexData].name) == "BufferLightEnvForwardVertexData");
} // namespace LightEnvAssignmentTypes
