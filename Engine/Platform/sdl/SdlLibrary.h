#pragma once

// SDL2 loaded at run time, only when something asks for it (a real window, a real audio device, a
// game pad): a headless run never maps SDL and the many libraries it pulls in (X11, Wayland, sound
// servers), so its start-up has none of their relocations. The library is Debian's libsdl2-2.0-0
// (its soname below); once loaded it stays for the life of the process. SDL's types and constants
// come from its header; its functions only through this table.

#include <SDL.h>
#include <SDL_vulkan.h>

#include <string>

#define VH_SDL_FUNCTIONS(X)         \
    X(InitSubSystem)                \
    X(QuitSubSystem)                \
    X(WasInit)                      \
    X(GetError)                     \
    X(SetError)                     \
    X(SetHint)                      \
    X(ResetHint)                    \
    X(GetTicks)                     \
    X(OpenAudioDevice)              \
    X(PauseAudioDevice)             \
    X(CloseAudioDevice)             \
    X(GetNumVideoDrivers)           \
    X(GetVideoDriver)               \
    X(CreateWindow)                 \
    X(DestroyWindow)                \
    X(GetWindowID)                  \
    X(GetWindowFlags)               \
    X(GetWindowSize)                \
    X(SetWindowSize)                \
    X(GetWindowPosition)            \
    X(SetWindowPosition)            \
    X(SetWindowTitle)               \
    X(SetWindowBordered)            \
    X(GetWindowBordersSize)         \
    X(GetWindowDisplayIndex)        \
    X(GetDisplayBounds)             \
    X(SetWindowGrab)                \
    X(SetWindowMouseRect)           \
    X(WarpMouseInWindow)            \
    X(CaptureMouse)                 \
    X(ShowCursor)                   \
    X(GetGlobalMouseState)          \
    X(GetMouseState)                \
    X(GetKeyboardState)             \
    X(GetKeyFromScancode)           \
    X(PollEvent)                    \
    X(PumpEvents)                   \
    X(PushEvent)                    \
    X(NumJoysticks)                 \
    X(IsGameController)             \
    X(GameControllerNameForIndex)   \
    X(GameControllerOpen)           \
    X(GameControllerClose)          \
    X(GameControllerUpdate)         \
    X(GameControllerGetAttached)    \
    X(GameControllerGetAxis)        \
    X(GameControllerGetButton)      \
    X(JoystickNameForIndex)         \
    X(JoystickOpen)                 \
    X(JoystickClose)                \
    X(JoystickInstanceID)           \
    X(JoystickGetDeviceInstanceID)  \
    X(JoystickAttachVirtualEx)      \
    X(JoystickDetachVirtual)        \
    X(JoystickSetVirtualAxis)       \
    X(JoystickSetVirtualButton)     \
    X(Vulkan_GetInstanceExtensions) \
    X(Vulkan_CreateSurface)

// The SDL functions the engine calls, each named without its SDL_ prefix.
struct SdlLibrary
{
#define VH_SDL_FUNCTION_POINTER(name) decltype(&SDL_##name) name = nullptr;
    VH_SDL_FUNCTIONS(VH_SDL_FUNCTION_POINTER)
#undef VH_SDL_FUNCTION_POINTER
};

// The soname of Debian's SDL2 runtime.
inline constexpr const char* kSdlLibraryName = "libSDL2-2.0.so.0";

// Loads SDL on the first ask (later asks answer at once); null when it cannot be loaded or lacks a
// function (GetSdlLoadFailure says why).
const SdlLibrary* LoadSdl();
// SDL's table when something has loaded it already; null otherwise (nothing is loaded here).
const SdlLibrary* LoadedSdl();
// Why the load failed: the library and the loader's reason ("" while it has not failed).
const char* GetSdlLoadFailure();

// Loads the named library into `out`; false with the reason in `failure` when it cannot be loaded
// or lacks one of the functions (the library is then not kept).
bool LoadSdlLibraryFrom(const char* soname, SdlLibrary& out, std::string& failure);
