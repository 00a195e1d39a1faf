#include "vulkan/DeviceFactory.h"

#include "vulkan/VulkanDevice.h"

namespace vkdev
{
bool ChooseRenderDevice(std::string_view name, std::string& error)
{
    if (name == "recording")
        d3d11choice::SetImplementation(nullptr);
    else if (name == "vulkan")
        d3d11choice::SetImplementation(&GetImplementation());
    else
    {
        error = "--device is recording or vulkan, not " + std::string(name);
        return false;
    }
    return true;
}

bool AnswerAsVulkanAdapter(std::string& error)
{
    return d3d11choice::AnswerAsAdapterOf(GetImplementation(), error);
}

void SetRenderDeviceLockstep(bool lockstep)
{
    Settings settings = CurrentSettings();
    settings.lockstep = lockstep;
    Configure(settings);
}

void SetRenderDeviceWindow(bool window)
{
    Settings settings = CurrentSettings();
    settings.window = window;
    Configure(settings);
}
} // namespace vkdev
