#pragma once

struct PlatformProcessorInfo;

// The platform object: the engine's questions about the machine it runs on.
class VHPlatform
{
public:
    virtual ~VHPlatform() = default;
    // Fills info, which the caller has initialised to its defaults.
    virtual void GetDeviceInfo(PlatformProcessorInfo& info) = 0;

    // The platform of this run (the PC platform until another is created).
    static VHPlatform* Get();
};

// The PC platform: logical processor count, "PC" for device type and model, the machine's name.
class Platform_PC : public VHPlatform
{
public:
    void GetDeviceInfo(PlatformProcessorInfo& info) override;
};
