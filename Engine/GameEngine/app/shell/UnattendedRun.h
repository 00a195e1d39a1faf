#pragma once

// Options of a run nobody watches (tests, CI, benchmarks): a fixed clock step, so that every frame
// sees the same delta and the run is the same frame by frame; limits on frames and on game time,
// which end the run with kExitLimit; and a watchdog that ends a run whose frames stopped coming
// for too many real seconds with kExitWatchdog.
//
// A script that never returns holds the frame, so neither the loop nor the watchdog's frame count
// moves: while a run is live the script host asks WhyScriptsMustStop (its interrupt check), and a
// stop signal, a reached limit or a watchdog period without a frame ends the running script with a
// script error; the loop then ends the run with its code. A watchdog period that passes without a
// frame after that (the engine stuck outside scripts) ends the process with kExitWatchdog at once.

#include <cstdint>

struct UnattendedRunOptions
{
    double fixedStepSeconds = 0.0; // 0: real time
    int64_t frameLimit = 0;        // 0: none
    double timeLimitSeconds = 0.0; // engine-clock seconds; 0: none
    double watchdogSeconds = 0.0;  // real seconds without a frame; 0: none
};

class UnattendedRun
{
public:
    static constexpr int kExitQuit = 0;
    static constexpr int kExitFatal = 1;
    static constexpr int kExitLimit = 2;
    static constexpr int kExitWatchdog = 3;

    // Installs the options: the engine clock steps by the fixed step once per frame, the message
    // loop checks the limits after each pass, the watchdog thread starts. Stop undoes all of it.
    static void Start(const UnattendedRunOptions& options);
    static void Stop();

    // The message loop's pass hook that Start installs: counts the frame, moves the fixed clock on,
    // and answers true (with kExitLimit) when a limit is reached. A caller that installs its own
    // pass hook calls it first.
    static bool OnLoopPass(int& result);

    // A termination signal arrived (safe from a signal handler); the next loop pass takes it.
    static void NoteStopSignal();
    // The script host's interrupt check while a run is live: why scripts must stop, or null.
    static const char* WhyScriptsMustStop();

    // Frames counted since Start, and the engine clock's seconds since Start.
    static int64_t GetFrameCount();
    static double GetElapsedSeconds();
};
