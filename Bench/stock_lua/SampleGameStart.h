#pragma once

// Starting a process on the sample game until its first frame has run the game's scripts: shared by
// the engine's start-up benchmark and its stock Lua alternative, which run the same three scripts
// from the same folder. The sample game is written once per program by MakeE2EData (built beside
// the benchmark programs). The first frame is over when the boot script has written "boot" to
// out.txt; the process is then killed, so that what it does afterwards (more frames, shutdown) is
// not measured. The end benchmarks measure that afterwards instead: a run whose boot frame is its
// last, from the boot line to the process being gone.

#include "../BenchTempFolder.h"
#include "../BenchUserHome.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <limits.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <string>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

extern char** environ;

// The folder of the running program.
inline std::string SampleStartProgramFolder()
{
    char path[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof(path) - 1);
    if (length <= 0)
        return ".";
    std::string text(path, static_cast<size_t>(length));
    return text.substr(0, text.rfind('/'));
}

// Spawns the program with its arguments; 0 when it could not be started.
inline pid_t SpawnSampleStartProgram(const char* const* arguments)
{
    pid_t child = 0;
    if (posix_spawn(&child, arguments[0], nullptr, nullptr, const_cast<char* const*>(arguments), environ) != 0)
        return 0;
    return child;
}

// The sample game's folder (in lower case: set descriptions name folders so), written on first use;
// empty when MakeE2EData is missing or failed.
inline const std::string& SampleGameFolder()
{
    static const BenchTempFolder temp("gameengine-bench-sample");
    static const std::string folder = [] {
        const std::string& path = temp.Path();
        const std::string maker = SampleStartProgramFolder() + "/MakeE2EData";
        const char* arguments[] = {maker.c_str(), path.c_str(), nullptr};
        const pid_t child = access(maker.c_str(), X_OK) == 0 ? SpawnSampleStartProgram(arguments) : 0;
        int status = 1;
        if (child == 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
            return std::string();
        return path;
    }();
    return folder;
}

// True when out.txt in the folder has the boot script's line.
inline bool SampleBootLineWritten(const std::string& folder)
{
    std::ifstream file(folder + "/out.txt");
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    return text.find("boot\n") != std::string::npos;
}

// One inotify watch on the sample's folder for every run of a benchmark: closing a watch takes
// milliseconds (the kernel waits for its readers to go), which no run should pay inside its timing.
class SampleFolderWatch
{
public:
    explicit SampleFolderWatch(const std::string& folder) : mFd(inotify_init1(IN_CLOEXEC | IN_NONBLOCK))
    {
        if (mFd >= 0 && inotify_add_watch(mFd, folder.c_str(), IN_CLOSE_WRITE) < 0)
        {
            close(mFd);
            mFd = -1;
        }
    }
    ~SampleFolderWatch()
    {
        if (mFd >= 0)
            close(mFd);
    }
    SampleFolderWatch(const SampleFolderWatch&) = delete;
    SampleFolderWatch& operator=(const SampleFolderWatch&) = delete;

    bool IsOpen() const { return mFd >= 0; }
    int Fd() const { return mFd; }

    // Forgets the events of earlier runs (files a killed process had open close after its kill).
    void Drain() const
    {
        char events[4096];
        while (read(mFd, events, sizeof(events)) > 0)
        {
        }
    }

private:
    int mFd;
};

// Waits on the watch until the sample's boot script has written its line: false when the program
// ended or stalled for 30 s without writing it.
inline bool WaitForSampleBootLine(const std::string& folder, const SampleFolderWatch& watch)
{
    for (;;)
    {
        pollfd ready = {watch.Fd(), POLLIN, 0};
        const int polled = poll(&ready, 1, 30000);
        if (polled < 0 && errno == EINTR)
            continue;
        if (polled <= 0)
            return false;
        char events[4096];
        const ssize_t got = read(watch.Fd(), events, sizeof(events));
        if (got < 0 && (errno == EAGAIN || errno == EINTR))
            continue;
        if (got <= 0)
            return false;
        if (SampleBootLineWritten(folder))
            return true;
    }
}

// Runs the program (arguments[0] its path) until the sample's boot script has written its line, then
// kills it: the seconds from the spawn to seeing the line, which is the start to the first frame
// (clearing the folder before and reaping the killed process after are not part of it). Negative
// when the watch is not open, or the program did not start, or ended or stalled for 30 s without
// writing the line.
inline double RunSampleUntilFirstFrame(const char* const* arguments, const std::string& folder,
                                       const SampleFolderWatch& watch)
{
    if (!watch.IsOpen())
        return -1.0;
    std::remove((folder + "/out.txt").c_str());
    BenchUserFolder().ForgetSessionStores();
    watch.Drain();
    timespec spawned{};
    clock_gettime(CLOCK_MONOTONIC, &spawned);
    const pid_t child = SpawnSampleStartProgram(arguments);
    const bool booted = child != 0 && WaitForSampleBootLine(folder, watch);
    timespec seen{};
    clock_gettime(CLOCK_MONOTONIC, &seen);
    if (child != 0)
    {
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
    }
    if (!booted)
        return -1.0;
    return static_cast<double>(seen.tv_sec - spawned.tv_sec) +
           static_cast<double>(seen.tv_nsec - spawned.tv_nsec) * 1e-9;
}

// Runs the program until the sample's boot script has written its line and then lets it end by
// itself: the seconds from seeing the line to the process being gone (reaped), or a negative value
// when the watch is not open, the program did not start, did not write the line, or did not exit
// normally (a signal, a crash). The program must end on its own soon after its boot line (an engine
// run with a frame limit that makes the boot frame its last).
inline double RunSamplePastItsEnd(const char* const* arguments, const std::string& folder,
                                  const SampleFolderWatch& watch)
{
    if (!watch.IsOpen())
        return -1.0;
    std::remove((folder + "/out.txt").c_str());
    BenchUserFolder().ForgetSessionStores();
    watch.Drain();
    const pid_t child = SpawnSampleStartProgram(arguments);
    if (child == 0)
        return -1.0;
    const bool booted = WaitForSampleBootLine(folder, watch);
    timespec seen{};
    clock_gettime(CLOCK_MONOTONIC, &seen);
    if (!booted)
        kill(child, SIGKILL);
    int status = 0;
    const bool reaped = waitpid(child, &status, 0) == child;
    timespec gone{};
    clock_gettime(CLOCK_MONOTONIC, &gone);
    if (!booted || !reaped || !WIFEXITED(status))
        return -1.0;
    return static_cast<double>(gone.tv_sec - seen.tv_sec) + static_cast<double>(gone.tv_nsec - seen.tv_nsec) * 1e-9;
}
