// The engine executable: admits one instance per executable name and data folder, installs the
// run's options and hands over to the engine main.
//
//   engine [--data DIR] [--fixed-step SECONDS] [--frame-limit N] [--time-limit SECONDS]
//          [--watchdog SECONDS] [--lock-file PATH] [--fail-device] [--window] [--input-script FILE]
//          [--sound-capture FILE] [--sound-output device|clock] [--device recording|vulkan] [--frame-dump N:FILE]...
//          [--] [command line...]
//   engine --help      (the options, one line each; an unknown option prints them too, on stderr)
//
// Exit codes: 0 after a quit (script, window close, SIGTERM or SIGINT), 1 after a fatal start-up or
// device error or when the real window asked for cannot be opened, 2 when a frame or time limit
// ended the run, 3 from the watchdog. The console's errors
// and warnings are echoed to stderr, and the run's last line there counts them.

#include "app/GameEngine.h"
#include "app/shell/ConsoleEcho.h"
#include "app/shell/EngineLaunch.h"
#include "app/shell/MessageLoop.h"
#include "app/shell/UnattendedRun.h"
#include "d3d11/Dxgi.h"
#include "os/PagePopulate.h"
#include "os/ProcessBarrier.h"
#include "render/config/RenderDevice.h"
#include "sound/SoundChannelStart.h"
#include "sound/SoundFrameLockstep.h"

#include <algorithm>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

// The bounds of the small statics that start-up code writes and of the code a start runs, gathered by
// the optimised link (cmake/StartupOrder.cmake); null in other builds.
extern "C" char engine_first_touch_bss_begin[] __attribute__((weak));
extern "C" char engine_first_touch_bss_end[] __attribute__((weak));
extern "C" const char engine_first_run_text_begin[] __attribute__((weak));
extern "C" const char engine_first_run_text_end[] __attribute__((weak));

namespace
{

// The static constructors write nearly every page of that region, and a start runs code in most
// windows of the gathered code, one fault trap each as they reach them; both are made resident in
// one call each first, before any other constructor of the program runs.
__attribute__((constructor(101))) void PopulateFirstTouchedStatics()
{
    char* begin = engine_first_touch_bss_begin;
    char* end = engine_first_touch_bss_end;
    if (begin != nullptr && end > begin)
        os::PopulatePagesForWrite(begin, static_cast<size_t>(end - begin));
    const char* code = engine_first_run_text_begin;
    const char* codeEnd = engine_first_run_text_end;
    if (code != nullptr && codeEnd > code)
    {
        os::PopulatePagesForRead(code, static_cast<size_t>(codeEnd - code));
        // The literals and tables that the constructors and the start read lie all over the
        // program's constant data.
        os::PopulateProgramConstantsForRead();
    }
}

void PostCloseOnSignal(int)
{
    UnattendedRun::NoteStopSignal();
    PostMessageLoopQuit();
}

std::string ExecutablePath(const char* argv0)
{
    char path[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof(path) - 1);
    if (length <= 0)
        return argv0 != nullptr ? argv0 : "";
    return std::string(path, static_cast<size_t>(length));
}

} // namespace

int main(int argc, char** argv)
{
    // Registering for the process-wide barrier waits for every processor running a thread of the
    // process; with the main thread alone that is at once, later it can cost milliseconds.
    os::EnableProcessBarrier();
    EngineLaunchOptions options;
    std::string error;
    if (!ParseEngineLaunchOptions(argc, argv, options, error))
    {
        std::fprintf(stderr, "engine: %s\n", error.c_str());
        if (options.unknownOption)
            std::fputs(EngineLaunchUsage().c_str(), stderr);
        return UnattendedRun::kExitFatal;
    }
    if (options.showHelp)
    {
        std::fputs(EngineLaunchUsage().c_str(), stdout);
        return UnattendedRun::kExitQuit;
    }
    const std::string executable = ExecutablePath(argc > 0 ? argv[0] : nullptr);
    if (!options.dataFolder.empty() && chdir(options.dataFolder.c_str()) != 0)
    {
        std::fprintf(stderr, "engine: cannot enter the data folder %s\n", options.dataFolder.c_str());
        return UnattendedRun::kExitFatal;
    }
    // A second instance ends at once, silently.
    if (!AcquireSingleInstanceLock(options, executable))
        return UnattendedRun::kExitQuit;

    struct sigaction action = {};
    action.sa_handler = &PostCloseOnSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);

    if (!InstallLaunchWindowSystem(options, error))
    {
        std::fprintf(stderr, "engine: %s\n", error.c_str());
        return UnattendedRun::kExitFatal;
    }
    SetExecutablePath(executable.c_str());
    ChooseLaunchSoundOutput(options);
    if (!ApplyEngineServiceOptions(options, error) || !StartLaunchSoundCapture(options, error))
    {
        std::fprintf(stderr, "engine: %s\n", error.c_str());
        return UnattendedRun::kExitFatal;
    }
    // A run that ends through exit() still completes its capture (what was mixed until then).
    std::atexit([] { FinishLaunchSoundCapture(); });
    RenderDevice::SetFailDeviceSettings(options.failDevice);
    // Presents keep to the display's vertical blank, unless frames are stepped at a fixed time.
    DXGISetVerticalBlankWait(options.unattended.fixedStepSeconds <= 0.0);
    if (options.unattended.fixedStepSeconds > 0.0)
    {
        // The frames outrun real time: sound keeps to their time, not to how fast they go.
        SetSoundFrameLockstep(true);
    }
    char folder[PATH_MAX];
    SetShellDataFolder(!options.dataFolder.empty() && getcwd(folder, sizeof(folder)) != nullptr ? folder : "");
    // Headless, nobody reads the console: its errors and warnings go to stderr as well.
    ConsoleEcho::Enable(true);
    // A run that captures its sound also tells which channels started and stopped.
    if (!options.soundCapture.empty())
        ConsoleEcho::TraceCategory(kSoundChannelTraceCategory);
    // --trace names one category or several, separated by commas.
    static std::vector<std::string> traced;
    for (size_t start = 0; start < options.traceCategory.size();)
    {
        const size_t comma = std::min(options.traceCategory.find(',', start), options.traceCategory.size());
        if (comma > start)
            traced.push_back(options.traceCategory.substr(start, comma - start));
        start = comma + 1;
    }
    for (const std::string& category : traced)
        ConsoleEcho::TraceCategory(category.c_str());
    UnattendedRun::Start(options.unattended);
    // Whatever ends the process through exit(), the watchdog thread is joined before the statics
    // it waits on are destroyed.
    std::atexit(&UnattendedRun::Stop);
    int result = GameEngine::Main(options.commandLine.empty() ? nullptr : options.commandLine.c_str());
    // The window asked for is missing: its first frame ended the run, which is no success.
    if (IsLaunchWindowMissing(options))
        result = UnattendedRun::kExitFatal;
    UnattendedRun::Stop();
    // The sound system has stopped: nothing more is mixed into the capture.
    FinishLaunchSoundCapture();
    ConsoleEcho::WriteClosingLine(result);
    return result;
}
