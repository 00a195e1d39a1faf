#include "os/FolderPath.h"
#include "os/RegistryFile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace
{

using os::RegistryFile;

TEST(RegistryFile, ValuesRoundTripThroughTheText)
{
    RegistryFile registry;
    ASSERT_TRUE(registry.Set("Software\\Varnholt Games\\My Game", "SaveGameFolderName", "My Game"));
    ASSERT_TRUE(registry.Set("Software\\Varnholt Games\\Other", "Path", "C:\\Games\\x"));
    ASSERT_TRUE(registry.Set("Software\\Varnholt Games\\Other", "Lines", "one\ntwo\r\tthree\x7f"));
    ASSERT_TRUE(registry.Set("Software\\Varnholt Games\\Other", "", "default value"));
    const std::string text = registry.Serialize();

    RegistryFile read;
    EXPECT_EQ(read.Parse(text.data(), text.size()), 0u);
    EXPECT_EQ(read.Count(), 4u);
    EXPECT_EQ(read.Serialize(), text);
    const struct
    {
        const char* key;
        const char* name;
        const char* value;
    } cases[] = {
        {"Software\\Varnholt Games\\My Game", "SaveGameFolderName", "My Game"},
        {"software/varnholt games/my game/", "savegamefoldername", "My Game"}, // case and separators
        {"Software\\Varnholt Games\\Other", "Path", "C:\\Games\\x"},
        {"Software\\Varnholt Games\\Other", "Lines", "one\ntwo\r\tthree\x7f"},
        {"Software\\Varnholt Games\\Other", "", "default value"},
    };
    for (const auto& c : cases)
    {
        std::string value;
        EXPECT_TRUE(read.Get(c.key, c.name, value)) << c.key << " " << c.name;
        EXPECT_EQ(value, c.value) << c.key << " " << c.name;
    }
}

TEST(RegistryFile, MissingValuesLeaveTheOutputAlone)
{
    RegistryFile registry;
    ASSERT_TRUE(registry.Set("A", "x", "1"));
    std::string value = "unchanged";
    EXPECT_FALSE(registry.Get("A", "y", value));
    EXPECT_FALSE(registry.Get("B", "x", value));
    EXPECT_EQ(value, "unchanged");
}

TEST(RegistryFile, KeysAndNamesCannotChangeTheFileStructure)
{
    const struct
    {
        const char* key;
        const char* name;
        const char* storedKey;
        const char* storedName;
    } cases[] = {
        {"A]\n[B", "x", "A___B", "x"}, // brackets and the line break all become _
        {"A", "x=y", "A", "x_y"},      {"A", "[x]", "A", "_x]"},      {"A", "#x", "A", "_x"},
        {"A", ";x", "A", "_x"},        {"A", "x\ny=z", "A", "x_y_z"}, {"//A\\\\B//", "x", "A\\B", "x"},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(RegistryFile::SanitizeKey(c.key), c.storedKey) << c.key;
        EXPECT_EQ(RegistryFile::SanitizeName(c.name), c.storedName) << c.name;
        RegistryFile registry;
        ASSERT_TRUE(registry.Set(c.key, c.name, "v"));
        const std::string text = registry.Serialize();
        RegistryFile read;
        EXPECT_EQ(read.Parse(text.data(), text.size()), 0u) << text;
        EXPECT_EQ(read.Count(), 1u) << text;
        std::string value;
        EXPECT_TRUE(read.Get(c.storedKey, c.storedName, value)) << text;
    }
}

TEST(RegistryFile, SetRefusesWhatCannotBeStored)
{
    RegistryFile registry;
    EXPECT_FALSE(registry.Set("", "x", "v"));
    EXPECT_FALSE(registry.Set("\\//", "x", "v"));
    EXPECT_FALSE(registry.Set("A", "x", std::string(RegistryFile::kMaxValueBytes + 1, 'v')));
    EXPECT_FALSE(registry.Set("A", std::string(RegistryFile::kMaxNameBytes + 1, 'n'), "v"));
    EXPECT_FALSE(registry.Set(std::string(RegistryFile::kMaxKeyBytes + 1, 'k'), "x", "v"));
    EXPECT_TRUE(registry.Set("A", "x", std::string(RegistryFile::kMaxValueBytes, 'v')));
    EXPECT_EQ(registry.Count(), 1u);

    for (size_t i = registry.Count(); i < RegistryFile::kMaxEntries; ++i)
        ASSERT_TRUE(registry.Set("Full", std::to_string(i), "v"));
    EXPECT_FALSE(registry.Set("Full", "one more", "v"));
    EXPECT_TRUE(registry.Set("A", "x", "replacing an existing value still works"));
}

TEST(RegistryFile, HostileLinesAreRefusedOneByOne)
{
    const struct
    {
        const char* text;
        size_t refused;
        size_t kept;
    } cases[] = {
        {"", 0, 0},
        {"# comment\n; comment\n\n[A]\nx=1\n", 0, 1},
        {"x=1\n", 1, 0},                         // value outside a key
        {"[A\nx=1\n", 2, 0},                     // unterminated key, then no key
        {"[]\nx=1\n", 2, 0},                     // empty key
        {"[A]\njunk\nx=1\n", 1, 1},              // neither key nor value
        {"[A]\nx=bad\\q\ny=\\x4\nz=\\\n", 3, 0}, // bad escapes
        {"[A]\r\nx=1\r\n", 0, 1},                // Windows line ends
        {"[A]\nx=1\nX=2\n", 0, 1},               // a later value replaces one of the same name
        {"[A]\nx=\\x41\\x7f\\n\n", 0, 1},
    };
    for (const auto& c : cases)
    {
        RegistryFile registry;
        std::string problem;
        EXPECT_EQ(registry.Parse(c.text, std::strlen(c.text), &problem), c.refused) << c.text;
        EXPECT_EQ(registry.Count(), c.kept) << c.text;
        EXPECT_EQ(problem.empty(), c.refused == 0) << c.text;
    }
    RegistryFile registry;
    std::string value;
    const char text[] = "[A]\nx=\\x41\\x7f\\n\nX=2\n";
    registry.Parse(text, sizeof(text) - 1);
    ASSERT_TRUE(registry.Get("a", "x", value));
    EXPECT_EQ(value, "2");

    const std::string huge(RegistryFile::kMaxFileBytes + 1, 'x');
    EXPECT_EQ(registry.Parse(huge.data(), huge.size()), 1u);
    EXPECT_EQ(registry.Count(), 0u);
}

struct RegistryFileOnDisk : ::testing::Test
{
    void SetUp() override
    {
        mFolder = std::filesystem::temp_directory_path() /
                  ("engine_registry_" + std::to_string(getpid()) + "_" + std::to_string(sSequence++));
        std::filesystem::remove_all(mFolder);
    }
    void TearDown() override
    {
        std::error_code error;
        std::filesystem::remove_all(mFolder, error);
    }
    std::string PathOf(const char* name) const { return (mFolder / name).string(); }

    static inline int sSequence = 0;
    std::filesystem::path mFolder;
};

TEST_F(RegistryFileOnDisk, SaveCreatesFoldersAndLoadReadsItBack)
{
    const std::string path = PathOf("config/Varnholt Games/registry.txt");
    RegistryFile registry;
    ASSERT_TRUE(registry.Set("Software\\Varnholt Games\\G", "x", "value"));
    ASSERT_TRUE(os::SaveRegistryFile(path, registry));
    EXPECT_FALSE(std::filesystem::exists(path + ".new"));

    RegistryFile read;
    size_t refused = 7;
    ASSERT_TRUE(os::LoadRegistryFile(path, read, &refused));
    EXPECT_EQ(refused, 0u);
    std::string value;
    EXPECT_TRUE(read.Get("Software\\Varnholt Games\\G", "x", value));
    EXPECT_EQ(value, "value");
    EXPECT_EQ(std::filesystem::status(path).permissions() & std::filesystem::perms::others_read,
              std::filesystem::perms::none);
}

TEST_F(RegistryFileOnDisk, AMissingFileIsEmptyAndATooLargeOneIsRefused)
{
    RegistryFile registry;
    ASSERT_TRUE(registry.Set("A", "x", "1"));
    EXPECT_TRUE(os::LoadRegistryFile(PathOf("missing.txt"), registry));
    EXPECT_EQ(registry.Count(), 0u);

    std::filesystem::create_directories(mFolder);
    {
        std::ofstream big(PathOf("big.txt"), std::ios::binary);
        big << "[A]\n" << std::string(RegistryFile::kMaxFileBytes, 'x');
    }
    std::string problem;
    EXPECT_FALSE(os::LoadRegistryFile(PathOf("big.txt"), registry, nullptr, &problem));
    EXPECT_FALSE(problem.empty());
    EXPECT_EQ(registry.Count(), 0u);

    EXPECT_FALSE(os::SaveRegistryFile("", registry));
    EXPECT_FALSE(os::SaveRegistryFile("/proc/no/such/registry.txt", registry));
}

} // namespace

namespace
{

TEST_F(RegistryFileOnDisk, FolderPathsAreMadeWholeOrReportedMissing)
{
    EXPECT_TRUE(os::CreateFolderPath(PathOf("a/b/c")));
    EXPECT_TRUE(std::filesystem::is_directory(PathOf("a/b/c")));
    EXPECT_TRUE(os::CreateFolderPath(PathOf("a/b/c/"))); // existing, with a trailing separator
    std::ofstream(PathOf("a/file")) << "x";
    EXPECT_FALSE(os::CreateFolderPath(PathOf("a/file/below")));
    EXPECT_FALSE(os::CreateFolderPath(PathOf("a/file")));
}

} // namespace
