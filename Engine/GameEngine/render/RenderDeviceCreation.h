#pragma once

// The one Direct3D 11 device of the process: created once by the device settings, before the swap
// chain and the render thread, classified (vendor id, GPU id, texture memory budget), and released
// at the render teardown. A device that cannot be created is fatal: the failure hook, which the
// shell fills, tells the user and ends the process.

#include <cstdint>

// Told the result code of a failed device creation; does not return when filled by the shell.
using RenderDeviceFailureHook = void (*)(int32_t result);
void SetRenderDeviceFailureHook(RenderDeviceFailureHook hook);

// Creates and classifies the device when none exists. True when a device exists or its 11.1
// interface was refused (the next call tries again); false only when creation failed and the
// failure hook returned or is empty.
bool CreateRenderDevice();

// Destroys the graphics platform context (render/GFXPlatform.h), then releases the device and its
// context and forgets the adapter's figures (vendor id, GPU id, texture memory budget).
void ReleaseRenderDevice();
