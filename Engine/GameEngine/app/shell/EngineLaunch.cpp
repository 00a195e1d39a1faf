#include "app/shell/EngineLaunch.h"

#include "window/HeadlessWindowSystem.h"
#include "window/InputScript.h"
#include "window/SdlWindowSystem.h"

#include <fstream>
#include <sstream>

#include "app/platform/PlatformSettings.h"
#include "app/platform/TextEntryDialogs.h"
#include "app/shell/ShellRenderFrames.h"
#include "d3d11/DeviceChoice.h"
#include "fmod/FmodCapture.h"
#include "fmod/FmodOutput.h"
#include "galaxy/GalaxyStandIn.h"
#include "render/RenderThread.h"
#include "steam/SteamStandIn.h"
#include "vulkan/DeviceFactory.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <vector>

namespace
{

const EngineLaunchOptionRow kEngineLaunchOptionRows[] = {
    {"--data", "DIR", "the game folder: entered before anything is read"},
    {"--fixed-step", "SECONDS", "advance the engine clock by this step every frame (0: real time)"},
    {"--frame-limit", "N", "end the run with 2 after N frames"},
    {"--time-limit", "SECONDS", "end the run with 2 after this much engine-clock time"},
    {"--watchdog", "SECONDS", "end the run with 3 when no frame comes for this many real seconds"},
    {"--lock-file", "PATH", "the single-instance lock (default: <executable>.lock in the data folder)"},
    {"--fail-device", nullptr, "make the render device refuse its settings, a fatal start-up error"},
    {"--device", "NAME", "the render device: recording (the default; memory only) or vulkan"},
    {"--device-lockstep", nullptr,
     "the render device's Flush and Present wait for the GPU (both devices answer alike)"},
    {"--device-adapter", "NAME",
     "the adapter the recording device answers as (description, memory, options, format support): recording "
     "(its own, the default) or vulkan"},
    {"--device-log", "FILE",
     "write the render device's calls frame by frame to FILE, objects named by creation index, answers included"},
    {"--frame-dump", "N:FILE", "write the back buffer at the N-th present to FILE as PNG (repeatable)"},
    {"--window", nullptr, "open a real window (SDL2), not the headless one; if none opens the run ends with 1"},
    {"--input-script", "FILE", "window messages by frame (frame, message, wParam, lParam); SDL events with --window"},
    {"--store-stand-ins", "LIST", "let the store stand-ins load: steam, galaxy or steam,galaxy"},
    {"--entry-dialog-answer", "ANSWER", "answer text-entry dialogs: cancel, ok or ok:TEXT,TEXT,TEXT"},
    {"--sound-capture", "FILE", "write what the sound output plays to FILE (WAV, 32-bit float) at shutdown"},
    {"--sound-output", "NAME",
     "where sound plays: device (SDL's audio output, its default or the driver SDL_AUDIODRIVER names; the "
     "default with --window) or clock (heard nowhere, mixed by the engine clock; the default headless)"},
    {"--online", nullptr, "the platform answers that it is connected to the internet (offline by default)"},
    {"--dump-frame-graph", "N", "write the graph of the N-th rendered frame to frame_graph_N.txt (a debug dump)"},
    {"--trace", "CATEGORY",
     "also write the console's detail lines of CATEGORY to stderr (e.g. Texture or Texture,Render)"},
    {"--help", nullptr, "print these options and exit"},
    {"--", nullptr, "end of the options: what follows is the game's command line"},
};

bool ReadSeconds(const char* text, double& value)
{
    if (text == nullptr || *text == '\0')
        return false;
    char* end = nullptr;
    errno = 0;
    value = std::strtod(text, &end);
    return errno == 0 && end != nullptr && *end == '\0' && std::isfinite(value) && value >= 0.0;
}

bool ReadCount(const char* text, int64_t& value)
{
    double number = 0.0;
    if (!ReadSeconds(text, number) || number != std::floor(number) || number > 1e15)
        return false;
    value = static_cast<int64_t>(number);
    return true;
}

// A frame of 1 or more; its dump goes to "frame_graph_<N>.txt" in the data folder.
bool ReadFrameGraphDump(const char* text, EngineLaunchOptions& options)
{
    int64_t frame = 0;
    if (!ReadCount(text, frame) || frame < 1)
        return false;
    options.frameGraphDumpFrame = frame;
    options.frameGraphDumpFile = "frame_graph_" + std::to_string(frame) + ".txt";
    return true;
}

std::vector<std::string> SplitAtCommas(const std::string& text)
{
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;)
    {
        const size_t comma = text.find(',', start);
        parts.push_back(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos)
            return parts;
        start = comma + 1;
    }
}

} // namespace

bool ParseEngineLaunchOptions(int argc, const char* const* argv, EngineLaunchOptions& options, std::string& error)
{
    int i = 1;
    for (; i < argc; ++i)
    {
        const std::string option = argv[i];
        if (option == "--")
        {
            ++i;
            break;
        }
        if (option.rfind("--", 0) != 0)
            break;
        if (option == "--help")
        {
            options.showHelp = true;
            continue;
        }
        if (option == "--fail-device")
        {
            options.failDevice = true;
            continue;
        }
        if (option == "--window")
        {
            options.realWindow = true;
            continue;
        }
        if (option == "--device-lockstep")
        {
            options.deviceLockstep = true;
            continue;
        }
        if (option == "--online")
        {
            options.online = true;
            continue;
        }
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        bool ok = value != nullptr;
        if (option == "--data")
            options.dataFolder = ok ? value : "";
        else if (option == "--lock-file")
            options.lockFile = ok ? value : "";
        else if (option == "--input-script")
            options.inputScript = ok ? value : "";
        else if (option == "--store-stand-ins")
            options.storeStandIns = ok ? value : "";
        else if (option == "--entry-dialog-answer")
            options.entryDialogAnswer = ok ? value : "";
        else if (option == "--sound-capture")
        {
            options.soundCapture = ok ? value : "";
            ok = !options.soundCapture.empty();
        }
        else if (option == "--sound-output")
        {
            options.soundOutput = ok ? value : "";
            ok = options.soundOutput == "device" || options.soundOutput == "clock";
        }
        else if (option == "--trace")
        {
            options.traceCategory = ok ? value : "";
            ok = !options.traceCategory.empty();
        }
        else if (option == "--fixed-step")
            ok = ok && ReadSeconds(value, options.unattended.fixedStepSeconds);
        else if (option == "--time-limit")
            ok = ok && ReadSeconds(value, options.unattended.timeLimitSeconds);
        else if (option == "--watchdog")
            ok = ok && ReadSeconds(value, options.unattended.watchdogSeconds);
        else if (option == "--frame-limit")
            ok = ok && ReadCount(value, options.unattended.frameLimit);
        else if (option == "--dump-frame-graph")
            ok = ok && ReadFrameGraphDump(value, options);
        else if (option == "--device")
        {
            options.device = ok ? value : "";
            ok = options.device == "recording" || options.device == "vulkan";
        }
        else if (option == "--device-adapter")
        {
            options.deviceAdapter = ok ? value : "";
            ok = options.deviceAdapter == "recording" || options.deviceAdapter == "vulkan";
        }
        else if (option == "--device-log")
        {
            options.deviceLog = ok ? value : "";
            ok = !options.deviceLog.empty();
        }
        else if (option == "--frame-dump")
        {
            d3d11choice::FrameDump dump;
            ok = ok && d3d11choice::ParseFrameDump(value, dump);
            if (ok)
                options.frameDumps.push_back(value);
        }
        else
        {
            error = "unknown option " + option;
            options.unknownOption = true;
            return false;
        }
        if (!ok)
        {
            error = "option " + option +
                    (value == nullptr                 ? " needs a value"
                     : option == "--dump-frame-graph" ? " needs a value: N:FILE, N a frame of 1 or more"
                     : option == "--frame-dump"       ? " needs a value: N:FILE, N a present of 1 or more"
                     : option == "--device"           ? " needs a value: recording or vulkan"
                     : option == "--device-adapter"   ? " needs a value: recording or vulkan"
                     : option == "--sound-output"     ? " needs a value: device or clock"
                                                  : " needs a value: a number of 0 or more (a whole one for a count)");
            return false;
        }
        ++i;
    }
    for (; i < argc; ++i)
    {
        if (!options.commandLine.empty())
            options.commandLine += ' ';
        options.commandLine += argv[i];
    }
    return true;
}

void ChooseLaunchSoundOutput(const EngineLaunchOptions& options)
{
    const bool device = options.soundOutput.empty() ? options.realWindow : options.soundOutput == "device";
    fmodstandin::SetOutputChoice(device ? fmodstandin::OutputChoice::Device : fmodstandin::OutputChoice::Clock);
}

bool StartLaunchSoundCapture(const EngineLaunchOptions& options, std::string& error)
{
    return options.soundCapture.empty() || fmodstandin::StartOutputCapture(options.soundCapture, error);
}

bool FinishLaunchSoundCapture()
{
    if (!fmodstandin::IsOutputCaptureOpen())
        return true;
    if (fmodstandin::FinishOutputCapture())
        return true;
    std::fputs("engine: the sound capture could not be written whole\n", stderr);
    return false;
}

bool ApplyEngineServiceOptions(const EngineLaunchOptions& options, std::string& error)
{
    if (options.online)
        Platform::GetSettings().connectedToInternet = true;
    if (!options.frameGraphDumpFile.empty())
        SetShellFrameGraphDump(options.frameGraphDumpFrame, options.frameGraphDumpFile);
    if (!vkdev::ChooseRenderDevice(options.device, error))
        return false;
    vkdev::SetRenderDeviceLockstep(options.deviceLockstep);
    RenderThread::SetLockstep(options.deviceLockstep);
    vkdev::SetRenderDeviceWindow(options.realWindow);
    if (options.deviceAdapter == "vulkan" && !vkdev::AnswerAsVulkanAdapter(error))
        return false;
    if (!options.deviceLog.empty() && !d3d11choice::StartDeviceLog(options.deviceLog, error))
        return false;
    d3d11choice::ClearFrameDumps();
    for (const std::string& text : options.frameDumps)
    {
        d3d11choice::FrameDump dump;
        if (d3d11choice::ParseFrameDump(text, dump))
            d3d11choice::AddFrameDump(dump);
    }
    if (!options.storeStandIns.empty())
    {
        steam_standin::Settings steam;
        galaxy_standin::Settings galaxy;
        for (const std::string& name : SplitAtCommas(options.storeStandIns))
        {
            if (name == "steam")
                steam.libraryPresent = true;
            else if (name == "galaxy")
                galaxy.libraryPresent = true;
            else
            {
                error = "--store-stand-ins names no store: " + name;
                return false;
            }
        }
        steam_standin::Configure(steam);
        galaxy_standin::Configure(galaxy);
    }
    if (!options.entryDialogAnswer.empty())
    {
        const std::string& answer = options.entryDialogAnswer;
        TextEntryDialogAnswer dialogAnswer;
        if (answer == "cancel")
            dialogAnswer.ok = false;
        else if (answer == "ok" || answer.rfind("ok:", 0) == 0)
        {
            dialogAnswer.ok = true;
            if (answer.size() > 3)
                for (const std::string& text : SplitAtCommas(answer.substr(3)))
                    dialogAnswer.texts.push_back(String(text.c_str()));
        }
        else
        {
            error = "--entry-dialog-answer is cancel, ok or ok:TEXT,TEXT,TEXT";
            return false;
        }
        SetTextEntryDialogAnswer(dialogAnswer);
    }
    return true;
}

const EngineLaunchOptionRow* GetEngineLaunchOptionRows(size_t& count)
{
    count = sizeof(kEngineLaunchOptionRows) / sizeof(kEngineLaunchOptionRows[0]);
    return kEngineLaunchOptionRows;
}

std::string EngineLaunchUsage()
{
    std::string usage = "usage: engine [options] [--] [command line...]\n";
    for (const EngineLaunchOptionRow& row : kEngineLaunchOptionRows)
    {
        std::string left = row.name;
        if (row.value != nullptr)
            left += std::string(" ") + row.value;
        left.resize(std::max<size_t>(left.size() + 2, 26), ' ');
        usage += "  " + left + row.help + "\n";
    }
    return usage;
}

bool AcquireSingleInstanceLock(const EngineLaunchOptions& options, const std::string& executablePath)
{
    std::string path = options.lockFile;
    if (path.empty())
    {
        const size_t slash = executablePath.find_last_of('/');
        path = (slash == std::string::npos ? executablePath : executablePath.substr(slash + 1)) + ".lock";
    }
    // Never through a symbolic link: game data could otherwise make the engine create a file
    // wherever the user may write.
    const int descriptor = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (descriptor < 0)
    {
        if (errno == ELOOP)
            std::fprintf(stderr, "engine: the lock file %s is a symbolic link: not followed, the run is not locked\n",
                         path.c_str());
        return true;
    }
    if (flock(descriptor, LOCK_EX | LOCK_NB) != 0)
    {
        close(descriptor);
        return false;
    }
    return true; // kept open: the lock lasts as long as the process
}

void SetShellDataFolder(const char* folder)
{
    Platform::GetSettings().workingFolder = folder != nullptr ? folder : "";
}

bool IsLaunchWindowMissing(const EngineLaunchOptions& options)
{
    return options.realWindow && GetWindowSystem().GetOpenFailure()[0] != '\0';
}

bool InstallLaunchWindowSystem(const EngineLaunchOptions& options, std::string& error)
{
    static SdlWindowSystem sSdlWindowSystem;
    if (options.realWindow)
        SetWindowSystem(&sSdlWindowSystem);
    // The Vulkan device shows its frames in the window through a surface of it.
    sSdlWindowSystem.SetVulkanWindow(options.device == "vulkan");
    if (options.inputScript.empty())
        return true;
    std::ifstream file(options.inputScript, std::ios::binary);
    if (!file)
    {
        error = "cannot read the input script " + options.inputScript;
        return false;
    }
    std::ostringstream text;
    text << file.rdbuf();
    const std::string content = text.str();
    InputScriptParse parse = ParseInputScript(content);
    if (!parse.refusedLines.empty())
    {
        error = "input script " + options.inputScript + ": line " + std::to_string(parse.refusedLines.front()) +
                " is not <frame> <message> <wParam> <lParam>";
        return false;
    }
    if (!options.realWindow)
    {
        GetHeadlessWindowSystem().SetInputScript(std::move(parse.records));
        return true;
    }
    // A real window takes the records through SDL's queue: each must be one SDL event.
    for (const InputScriptRecord& record : parse.records)
    {
        if (!SdlWindowSystem::HasEventFor(record.message))
        {
            error = "input script " + options.inputScript + ": message " + std::to_string(record.message.message) +
                    " of frame " + std::to_string(record.frame) + " is not an SDL event a real window can be sent";
            return false;
        }
    }
    sSdlWindowSystem.SetInputScript(std::move(parse.records));
    return true;
}
