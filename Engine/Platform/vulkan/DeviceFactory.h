#pragma once

// The render device a run asks for by name: "recording" (the default: memory only, every call
// logged) or "vulkan" (real pixels, behind the same recorder). Used by the executable's --device and
// by test support alike.

#include <string>
#include <string_view>

namespace vkdev
{
// Installs the named device for the devices made from now on; false with a reason for another name.
bool ChooseRenderDevice(std::string_view name, std::string& error);
} // namespace vkdev
