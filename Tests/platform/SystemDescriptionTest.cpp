#include "os/SystemDescription.h"
#include "os/UserFolders.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <unistd.h>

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

// A file read a block at a time gives the same processor name as the whole text, wherever the lines
// fall against the blocks.
TEST(OsSystemDescription, CpuInfoModelOfAFileMatchesTheWholeText)
{
    const std::string filler = "processor\t: 0\nflags\t\t: " + std::string(5000, 'f') + "\n";
    const std::string cases[] = {
        "model name\t: First\n" + filler + "model name\t: Second\n",
        filler + "model name\t: Late\n",
        std::string(4096 - 8, 'x') + "\nmodel name\t: Straddling\n",
        "model name\t:\n" + filler + "Hardware\t: Board\n",
        filler + "Model\t\t: Pi\nmodel name\t: Wins\n",
        "model name\t: No newline",
        "",
    };
    for (const std::string& text : cases)
    {
        char path[] = "/tmp/cpuinfo-XXXXXX";
        const int file = mkstemp(path);
        ASSERT_GE(file, 0);
        ASSERT_EQ(write(file, text.data(), text.size()), static_cast<ssize_t>(text.size()));
        close(file);
        EXPECT_EQ(os::ReadCpuInfoModelText(path, 65536), os::CpuInfoModelText(text)) << text.substr(0, 40);
        EXPECT_EQ(os::ReadCpuInfoModelText(path, 16), os::CpuInfoModelText(text.substr(0, 16)));
        unlink(path);
    }
}

// Once a whole "model name" line is read, the rest of the file is left unread.
TEST(OsSystemDescription, CpuInfoModelStopsReadingOnceKnown)
{
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    const std::string known = "model name\t: Early\n";
    const std::string first = known + std::string(4096 - known.size(), 'x');
    const std::string rest = "\nmodel name\t: Later\n";
    ASSERT_EQ(first.size(), 4096u);
    ASSERT_EQ(write(ends[1], first.data(), first.size()), 4096);
    ASSERT_EQ(write(ends[1], rest.data(), rest.size()), static_cast<ssize_t>(rest.size()));
    close(ends[1]);
    const std::string path = "/proc/self/fd/" + std::to_string(ends[0]);
    EXPECT_EQ(os::ReadCpuInfoModelText(path.c_str(), 65536), "Early");
    char left[64] = {};
    EXPECT_EQ(read(ends[0], left, sizeof(left)), static_cast<ssize_t>(rest.size()));
    close(ends[0]);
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
