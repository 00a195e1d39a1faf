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
// Lockstep for the Vulkan devices made from now on (--device-lockstep): Flush and Present wait for
// the GPU, and a query poll that may not flush completes exactly the queries ended before the last
// flush, as on the recording device, whose work always completes at a flush.
void SetRenderDeviceLockstep(bool lockstep);
// Whether the Vulkan devices made from now on show their swap chains in the window of the window
// system in use (--window): the instance then asks for the surface extensions the window names,
// the device for swap chains; without one (the default) they run headless.
void SetRenderDeviceWindow(bool window);
// The recording devices made from now on answer adapter questions as the Vulkan device's adapter
// (--device-adapter vulkan): a parity run of both devices then makes the same calls. False with the
// reason when there is no Vulkan device to ask.
bool AnswerAsVulkanAdapter(std::string& error);
} // namespace vkdev
