#pragma once

// The platform object's lifetime and the engine's way to it. The engine's initialisation creates
// the one platform object, and its shutdown destroys it; in between every layer reaches it through
// VHPlatform::Get() (core), and the application layer through Platform::Get(), which also offers
// the operations on resource locations and property sets. Main thread only.

class Platform_PC;

namespace Platform
{

// Creates the PC platform and installs it, unless one exists.
void Create();
// The platform object; null before Create and after Destroy.
Platform_PC* Get();
// Deletes the platform object, uninstalls it and clears the platform data's texts.
void Destroy();
// Lets go of the resources the platform and its data hold (before the resource system goes down).
void ReleaseResources();
// Loads "platform.prop" when the resource system has it and takes its values; then hands the set's
// handle to the platform's OnPlatformDataLoaded. Missing file or platform: the defaults stay.
void LoadPlatformData();

// The engine's restart, which the platform requests (ResetSystemHardware) and asks about (at
// destruction, store clients survive a restart). Until the engine shell fills these, a request
// does nothing and no restart is pending.
using RequestResetFunction = void (*)();
using IsResetRequestedFunction = bool (*)();
void SetEngineResetHooks(RequestResetFunction requestReset, IsResetRequestedFunction isResetRequested);
void RequestEngineReset();
bool IsEngineResetRequested();

} // namespace Platform
