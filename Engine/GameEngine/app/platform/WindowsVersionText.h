#pragma once

// The operating-system product text of a Windows version record ("Microsoft Windows 8 Professional
// (build 9200), 64-bit"). The machine identifiers and the preferences carry this text for Windows
// players; on Linux the platform reads os-release instead, and the builder serves records given to it.

#include "core/text/String.h"

#include <cstdint>

struct WindowsVersionRecord
{
    // Processor architectures and bits of the suite mask the text depends on.
    enum : uint16_t
    {
        eArchitecture_X86 = 0,
        eArchitecture_Itanium = 6,
        eArchitecture_X64 = 9,
    };
    enum : uint16_t
    {
        eSuite_Enterprise = 0x2,
        eSuite_Datacenter = 0x80,
        eSuite_Personal = 0x200,
        eSuite_Blade = 0x400,
        eSuite_StorageServer = 0x2000,
        eSuite_ComputeServer = 0x4000,
    };
    static constexpr uint32_t kPlatformWin32NT = 2;
    static constexpr uint8_t kProductWorkstation = 1;

    bool known = true; // false: the version could not be read
    uint32_t platformId = kPlatformWin32NT;
    uint32_t major = 0;
    uint32_t minor = 0;
    uint32_t build = 0;
    uint8_t productType = kProductWorkstation;
    uint16_t suiteMask = 0;
    String servicePack;
    uint16_t architecture = eArchitecture_X64;
    uint32_t productInfo = 0; // the edition number of the system's product information
};

// The longest text the builder makes.
constexpr size_t kMaxWindowsVersionTextLength = 255;

// Writes the product text. An unreadable version gives true and an empty text; a system older than
// the NT 5 family gives false and an empty text.
bool BuildWindowsVersionText(const WindowsVersionRecord& record, String& text);
