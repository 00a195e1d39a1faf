#include "app/platform/WindowsVersionText.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

using R = WindowsVersionRecord;

WindowsVersionRecord Record(uint32_t major, uint32_t minor, uint8_t productType, uint16_t suite, uint16_t architecture,
                            uint32_t productInfo = 0, const char* servicePack = "", uint32_t build = 100)
{
    WindowsVersionRecord record;
    record.major = major;
    record.minor = minor;
    record.productType = productType;
    record.suiteMask = suite;
    record.architecture = architecture;
    record.productInfo = productInfo;
    record.servicePack = servicePack;
    record.build = build;
    return record;
}

constexpr uint8_t kWorkstation = R::kProductWorkstation;
constexpr uint8_t kServer = 3;

TEST(WindowsVersionText, ProductTexts)
{
    const struct
    {
        WindowsVersionRecord record;
        const char* expected;
    } cases[] = {
        // A system newer than Windows 8 reports 6.2, build 9200.
        {Record(6, 2, kWorkstation, 0, R::eArchitecture_X64, 48, "", 9200),
         "Microsoft Windows 8 Professional (build 9200), 64-bit"},
        {Record(6, 0, kWorkstation, 0, R::eArchitecture_X86, 3, "Service Pack 2", 6002),
         "Microsoft Windows Vista Home Premium Edition Service Pack 2 (build 6002), 32-bit"},
        {Record(6, 1, kServer, 0, R::eArchitecture_X64, 8, "", 7601),
         "Microsoft Windows Server 2008 R2 Datacenter Edition (build 7601), 64-bit"},
        {Record(6, 2, kServer, 0, R::eArchitecture_Itanium, 10),
         "Microsoft Windows Server 2012 Enterprise Edition (build 100)"},
        {Record(6, 3, kWorkstation, 0, R::eArchitecture_X64, 99), "Microsoft Unknown (build 100), 64-bit"},
        {Record(10, 0, kWorkstation, 0, R::eArchitecture_X64), "Microsoft  (build 100), 64-bit"},
        {Record(5, 1, kWorkstation, R::eSuite_Personal, R::eArchitecture_X86, 0, "Service Pack 3"),
         "Microsoft Windows XP Home Edition Service Pack 3 (build 100)"},
        {Record(5, 1, kWorkstation, 0, R::eArchitecture_X86), "Microsoft Windows XP Professional (build 100)"},
        {Record(5, 2, kWorkstation, 0, R::eArchitecture_X64),
         "Microsoft Windows XP Professional x64 Edition (build 100)"},
        {Record(5, 2, kServer, R::eSuite_StorageServer, R::eArchitecture_X86),
         "Microsoft Windows Storage Server 2003Standard Edition (build 100)"},
        {Record(5, 2, kServer, R::eSuite_Datacenter, R::eArchitecture_Itanium),
         "Microsoft Windows Server 2003, Datacenter Edition for Itanium-based Systems (build 100)"},
        {Record(5, 2, kServer, R::eSuite_Enterprise, R::eArchitecture_Itanium),
         "Microsoft Windows Server 2003, Enterprise Edition for Itanium-based Systems (build 100)"},
        {Record(5, 2, kServer, 0, R::eArchitecture_Itanium), "Microsoft Windows Server 2003,  (build 100)"},
        {Record(5, 2, kServer, R::eSuite_Enterprise, R::eArchitecture_X64),
         "Microsoft Windows Server 2003, Enterprise x64 Edition (build 100)"},
        {Record(5, 2, kServer, 0, R::eArchitecture_X64),
         "Microsoft Windows Server 2003, Standard x64 Edition (build 100)"},
        {Record(5, 2, kServer, R::eSuite_ComputeServer | R::eSuite_Datacenter, R::eArchitecture_X86),
         "Microsoft Windows Server 2003, Compute Cluster Edition (build 100)"},
        {Record(5, 2, kServer, R::eSuite_Blade, R::eArchitecture_X86),
         "Microsoft Windows Server 2003, Web Edition (build 100)"},
        {Record(5, 0, kWorkstation, 0, R::eArchitecture_X86), "Microsoft Windows 2000 Professional (build 100)"},
        {Record(5, 0, kServer, R::eSuite_Datacenter, R::eArchitecture_X86),
         "Microsoft Windows 2000 Datacenter Server (build 100)"},
        {Record(5, 0, kServer, R::eSuite_Enterprise, R::eArchitecture_X86),
         "Microsoft Windows 2000 Advanced Server (build 100)"},
        {Record(5, 0, kServer, 0, R::eArchitecture_X86), "Microsoft Windows 2000 Server (build 100)"},
    };
    for (const auto& c : cases)
    {
        String text;
        EXPECT_TRUE(BuildWindowsVersionText(c.record, text)) << c.expected;
        EXPECT_STREQ(text.c_str(), c.expected);
    }
}

TEST(WindowsVersionText, EditionsOfVersion6)
{
    const struct
    {
        uint32_t productInfo;
        const char* edition;
    } editions[] = {
        {1, "Ultimate Edition"},
        {2, "Home Basic Edition"},
        {4, "Enterprise Edition"},
        {6, "Business Edition"},
        {7, "Standard Edition"},
        {9, "Small Business Server"},
        {11, "Starter Edition"},
        {12, "Datacenter Edition (core installation)"},
        {13, "Standard Edition (core installation)"},
        {14, "Enterprise Edition (core installation)"},
        {15, "Enterprise Edition for Itanium-based Systems"},
        {17, "Web Server Edition"},
        {18, "Cluster Server Edition"},
        {0, "Unknown"},
        {16, "Unknown"},
    };
    for (const auto& c : editions)
    {
        String text;
        ASSERT_TRUE(BuildWindowsVersionText(Record(6, 1, kWorkstation, 0, R::eArchitecture_X86, c.productInfo), text));
        EXPECT_EQ(std::string(text.c_str()), std::string("Microsoft Windows 7 ") + c.edition + " (build 100), 32-bit");
    }
}

TEST(WindowsVersionText, RefusedAndUnreadableVersions)
{
    String text("stale");
    WindowsVersionRecord unknown;
    unknown.known = false;
    EXPECT_TRUE(BuildWindowsVersionText(unknown, text));
    EXPECT_TRUE(text.empty());

    text = "stale";
    EXPECT_FALSE(BuildWindowsVersionText(Record(4, 0, kWorkstation, 0, R::eArchitecture_X86), text));
    EXPECT_TRUE(text.empty());

    WindowsVersionRecord windows9x = Record(5, 1, kWorkstation, 0, R::eArchitecture_X86);
    windows9x.platformId = 1;
    EXPECT_FALSE(BuildWindowsVersionText(windows9x, text));
    EXPECT_TRUE(text.empty());
}

TEST(WindowsVersionText, TheTextStopsAtItsLimit)
{
    const std::string servicePack(400, 'S');
    String text;
    ASSERT_TRUE(
        BuildWindowsVersionText(Record(6, 1, kWorkstation, 0, R::eArchitecture_X64, 1, servicePack.c_str()), text));
    EXPECT_EQ(text.length(), kMaxWindowsVersionTextLength);
    EXPECT_EQ(std::string(text.c_str()).rfind("Microsoft Windows 7 Ultimate Edition SSS", 0), 0u);
}

} // namespace
