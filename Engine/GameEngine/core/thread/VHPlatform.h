#pragma once

struct PlatformProcessorInfo;

// The platform object: the engine's questions about the machine it runs on. The application layer
// installs the platform of the run (Platform_PC on this machine); until it does, the core answers
// with the PC figures itself.
class VHPlatform
{
public:
    virtual ~VHPlatform() = default;
    // Fills info, which the caller has initialised to its defaults.
    virtual void GetDeviceInfo(PlatformProcessorInfo& info) = 0;

    // The platform of this run; null until one is installed.
    static VHPlatform* Get();
    // Installs the platform of this run (null removes it). The object stays the caller's.
    static void Set(VHPlatform* platform);
    // The installed platform's answer, or the PC figures when none is installed.
    static void QueryDeviceInfo(PlatformProcessorInfo& info);
};
