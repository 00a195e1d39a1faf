#pragma once

// The Vulkan render device: a second implementation of the Direct3D 11 interfaces of d3d11/, made
// behind the same recorder as the recording device (which checks every description before this
// device sees it). Installed with `d3d11choice::SetImplementation(&vkdev::GetImplementation())`.

#include "d3d11/DeviceChoice.h"

#include <string>
#include <vector>

namespace vkdev
{
struct Settings
{
    // The Khronos validation layer on the instance; its warnings and errors are kept as messages
    // (and written to stderr).
    bool validation = false;
    // Flush and Present wait for the GPU, and a query poll that may not flush completes exactly the
    // queries ended before the last flush point: the recording device's rule, so that both devices
    // answer a run alike (--device-lockstep).
    bool lockstep = false;
    // Swap chains show their back buffer in the window system's window through a Vulkan surface of
    // it (--window); headless otherwise.
    bool window = false;
};

// The settings the next devices are made with.
Settings CurrentSettings();

// For the devices made after it.
void Configure(const Settings& settings);

const d3d11choice::Implementation& GetImplementation();

// The validation layer's messages since the last call.
std::vector<std::string> TakeValidationMessages();

// Where a DYNAMIC buffer's current contents start in its memory: what a bind passes as its dynamic
// offset. Every WRITE_DISCARD map moves it on. False for anything but a buffer of this device.
bool CurrentDynamicOffset(ID3D11Buffer* buffer, uint64_t& offset);
} // namespace vkdev
