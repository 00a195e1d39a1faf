#pragma once

// The executable's options and its single-instance lock.

#include "app/shell/UnattendedRun.h"

#include <cstddef>
#include <string>
#include <vector>

struct EngineLaunchOptions
{
    std::string dataFolder;
    std::string lockFile; // empty: "<executable name>.lock" in the data folder
    bool failDevice = false;
    bool realWindow = false;             // --window: the SDL2 window system instead of the headless one
    bool online = false;                 // --online: the platform reports an internet connection
    std::string inputScript;             // --input-script: window messages by frame for the window system
    std::string storeStandIns;           // --store-stand-ins: "steam", "galaxy" or "steam,galaxy" can load
    std::string entryDialogAnswer;       // --entry-dialog-answer: "cancel", "ok" or "ok:TEXT,TEXT,TEXT"
    std::string soundCapture;            // --sound-capture: the WAV file the run's sound output is written to
    std::string soundOutput;             // --sound-output: "device" or "clock"; empty: device with --window
    std::string traceCategory;           // --trace: the console category whose detail lines go to stderr too
    int64_t frameGraphDumpFrame = 0;     // --dump-frame-graph N: the shell frame whose graph is written
    std::string frameGraphDumpFile;      // ... to "frame_graph_<N>.txt" (in the data folder)
    std::string device = "recording";    // --device: the render device, recording or vulkan
    bool deviceLockstep = false;         // --device-lockstep: Flush and Present wait for the GPU
    std::string deviceAdapter;           // --device-adapter: the recording device answers as recording or vulkan
    std::string deviceLog;               // --device-log FILE: the device calls frame by frame
    std::vector<std::string> frameDumps; // --frame-dump N:FILE (repeatable): the back buffer at the Nth present
    bool showHelp = false;               // --help: print the options and run nothing
    bool unknownOption = false;          // the refusal was for an option the engine does not take
    UnattendedRunOptions unattended;
    std::string commandLine; // what follows the options, joined by spaces
};

// False with a reason for an unknown option or a value that is not a finite non-negative number.
bool ParseEngineLaunchOptions(int argc, const char* const* argv, EngineLaunchOptions& options, std::string& error);

// One option the executable takes: its name, the value it needs (null for none) and what it does.
struct EngineLaunchOptionRow
{
    const char* name;
    const char* value;
    const char* help;
};
// The options, in the order the usage lists them; count receives their number.
const EngineLaunchOptionRow* GetEngineLaunchOptionRows(size_t& count);
// The usage text: a first line, then one line per option.
std::string EngineLaunchUsage();

// Applies the run's store, dialog, frame-graph and device options: the named store stand-ins'
// libraries load, the text-entry dialogs are answered as asked (unchanged when the options are
// empty), the asked frame's graph is written as its canonical dump, the render device asked for is
// the one made, and its swap chains write the asked frame dumps. False for a value that names no
// store, no answer or no device.
bool ApplyEngineServiceOptions(const EngineLaunchOptions& options, std::string& error);

// Where the sound output plays: on SDL's audio device with --sound-output device, or by default
// with a real window; otherwise headless, mixed by the engine clock.
void ChooseLaunchSoundOutput(const EngineLaunchOptions& options);
// --sound-capture: opens the capture file (in the data folder when the path is relative), to which
// everything the sound output mixes is written until FinishLaunchSoundCapture; true when none is
// asked for. False with a reason when the file cannot be written.
bool StartLaunchSoundCapture(const EngineLaunchOptions& options, std::string& error);
// Completes the capture's file once the sound system has stopped (nothing when none is open); false
// with a line on stderr when it could not be completed.
bool FinishLaunchSoundCapture();

// Takes an exclusive lock (flock) on the lock file and keeps it open for the life of the process;
// false when another process holds it. A lock file that cannot be opened admits the run; a lock
// file that is a symbolic link is not followed (nothing is created where it points) and admits the
// run unlocked, with a line on stderr.
bool AcquireSingleInstanceLock(const EngineLaunchOptions& options, const std::string& executablePath);

// The game-data folder the platform mounts as its working folder ("" the current folder).
void SetShellDataFolder(const char* folder);

// The window system the options ask for, SDL2's with --window (opened for Vulkan's surface when
// the Vulkan device draws into it), otherwise the headless one, given the records of
// --input-script. False with a reason when the script cannot be read, has lines that do not
// parse, or (with --window) has a record that no SDL event stands for.
bool InstallLaunchWindowSystem(const EngineLaunchOptions& options, std::string& error);
// Whether the real window the options asked for could not be opened (its reason went to the
// console, and the run ended after its first frame, which found no window).
bool IsLaunchWindowMissing(const EngineLaunchOptions& options);
