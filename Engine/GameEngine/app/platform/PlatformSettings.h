#pragma once

// What the PC platform is told rather than finds out: values that would otherwise expose the
// machine (its name, its network), and the places it reads from, which tests and unattended runs
// point elsewhere. Empty paths mean "ask the system". Process-wide; set before the platform is
// used (main thread only).

#include "core/text/String.h"

struct PlatformSettings
{
    // The device name the platform reports; never the machine's own name unless set here.
    String computerName = "PC";
    // The answer of the internet check: no probe is ever made.
    bool connectedToInternet = false;
    // The key of the machine identifier's HMAC; the identifier cannot be traced back to the
    // machine's id without it. Never logged.
    String machineIdKey = "Varnholt Games machine id v1";
    String machineIdPath = "/etc/machine-id";
    String osReleasePath = "/etc/os-release";
    String cpuInfoPath = "/proc/cpuinfo";
    // The folder that holds "Varnholt Games/": empty for the user's documents folder (or, without
    // one, the temporary folder).
    String documentsFolder;
    // The folder that holds the registry file: empty for the user's config folder.
    String configFolder;
    // Empty for the running executable.
    String executablePath;
    // The folder MountWorkingDirectory mounts: empty for the current directory.
    String workingFolder;
    // The locale the language and region come from: empty for the environment's.
    String localeName;
    String appVersion;

    // Where MountWorkingDirectory stops: folders below the working folder, and folders in all.
    int32_t mountMaxDepth = 8;
    int32_t mountMaxFolders = 10000;
};

namespace Platform
{
// The settings of this process.
PlatformSettings& GetSettings();
} // namespace Platform
