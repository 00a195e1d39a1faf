#include "app/platform/WindowsVersionText.h"

#include <cstdio>

namespace
{

struct EditionName
{
    uint32_t productInfo;
    const char* text;
};

const EditionName kEditionNames[] = {
    {1, "Ultimate Edition"},
    {2, "Home Basic Edition"},
    {3, "Home Premium Edition"},
    {4, "Enterprise Edition"},
    {10, "Enterprise Edition"},
    {6, "Business Edition"},
    {7, "Standard Edition"},
    {8, "Datacenter Edition"},
    {9, "Small Business Server"},
    {11, "Starter Edition"},
    {12, "Datacenter Edition (core installation)"},
    {13, "Standard Edition (core installation)"},
    {14, "Enterprise Edition (core installation)"},
    {15, "Enterprise Edition for Itanium-based Systems"},
    {17, "Web Server Edition"},
    {18, "Cluster Server Edition"},
    {48, "Professional"},
};

// Names of version 6 by minor version: workstation, server.
const char* const kVersion6Names[][2] = {
    {"Windows Vista ", "Windows Server 2008 "},
    {"Windows 7 ", "Windows Server 2008 R2 "},
    {"Windows 8 ", "Windows Server 2012 "},
};

const char* EditionText(uint32_t productInfo)
{
    for (const EditionName& edition : kEditionNames)
    {
        if (edition.productInfo == productInfo)
            return edition.text;
    }
    return "Unknown";
}

// Appends up to the text's limit.
void AppendCapped(String& text, const char* piece)
{
    for (const char* c = piece; *c != '\0' && text.length() < kMaxWindowsVersionTextLength; ++c)
        text.push_back(*c);
}

bool Has(const WindowsVersionRecord& record, uint16_t suiteBit)
{
    return (record.suiteMask & suiteBit) != 0;
}

const char* ServerEdition2003(const WindowsVersionRecord& record)
{
    using R = WindowsVersionRecord;
    if (record.architecture == R::eArchitecture_Itanium)
    {
        if (Has(record, R::eSuite_Datacenter))
            return "Datacenter Edition for Itanium-based Systems";
        return Has(record, R::eSuite_Enterprise) ? "Enterprise Edition for Itanium-based Systems" : "";
    }
    if (record.architecture == R::eArchitecture_X64)
    {
        if (Has(record, R::eSuite_Datacenter))
            return "Datacenter x64 Edition";
        return Has(record, R::eSuite_Enterprise) ? "Enterprise x64 Edition" : "Standard x64 Edition";
    }
    if (Has(record, R::eSuite_ComputeServer))
        return "Compute Cluster Edition";
    if (Has(record, R::eSuite_Datacenter))
        return "Datacenter Edition";
    if (Has(record, R::eSuite_Enterprise))
        return "Enterprise Edition";
    return Has(record, R::eSuite_Blade) ? "Web Edition" : "Standard Edition";
}

void AppendVersion5(const WindowsVersionRecord& record, String& text)
{
    using R = WindowsVersionRecord;
    const bool workstation = record.productType == R::kProductWorkstation;
    if (record.minor == 2)
    {
        if (Has(record, R::eSuite_StorageServer))
            AppendCapped(text, "Windows Storage Server 2003");
        else if (workstation && record.architecture == R::eArchitecture_X64)
            AppendCapped(text, "Windows XP Professional x64 Edition");
        else
            AppendCapped(text, "Windows Server 2003, ");
        if (!workstation)
            AppendCapped(text, ServerEdition2003(record));
    }
    else if (record.minor == 1)
    {
        AppendCapped(text, "Windows XP ");
        AppendCapped(text, Has(record, R::eSuite_Personal) ? "Home Edition" : "Professional");
    }
    else if (record.minor == 0)
    {
        AppendCapped(text, "Windows 2000 ");
        if (workstation)
            AppendCapped(text, "Professional");
        else if (Has(record, R::eSuite_Datacenter))
            AppendCapped(text, "Datacenter Server");
        else
            AppendCapped(text, Has(record, R::eSuite_Enterprise) ? "Advanced Server" : "Server");
    }
}

} // namespace

bool BuildWindowsVersionText(const WindowsVersionRecord& record, String& text)
{
    using R = WindowsVersionRecord;
    text.clear();
    if (!record.known)
        return true;
    if (record.platformId != R::kPlatformWin32NT || record.major < 5)
        return false;
    AppendCapped(text, "Microsoft ");
    if (record.major == 6)
    {
        if (record.minor < 3)
            AppendCapped(text, kVersion6Names[record.minor][record.productType == R::kProductWorkstation ? 0 : 1]);
        AppendCapped(text, EditionText(record.productInfo));
    }
    else if (record.major == 5)
    {
        AppendVersion5(record, text);
    }
    if (!record.servicePack.empty())
    {
        AppendCapped(text, " ");
        AppendCapped(text, record.servicePack.c_str());
    }
    char build[32];
    std::snprintf(build, sizeof(build), " (build %d)", static_cast<int>(record.build));
    AppendCapped(text, build);
    if (record.major > 5)
    {
        if (record.architecture == R::eArchitecture_X64)
            AppendCapped(text, ", 64-bit");
        else if (record.architecture == R::eArchitecture_X86)
            AppendCapped(text, ", 32-bit");
    }
    return true;
}
