#pragma once

// The render device a test program's devices are made as: "recording" (the default) or "vulkan",
// which also turns the validation layer on (its messages are read with
// vkdev::TakeValidationMessages). The same choice as the executable's --device.

#include "vulkan/DeviceFactory.h"
#include "vulkan/VulkanDevice.h"

#include <string>
#include <string_view>

inline bool UseTestRenderDevice(std::string_view name)
{
    vkdev::Settings settings;
    settings.validation = name == "vulkan";
    vkdev::Configure(settings);
    std::string error;
    return vkdev::ChooseRenderDevice(name, error);
}
