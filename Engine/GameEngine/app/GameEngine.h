#pragma once

// The engine shell: one life of the engine is Initialize, Run (the message loop, one frame per pass)
// and Shutdown; Main loops over lives so that a script can restart the whole engine in place. Around
// that loop sit the values other subsystems read: the initialised flag, the restart request, the
// reset-code word with its user bits, the build-version list and the game name. Main thread only.

#include <cstdint>

class String;
struct lua_State;

class GameEngine
{
public:
    // Reason bits of the reset-code word (bits 4 to 6) and its user bits (8 to 15).
    static constexpr uint32_t kResetReasonMask = 0x70;
    static constexpr uint32_t kResetFirstStart = 0x10;
    static constexpr uint32_t kResetRequested = 0x20;
    static constexpr uint32_t kResetHardware = 0x40;
    static constexpr int32_t kResetUserBitCount = 8;
    static constexpr int32_t kMaxBuildVersionTexts = 64;
    static constexpr int32_t kBuildVersionPoolBytes = 1024;
    static constexpr int32_t kGameNameBytes = 512;

    // Engine main: initialise, run and shut down until no restart is requested; answers the last
    // run's result, which the process exits with.
    static int Main(const char* commandLine);
    // Builds the build-version text, initialises the engine unless it is initialised, clears the
    // restart flag; answers the initialised flag.
    static bool InitializeOnce(const char* commandLine);
    // Every service up, in the engine's order (always true: steps handle their own failures).
    static bool Initialize(const char* commandLine);
    // Every service down; nothing when the engine is not initialised.
    static void Shutdown();
    static bool IsInitialized();
    // One engine life between initialisation and shutdown: application start, the message loop,
    // scripts and scenes tidied. 0, or 1 when the application failed to start.
    static int Run();
    // One frame; false when the game window is gone or hidden (the loop then ends).
    static bool Loop();
    // The render step (also reached from scripts): true when a render frame was submitted or the
    // device settings were re-applied.
    static bool Render();
    static bool RenderFrame();

    // Restart in place: the flag is read when the run ends.
    static void RequestReset();
    static bool IsResetRequested();
    // Asks the running game to end (the game window posts the quit message); nothing without a window.
    static void RequestQuit();
    // The same, and the run then ends with code instead of its own result (a script's os.exit).
    static void RequestExit(int code);
    // With replace the reason bits are replaced by bits; without, bits are OR-ed in.
    static void SetResetFlags(uint32_t bits, bool replace);
    static uint32_t GetResetCode();
    // User bit i is bit i + 8 of the word; an index outside 0 to 7 changes nothing / answers false.
    static void SetResetUserBit(int32_t index, bool on);
    static bool GetResetUserBit(int32_t index);
    // Always false.
    static bool GetNeedResetEngine();

    // The build-version list: a null or empty text, a duplicate, the 65th text or one that would
    // overflow the 1,024-byte pool is ignored. The list is terminated by a null entry.
    static void AddBuildVersionInfo(const char* text);
    static const char* const* GetBuildVersionInfo(int32_t& count);

    // Suspension announced by the system: pauses (true) or resumes (false) the game, telling the
    // suspend function scripts registered.
    static void SetSuspended(bool suspended);
    static bool IsSuspended();

    // The executable's product version as "a.b.c.d": executables here carry no version resource, so
    // always the fallback "1.0.0.3".
    static const char* GetVersionFromExecutable();
    // The build branch, fixed when the executable is built.
    static const char* GetBuildBranch();
    // The build's 40-hex-digit source revision, fixed when the executable is built.
    static const char* GetBuildRevision();
    // The renderer module's path: no renderer module is loaded separately, so the executable's.
    static const char* GetRendererModulePath();

    // The game name, cut to 511 bytes; empty at start.
    static void SetGameName(const char* name);
    static const char* GetGameName();
};

// The executable's full path (UTF-8).
void SetExecutablePath(const char* path);
const char* GetExecutablePath();

// The post-update script call of the frame.
class GameLoop
{
public:
    static void SetDoPostUpdateScriptCall(bool on);
    static bool GetDoPostUpdateScriptCall();
    static void RunPostUpdateScript();
};
