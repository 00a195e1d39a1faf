// libFuzzer target of window messages: the bytes are read first as an input script (every record
// it keeps goes through the game window's message map), then as raw records of six bytes
// {message pick, wParam, lParam} through the message map and the play mode into the input queue,
// with the multiple-cursor switch and raw packets of unknown devices mixed in. Every queued event
// must have a finite position, key repeats must queue nothing, and nothing may crash.

#include "FuzzSupport.h"
#include "app/headless/GameWindow_WTL.h"
#include "app/input/Cursors.h"
#include "app/input/InputMapper.h"
#include "app/input/PlatformInputMapper.h"
#include "app/input/RawMice.h"
#include "app/shell/ShellRenderFrames.h"
#include "d3d11/Dxgi.h"
#include "movement/MovementStartUp.h"
#include "render/RenderThread.h"
#include "render/config/RenderDevice.h"
#include "window/InputScript.h"
#include "window/WindowMessage.h"

#include <cmath>
#include <string_view>

namespace
{

constexpr uint32_t kFuzzedWindowMessages[] = {
    WindowMessageId::kActivate,      WindowMessageId::kKeyDown,     WindowMessageId::kKeyUp,
    WindowMessageId::kMouseMove,     WindowMessageId::kLButtonDown, WindowMessageId::kLButtonUp,
    WindowMessageId::kLButtonDblClk, WindowMessageId::kRButtonDown, WindowMessageId::kRButtonUp,
    WindowMessageId::kMButtonDown,   WindowMessageId::kMButtonUp,   WindowMessageId::kMouseWheel,
    WindowMessageId::kMouseLeave,    WindowMessageId::kSize,        WindowMessageId::kMove,
    WindowMessageId::kSetCursor,     WindowMessageId::kSysKeyDown,  WindowMessageId::kInput,
};

void CheckQueuedEvents()
{
    for (int32_t i = 0; i < InputMapper::GetQueuedEventCount(); ++i)
    {
        const InputRawEvent* event = InputMapper::GetQueuedEvent(i);
        if (!std::isfinite(event->mX) || !std::isfinite(event->mY))
            std::abort();
    }
    InputMapper::ProcessEvents();
}

void SendWindowMessage(const WindowMessage& message)
{
    const int32_t before = InputMapper::GetQueuedEventCount();
    int64_t result = 0;
    GameWindow_WTL::Get()->ProcessWindowMessage(message, result);
    // A key already down queues nothing.
    if (message.message == WindowMessageId::kKeyDown && (message.lParam & kKeyRepeatBit) != 0 &&
        InputMapper::GetQueuedEventCount() != before)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartFuzzEngine(&StartUpToMovement);
    PlatformInputMapper::BuildPCMappings();
    InitCursors();
    GameWindow_WTL* window = GameWindow_WTL::Create(nullptr);
    RequireFuzzSetUp(window != nullptr, "the game window");
    window->Show(true);
    RequireFuzzSetUp(ApplyShellDeviceSettings(window), "the back buffer");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const InputScriptParse parse = ParseInputScript(std::string_view(reinterpret_cast<const char*>(data), size));
    for (const InputScriptRecord& record : parse.records)
        if (record.message.message != WindowMessageId::kInput && record.message.message != WindowMessageId::kDestroy)
            SendWindowMessage(record.message);
    CheckQueuedEvents();

    FuzzProgram program{data, size};
    RawMousePacket packet;
    while (program.More())
    {
        const uint8_t pick = program.Byte();
        if (pick == 0xFF)
        {
            Cursor::EnableMultiple(!Cursor::IsMultipleEnabled());
            continue;
        }
        WindowMessage message;
        message.message = kFuzzedWindowMessages[pick % std::size(kFuzzedWindowMessages)];
        message.wParam = static_cast<uint64_t>(program.Word()) << (pick & 0x20 ? 16 : 0);
        message.lParam = static_cast<int32_t>(program.Word());
        if (message.message == WindowMessageId::kInput)
        {
            packet.device = program.Byte();
            packet.type = program.Byte() & 1;
            packet.buttonFlags = static_cast<uint16_t>(program.Word());
            packet.buttonData = static_cast<uint16_t>(program.Word());
            packet.lastX = static_cast<int16_t>(program.Word());
            packet.lastY = static_cast<int16_t>(program.Word());
            message.lParam = static_cast<int64_t>(reinterpret_cast<uintptr_t>(&packet));
        }
        SendWindowMessage(message);
        if (GetRawMouseCount() > kMaxRawMice || GetCursorCount() > kMaxRawMice + 1)
            std::abort();
    }
    EmitRawMouseMoves();
    CheckQueuedEvents();
    Cursor::EnableMultiple(false);
    return 0;
}
