#include "window/WindowSystem.h"

#include "window/HeadlessWindowSystem.h"

namespace
{

WindowSystem* gpInstalledWindowSystem = nullptr;

} // namespace

bool WindowSystem::GetVulkanInstanceExtensions(std::vector<std::string>&, std::string& failure) const
{
    failure = "this window system has no Vulkan surface";
    return false;
}

bool WindowSystem::CreateVulkanSurface(VkInstance_T*, VkSurfaceKHR_T*&, std::function<void()>, std::string& failure)
{
    failure = "this window system has no Vulkan surface";
    return false;
}

WindowSystem& GetWindowSystem()
{
    return gpInstalledWindowSystem != nullptr ? *gpInstalledWindowSystem : GetHeadlessWindowSystem();
}

void SetWindowSystem(WindowSystem* pSystem)
{
    gpInstalledWindowSystem = pSystem;
}
