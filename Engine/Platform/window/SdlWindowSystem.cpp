#include "window/SdlWindowSystem.h"

#include "sdl/SdlLibrary.h"

#include <cstdlib>
#include <cstring>
#include <strings.h>

#include <algorithm>
#include <string>
#include <utility>

namespace
{

constexpr uint32_t kSdlWindowSubsystems = SDL_INIT_VIDEO | SDL_INIT_EVENTS;

struct ScancodeRange
{
    int32_t firstScancode;
    int32_t lastScancode;
    uint32_t firstVirtualKey;
};

// Runs of scancodes whose virtual keys follow each other.
constexpr ScancodeRange kSdlScancodeRanges[] = {
    {SDL_SCANCODE_A, SDL_SCANCODE_Z, 'A'},      {SDL_SCANCODE_1, SDL_SCANCODE_9, '1'},
    {SDL_SCANCODE_0, SDL_SCANCODE_0, '0'},      {SDL_SCANCODE_F1, SDL_SCANCODE_F12, 112},
    {SDL_SCANCODE_KP_1, SDL_SCANCODE_KP_9, 97}, {SDL_SCANCODE_KP_0, SDL_SCANCODE_KP_0, 96},
};

struct ScancodeKey
{
    int32_t scancode;
    uint32_t virtualKey;
};

constexpr ScancodeKey kSdlScancodeKeys[] = {
    {SDL_SCANCODE_RETURN, 13},        {SDL_SCANCODE_ESCAPE, 27},
    {SDL_SCANCODE_BACKSPACE, 8},      {SDL_SCANCODE_TAB, 9},
    {SDL_SCANCODE_SPACE, 32},         {SDL_SCANCODE_MINUS, 189},
    {SDL_SCANCODE_EQUALS, 187},       {SDL_SCANCODE_LEFTBRACKET, 219},
    {SDL_SCANCODE_RIGHTBRACKET, 221}, {SDL_SCANCODE_BACKSLASH, 220},
    {SDL_SCANCODE_SEMICOLON, 186},    {SDL_SCANCODE_APOSTROPHE, 222},
    {SDL_SCANCODE_GRAVE, 192},        {SDL_SCANCODE_COMMA, 188},
    {SDL_SCANCODE_PERIOD, 190},       {SDL_SCANCODE_SLASH, 191},
    {SDL_SCANCODE_CAPSLOCK, 20},      {SDL_SCANCODE_PRINTSCREEN, 44},
    {SDL_SCANCODE_SCROLLLOCK, 145},   {SDL_SCANCODE_PAUSE, 19},
    {SDL_SCANCODE_INSERT, 45},        {SDL_SCANCODE_HOME, 36},
    {SDL_SCANCODE_PAGEUP, 33},        {SDL_SCANCODE_DELETE, 46},
    {SDL_SCANCODE_END, 35},           {SDL_SCANCODE_PAGEDOWN, 34},
    {SDL_SCANCODE_RIGHT, 39},         {SDL_SCANCODE_LEFT, 37},
    {SDL_SCANCODE_DOWN, 40},          {SDL_SCANCODE_UP, 38},
    {SDL_SCANCODE_NUMLOCKCLEAR, 144}, {SDL_SCANCODE_KP_DIVIDE, 111},
    {SDL_SCANCODE_KP_MULTIPLY, 106},  {SDL_SCANCODE_KP_MINUS, 109},
    {SDL_SCANCODE_KP_PLUS, 107},      {SDL_SCANCODE_KP_ENTER, 13},
    {SDL_SCANCODE_KP_PERIOD, 110},    {SDL_SCANCODE_APPLICATION, 93},
    {SDL_SCANCODE_LCTRL, 162},        {SDL_SCANCODE_LSHIFT, 160},
    {SDL_SCANCODE_LALT, 164},         {SDL_SCANCODE_LGUI, 91},
    {SDL_SCANCODE_RCTRL, 163},        {SDL_SCANCODE_RSHIFT, 161},
    {SDL_SCANCODE_RALT, 165},         {SDL_SCANCODE_RGUI, 92},
};

void PushSdlMessage(std::deque<WindowMessage>& out, uint32_t message, uint64_t wParam, int64_t lParam)
{
    out.push_back(WindowMessage{message, wParam, lParam});
}

void TranslateSdlWindowEvent(const SDL_WindowEvent& window, std::deque<WindowMessage>& out)
{
    switch (window.event)
    {
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        PushSdlMessage(out, WindowMessageId::kActivateApp, 1, 0);
        PushSdlMessage(out, WindowMessageId::kActivate, 1, 0);
        break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        PushSdlMessage(out, WindowMessageId::kActivate, 0, 0);
        PushSdlMessage(out, WindowMessageId::kActivateApp, 0, 0);
        break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        PushSdlMessage(out, WindowMessageId::kSize, 0, PackClientPosition(window.data1, window.data2));
        PushSdlMessage(out, WindowMessageId::kExitSizeMove, 0, 0);
        break;
    case SDL_WINDOWEVENT_MOVED:
        PushSdlMessage(out, WindowMessageId::kMove, 0, PackClientPosition(window.data1, window.data2));
        PushSdlMessage(out, WindowMessageId::kExitSizeMove, 0, 0);
        break;
    case SDL_WINDOWEVENT_LEAVE: PushSdlMessage(out, WindowMessageId::kMouseLeave, 0, 0); break;
    case SDL_WINDOWEVENT_CLOSE: PushSdlMessage(out, WindowMessageId::kClose, 0, 0); break;
    default: break;
    }
}

void TranslateSdlButton(const SDL_MouseButtonEvent& button, std::deque<WindowMessage>& out)
{
    const bool down = button.type == SDL_MOUSEBUTTONDOWN;
    const int64_t position = PackClientPosition(button.x, button.y);
    uint32_t message = 0;
    switch (button.button)
    {
    case SDL_BUTTON_LEFT:
        message = down ? (button.clicks == 2 ? WindowMessageId::kLButtonDblClk : WindowMessageId::kLButtonDown)
                       : WindowMessageId::kLButtonUp;
        break;
    case SDL_BUTTON_RIGHT: message = down ? WindowMessageId::kRButtonDown : WindowMessageId::kRButtonUp; break;
    case SDL_BUTTON_MIDDLE: message = down ? WindowMessageId::kMButtonDown : WindowMessageId::kMButtonUp; break;
    default: return;
    }
    PushSdlMessage(out, message, 0, position);
}

// The first scancode whose virtual key this is, SDL_SCANCODE_UNKNOWN when none has it.
int32_t SdlScancodeOfVirtualKey(uint32_t virtualKey)
{
    for (const ScancodeRange& range : kSdlScancodeRanges)
        if (virtualKey >= range.firstVirtualKey &&
            virtualKey - range.firstVirtualKey <= static_cast<uint32_t>(range.lastScancode - range.firstScancode))
            return range.firstScancode + static_cast<int32_t>(virtualKey - range.firstVirtualKey);
    for (const ScancodeKey& key : kSdlScancodeKeys)
        if (key.virtualKey == virtualKey)
            return key.scancode;
    return SDL_SCANCODE_UNKNOWN;
}

bool MakeSdlButtonEvent(const WindowMessage& message, uint32_t windowId, SDL_Event& out)
{
    struct ButtonMessage
    {
        uint32_t message;
        uint8_t button;
        bool down;
        uint8_t clicks;
    };
    static constexpr ButtonMessage kButtonMessages[] = {
        {WindowMessageId::kLButtonDown, SDL_BUTTON_LEFT, true, 1},
        {WindowMessageId::kLButtonUp, SDL_BUTTON_LEFT, false, 1},
        {WindowMessageId::kLButtonDblClk, SDL_BUTTON_LEFT, true, 2},
        {WindowMessageId::kRButtonDown, SDL_BUTTON_RIGHT, true, 1},
        {WindowMessageId::kRButtonUp, SDL_BUTTON_RIGHT, false, 1},
        {WindowMessageId::kMButtonDown, SDL_BUTTON_MIDDLE, true, 1},
        {WindowMessageId::kMButtonUp, SDL_BUTTON_MIDDLE, false, 1},
    };
    for (const ButtonMessage& button : kButtonMessages)
        if (button.message == message.message)
        {
            out.type = button.down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
            out.button.windowID = windowId;
            out.button.button = button.button;
            out.button.state = button.down ? SDL_PRESSED : SDL_RELEASED;
            out.button.clicks = button.clicks;
            out.button.x = UnpackClientX(message.lParam);
            out.button.y = UnpackClientY(message.lParam);
            return true;
        }
    return false;
}

// SDL's video drivers that show nothing to anyone; SDL falls back to "offscreen" when no display
// can be reached.
bool DrawsNowhere(const char* driver)
{
    static constexpr const char* kDriversWithoutDisplay[] = {"offscreen", "dummy", "evdev"};
    for (const char* name : kDriversWithoutDisplay)
        if (strcasecmp(driver, name) == 0)
            return true;
    return false;
}

// Starts SDL's video on a driver that shows a window: the one SDL_VIDEODRIVER names when it is set,
// otherwise the first of SDL's drivers with a display that starts. False with SDL's reason in its
// error text (for instance "x11,wayland,KMSDRM not available" without a display).
bool InitSdlDisplayVideo(const SdlLibrary& sdl)
{
    if (std::getenv("SDL_VIDEODRIVER") != nullptr)
        return sdl.InitSubSystem(kSdlWindowSubsystems) == 0;
    std::string drivers;
    for (int i = 0; i < sdl.GetNumVideoDrivers(); ++i)
        if (const char* driver = sdl.GetVideoDriver(i); driver != nullptr && !DrawsNowhere(driver))
            drivers += (drivers.empty() ? "" : ",") + std::string(driver);
    if (drivers.empty())
    {
        sdl.SetError("this SDL has no video driver that shows a window");
        return false;
    }
    sdl.SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
    const bool started = sdl.InitSubSystem(kSdlWindowSubsystems) == 0;
    sdl.ResetHint(SDL_HINT_VIDEODRIVER);
    return started;
}

} // namespace

uint32_t VirtualKeyOfSdlScancode(int32_t scancode)
{
    for (const ScancodeRange& range : kSdlScancodeRanges)
        if (scancode >= range.firstScancode && scancode <= range.lastScancode)
            return range.firstVirtualKey + static_cast<uint32_t>(scancode - range.firstScancode);
    for (const ScancodeKey& key : kSdlScancodeKeys)
        if (key.scancode == scancode)
            return key.virtualKey;
    return 0;
}

void SdlWindowSystem::TranslateEvent(const SDL_Event& event, uint32_t windowId, std::deque<WindowMessage>& out)
{
    switch (event.type)
    {
    case SDL_QUIT: PushSdlMessage(out, WindowMessageId::kClose, 0, 0); break;
    case SDL_WINDOWEVENT:
        if (event.window.windowID == windowId)
            TranslateSdlWindowEvent(event.window, out);
        break;
    case SDL_MOUSEMOTION:
        PushSdlMessage(out, WindowMessageId::kMouseMove, 0, PackClientPosition(event.motion.x, event.motion.y));
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: TranslateSdlButton(event.button, out); break;
    case SDL_MOUSEWHEEL:
        if (event.wheel.y != 0)
            PushSdlMessage(out, WindowMessageId::kMouseWheel, PackWheelDelta(event.wheel.y > 0 ? 120 : -120), 0);
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
    {
        const uint32_t virtualKey = VirtualKeyOfSdlScancode(event.key.keysym.scancode);
        if (virtualKey == 0)
            break;
        const bool down = event.type == SDL_KEYDOWN;
        const bool alt = (event.key.keysym.mod & KMOD_ALT) != 0 && virtualKey != 164 && virtualKey != 165;
        const uint32_t message =
            down ? (alt ? WindowMessageId::kSysKeyDown : WindowMessageId::kKeyDown) : WindowMessageId::kKeyUp;
        PushSdlMessage(out, message, virtualKey, down && event.key.repeat != 0 ? kKeyRepeatBit : 0);
        break;
    }
    default: break;
    }
}

bool SdlWindowSystem::MakeEvent(const WindowMessage& message, uint32_t windowId, SDL_Event& out)
{
    std::memset(&out, 0, sizeof(out));
    switch (message.message)
    {
    case WindowMessageId::kMouseMove:
        out.type = SDL_MOUSEMOTION;
        out.motion.windowID = windowId;
        out.motion.x = UnpackClientX(message.lParam);
        out.motion.y = UnpackClientY(message.lParam);
        return true;
    case WindowMessageId::kMouseWheel:
        out.type = SDL_MOUSEWHEEL;
        out.wheel.windowID = windowId;
        out.wheel.y = static_cast<int16_t>((message.wParam >> 16) & 0xFFFF) < 0 ? -1 : 1;
        return true;
    case WindowMessageId::kKeyDown:
    case WindowMessageId::kSysKeyDown:
    case WindowMessageId::kKeyUp:
    {
        const int32_t scancode = SdlScancodeOfVirtualKey(static_cast<uint32_t>(message.wParam));
        if (scancode == SDL_SCANCODE_UNKNOWN)
            return false;
        const bool down = message.message != WindowMessageId::kKeyUp;
        out.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        out.key.windowID = windowId;
        out.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        out.key.repeat = down && (message.lParam & kKeyRepeatBit) != 0 ? 1 : 0;
        out.key.keysym.scancode = static_cast<SDL_Scancode>(scancode);
        // The key matters only to an event pushed into SDL's queue, which needs an open window (and
        // so a loaded SDL); a message merely checked for an event needs none.
        const SdlLibrary* sdl = LoadedSdl();
        out.key.keysym.sym = sdl != nullptr ? sdl->GetKeyFromScancode(out.key.keysym.scancode) : SDLK_UNKNOWN;
        out.key.keysym.mod = message.message == WindowMessageId::kSysKeyDown ? KMOD_LALT : KMOD_NONE;
        return true;
    }
    case WindowMessageId::kClose:
    case WindowMessageId::kMouseLeave:
        out.type = SDL_WINDOWEVENT;
        out.window.windowID = windowId;
        out.window.event = message.message == WindowMessageId::kClose ? SDL_WINDOWEVENT_CLOSE : SDL_WINDOWEVENT_LEAVE;
        return true;
    default: return MakeSdlButtonEvent(message, windowId, out);
    }
}

bool SdlWindowSystem::HasEventFor(const WindowMessage& message)
{
    SDL_Event event;
    return MakeEvent(message, 0, event);
}

SdlWindowSystem::~SdlWindowSystem()
{
    Close();
}

bool SdlWindowSystem::Open(const char* title, int32_t clientWidth, int32_t clientHeight)
{
    if (mpWindow != nullptr)
        return true;
    mOpenFailure.clear();
    const SdlLibrary* sdl = LoadSdl();
    if (sdl == nullptr)
    {
        mOpenFailure = GetSdlLoadFailure();
        return false;
    }
    if (!InitSdlDisplayVideo(*sdl))
    {
        mOpenFailure = sdl->GetError();
        return false;
    }
    mpWindow = sdl->CreateWindow(title != nullptr ? title : "", 30, 30, std::max(clientWidth, 1),
                                 std::max(clientHeight, 1), SDL_WINDOW_SHOWN | (mbVulkan ? SDL_WINDOW_VULKAN : 0));
    if (mpWindow == nullptr)
    {
        mOpenFailure = sdl->GetError();
        sdl->QuitSubSystem(kSdlWindowSubsystems);
        return false;
    }
    return true;
}

void SdlWindowSystem::Close()
{
    if (mpWindow == nullptr)
        return;
    if (std::function<void()> release = std::exchange(mBeforeVulkanClose, nullptr))
        release();
    LoadedSdl()->SetWindowGrab(mpWindow, SDL_FALSE);
    LoadedSdl()->CaptureMouse(SDL_FALSE);
    LoadedSdl()->DestroyWindow(mpWindow);
    mpWindow = nullptr;
    mPending.clear();
    LoadedSdl()->QuitSubSystem(kSdlWindowSubsystems);
}

bool SdlWindowSystem::GetVulkanInstanceExtensions(std::vector<std::string>& names, std::string& failure) const
{
    if (mpWindow == nullptr || !mbVulkan)
    {
        failure = mpWindow == nullptr ? "the window is not open" : "the window was not opened for Vulkan";
        return false;
    }
    const SdlLibrary* sdl = LoadedSdl();
    unsigned int count = 0;
    std::vector<const char*> found;
    if (sdl->Vulkan_GetInstanceExtensions(mpWindow, &count, nullptr) == SDL_TRUE)
    {
        found.resize(count);
        if (sdl->Vulkan_GetInstanceExtensions(mpWindow, &count, found.data()) == SDL_TRUE)
        {
            names.assign(found.begin(), found.begin() + count);
            return true;
        }
    }
    failure = sdl->GetError();
    return false;
}

bool SdlWindowSystem::CreateVulkanSurface(VkInstance_T* instance, VkSurfaceKHR_T*& surface,
                                          std::function<void()> beforeClose, std::string& failure)
{
    if (mpWindow == nullptr || !mbVulkan)
    {
        failure = mpWindow == nullptr ? "the window is not open" : "the window was not opened for Vulkan";
        return false;
    }
    const SdlLibrary* sdl = LoadedSdl();
    VkSurfaceKHR made = nullptr;
    if (sdl->Vulkan_CreateSurface(mpWindow, instance, &made) != SDL_TRUE)
    {
        failure = sdl->GetError();
        return false;
    }
    surface = made;
    mBeforeVulkanClose = std::move(beforeClose);
    return true;
}

bool SdlWindowSystem::PollMessage(WindowMessage& out)
{
    if (mpWindow == nullptr)
        return false;
    SDL_Event event;
    while (mPending.empty() && LoadedSdl()->PollEvent(&event) != 0)
        TranslateEvent(event, LoadedSdl()->GetWindowID(mpWindow), mPending);
    if (mPending.empty())
        return false;
    out = mPending.front();
    mPending.pop_front();
    return true;
}

void SdlWindowSystem::BeginFrame(int64_t frame)
{
    if (mpWindow == nullptr)
        return;
    const uint32_t windowId = LoadedSdl()->GetWindowID(mpWindow);
    for (; mScriptNext < mScript.size() && mScript[mScriptNext].frame <= frame; ++mScriptNext)
    {
        const WindowMessage& message = mScript[mScriptNext].message;
        if (message.message == WindowMessageId::kMouseMove)
        {
            // The system pointer itself moves; its motion comes back through the queue, taken in
            // before the next record so that the order holds.
            LoadedSdl()->WarpMouseInWindow(mpWindow, UnpackClientX(message.lParam), UnpackClientY(message.lParam));
            LoadedSdl()->PumpEvents();
            continue;
        }
        SDL_Event event;
        if (MakeEvent(message, windowId, event))
        {
            event.common.timestamp = LoadedSdl()->GetTicks();
            LoadedSdl()->PushEvent(&event);
        }
    }
}

void SdlWindowSystem::SetInputScript(std::vector<InputScriptRecord> records)
{
    mScript = std::move(records);
    mScriptNext = 0;
}

bool SdlWindowSystem::IsActive() const
{
    return mpWindow != nullptr && (LoadedSdl()->GetWindowFlags(mpWindow) & SDL_WINDOW_INPUT_FOCUS) != 0;
}

void SdlWindowSystem::GetClientSize(int32_t& width, int32_t& height) const
{
    width = 0;
    height = 0;
    if (mpWindow != nullptr)
        LoadedSdl()->GetWindowSize(mpWindow, &width, &height);
}

void SdlWindowSystem::SetClientSize(int32_t width, int32_t height)
{
    if (mpWindow != nullptr)
        LoadedSdl()->SetWindowSize(mpWindow, std::max(width, 1), std::max(height, 1));
}

void SdlWindowSystem::GetPosition(int32_t& x, int32_t& y) const
{
    x = 0;
    y = 0;
    if (mpWindow != nullptr)
        LoadedSdl()->GetWindowPosition(mpWindow, &x, &y);
}

void SdlWindowSystem::SetPosition(int32_t x, int32_t y)
{
    if (mpWindow != nullptr)
        LoadedSdl()->SetWindowPosition(mpWindow, x, y);
}

void SdlWindowSystem::SetTitle(const char* title)
{
    if (mpWindow != nullptr)
        LoadedSdl()->SetWindowTitle(mpWindow, title != nullptr ? title : "");
}

void SdlWindowSystem::SetBordered(bool bordered)
{
    if (mpWindow != nullptr)
        LoadedSdl()->SetWindowBordered(mpWindow, bordered ? SDL_TRUE : SDL_FALSE);
}

bool SdlWindowSystem::IsBordered() const
{
    return mpWindow != nullptr && (LoadedSdl()->GetWindowFlags(mpWindow) & SDL_WINDOW_BORDERLESS) == 0;
}

// The frame's edges (top, left, bottom, right as SDL orders them); none when the system does not
// tell (a borderless window, a driver without decorations).
static WindowRect SdlFrameEdges(SDL_Window* window)
{
    int32_t top = 0;
    int32_t left = 0;
    int32_t bottom = 0;
    int32_t right = 0;
    if (LoadedSdl()->GetWindowBordersSize(window, &top, &left, &bottom, &right) != 0)
        top = left = bottom = right = 0;
    return WindowRect{left, top, right, bottom};
}

void SdlWindowSystem::GetFrameRect(WindowRect& rect) const
{
    rect = WindowRect{};
    if (mpWindow == nullptr)
        return;
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
    LoadedSdl()->GetWindowPosition(mpWindow, &x, &y);
    LoadedSdl()->GetWindowSize(mpWindow, &width, &height);
    const WindowRect edges = SdlFrameEdges(mpWindow);
    rect.left = x - edges.left;
    rect.top = y - edges.top;
    rect.right = x + width + edges.right;
    rect.bottom = y + height + edges.bottom;
}

void SdlWindowSystem::SetFramePosition(int32_t x, int32_t y)
{
    if (mpWindow == nullptr)
        return;
    const WindowRect edges = SdlFrameEdges(mpWindow);
    LoadedSdl()->SetWindowPosition(mpWindow, x + edges.left, y + edges.top);
}

void SdlWindowSystem::SetFrameSize(int32_t width, int32_t height)
{
    if (mpWindow == nullptr)
        return;
    const WindowRect edges = SdlFrameEdges(mpWindow);
    LoadedSdl()->SetWindowSize(mpWindow, std::max(width - edges.left - edges.right, 1),
                               std::max(height - edges.top - edges.bottom, 1));
}

void SdlWindowSystem::GetDisplayBounds(WindowRect& rect) const
{
    rect = WindowRect{};
    if (mpWindow == nullptr)
        return;
    const int32_t display = LoadedSdl()->GetWindowDisplayIndex(mpWindow);
    SDL_Rect bounds{};
    if (display < 0 || LoadedSdl()->GetDisplayBounds(display, &bounds) != 0)
        return;
    rect = WindowRect{bounds.x, bounds.y, bounds.x + bounds.w, bounds.y + bounds.h};
}

void SdlWindowSystem::GetCursorPosition(int32_t& x, int32_t& y) const
{
    // Without SDL (no window was ever asked for) the system pointer is not known here.
    x = 0;
    y = 0;
    const SdlLibrary* sdl = LoadedSdl();
    if (sdl == nullptr)
        return;
    int globalX = 0;
    int globalY = 0;
    sdl->GetGlobalMouseState(&globalX, &globalY);
    int32_t windowX = 0;
    int32_t windowY = 0;
    GetPosition(windowX, windowY);
    x = globalX - windowX;
    y = globalY - windowY;
}

void SdlWindowSystem::SetCursorPosition(int32_t x, int32_t y)
{
    if (mpWindow != nullptr)
        LoadedSdl()->WarpMouseInWindow(mpWindow, x, y);
}

void SdlWindowSystem::ClipCursor(const WindowRect* pRect)
{
    if (mpWindow == nullptr)
        return;
    if (pRect == nullptr)
    {
        LoadedSdl()->SetWindowMouseRect(mpWindow, nullptr);
        return;
    }
    // SDL confines within the window: the rectangle comes in screen pixels.
    int32_t windowX = 0;
    int32_t windowY = 0;
    GetPosition(windowX, windowY);
    const SDL_Rect rect{pRect->left - windowX, pRect->top - windowY, pRect->right - pRect->left,
                        pRect->bottom - pRect->top};
    LoadedSdl()->SetWindowMouseRect(mpWindow, &rect);
}

void SdlWindowSystem::SetCapture(bool capture)
{
    mbCapture = capture;
    if (const SdlLibrary* sdl = LoadedSdl(); sdl != nullptr)
        sdl->CaptureMouse(capture ? SDL_TRUE : SDL_FALSE);
}

int32_t SdlWindowSystem::ShowCursor(bool show)
{
    mShowCount += show ? 1 : -1;
    if (const SdlLibrary* sdl = LoadedSdl(); sdl != nullptr)
        sdl->ShowCursor(mShowCount >= 0 ? SDL_ENABLE : SDL_DISABLE);
    return mShowCount;
}

bool SdlWindowSystem::IsVirtualKeyDown(uint32_t virtualKey) const
{
    const SdlLibrary* sdl = LoadedSdl();
    if (sdl == nullptr)
        return false;
    int count = 0;
    const Uint8* keys = sdl->GetKeyboardState(&count);
    if (keys == nullptr || virtualKey == 0)
        return false;
    for (int scancode = 0; scancode < count; ++scancode)
        if (keys[scancode] != 0 && VirtualKeyOfSdlScancode(scancode) == virtualKey)
            return true;
    const Uint32 buttons = sdl->GetMouseState(nullptr, nullptr);
    return (virtualKey == 1 && (buttons & SDL_BUTTON_LMASK) != 0) ||
           (virtualKey == 2 && (buttons & SDL_BUTTON_RMASK) != 0) ||
           (virtualKey == 4 && (buttons & SDL_BUTTON_MMASK) != 0);
}
