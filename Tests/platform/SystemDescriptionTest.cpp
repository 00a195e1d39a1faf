#include "os/SystemDescription.h"
#include "os/UserFolders.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

TEST(OsSystemDescription, OsReleaseProductText)
{
    const struct
    {
        const char* text;
        const char* expected;
    } cases[] = {
        {"NAME=\"Debian GNU/Linux\"\nVERSION=\"12 (bookworm)\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n",
         "Debian GNU/Linux 12 (bookworm)"},
        {"NAME=Fedora\nVERSION='39 (Workstation)'\n", "Fedora 39 (Workstation)"},
        {"NAME=Arch\n", "Arch"},
        {"PRETTY_NAME=\"say \\\"hi\\\"\"\n", "say \"hi\""},
        {"VERSION=1\n", ""},
        {"PRETTY_NAMEX=no\nID=x\n", ""},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(os::OsReleaseText(c.text), c.expected) << c.text;
    EXPECT_EQ(os::OsReleaseText("PRETTY_NAME=" + std::string(5000, 'x')).size(), os::kMaxDescriptionBytes);
}

TEST(OsSystemDescription, CpuInfoModelText)
{
    const struct
    {
        const char* text;
        const char* expected;
    } cases[] = {
        {"processor\t: 0\nvendor_id\t: GenuineIntel\nmodel\t\t: 85\nmodel name\t: Intel(R) Xeon(R) CPU  \n",
         "Intel(R) Xeon(R) CPU"},
        {"processor\t: 0\nBogoMIPS\t: 48.00\n\nModel\t\t: Raspberry Pi 4 Model B\n", "Raspberry Pi 4 Model B"},
        {"model name\t:\nHardware\t: BCM2835\n", "BCM2835"},
        {"model\t\t: 85\n", ""},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(os::CpuInfoModelText(c.text), c.expected) << c.text;
    EXPECT_EQ(os::CpuInfoModelText("model name\t: " + std::string(5000, 'x')).size(), os::kMaxDescriptionBytes);
}

TEST(OsSystemDescription, LocaleNames)
{
    const struct
    {
        const char* locale;
        const char* language;
        const char* territory;
    } cases[] = {
        {"pt_BR.UTF-8@euro", "pt", "BR"},
        {"de_DE", "de", "DE"},
        {"fr", "fr", ""},
        {"en_US.UTF-8", "en", "US"},
        {"ko.UTF-8", "ko", ""},
        {"C", "", ""},
        {"POSIX", "", ""},
        {"C.UTF-8", "", ""},
        {"", "", ""},
        {nullptr, "", ""},
    };
    for (const auto& c : cases)
    {
        const os::LocaleParts parts = os::ParseLocaleName(c.locale);
        EXPECT_EQ(parts.language, c.language) << (c.locale ? c.locale : "null");
        EXPECT_EQ(parts.territory, c.territory) << (c.locale ? c.locale : "null");
    }
}

TEST(OsUserFolders, UserDirsEntries)
{
    const std::string home = "/home/player";
    const struct
    {
        const char* text;
        const char* expected;
    } cases[] = {
        {"# comment\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_DOCUMENTS_DIR=\"$HOME/Docs\"\n", "/home/player/Docs"},
        {"XDG_DOCUMENTS_DIR=\"/data/docs/\"\n", "/data/docs"},
        {"XDG_DOCUMENTS_DIR=\"$HOME\"\n", "/home/player"},
        {"XDG_DOCUMENTS_DIR=\"relative/docs\"\n", ""},
        {"XDG_DOCUMENTS_DIR=\"$HOMEX/docs\"\n", ""},
        {"XDG_DOCUMENTS_DIR=$HOME/Docs\n", ""},
        {"XDG_DOCUMENTS_DIR=\"/a\"b\"\n", ""},
        {"XDG_DOCUMENTS_DIRX=\"/a\"\n", ""},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(os::FindUserDirsEntry(c.text, "XDG_DOCUMENTS_DIR", home), c.expected) << c.text;
    EXPECT_EQ(os::FindUserDirsEntry("XDG_DOCUMENTS_DIR=\"$HOME/Docs\"\n", "XDG_DOCUMENTS_DIR", ""), "");
}

TEST(OsSystemDescription, SmallFilesAreReadUpToTheLimit)
{
    EXPECT_EQ(os::ReadSmallTextFile("/proc/self/status", 5).size(), 5u);
    EXPECT_TRUE(os::ReadSmallTextFile("/no/such/file", 100).empty());
    EXPECT_FALSE(os::IsDebuggerAttached() &&
                 os::ReadSmallTextFile("/proc/self/status", 65536).find("TracerPid:\t0") != std::string::npos);
}

} // namespace
