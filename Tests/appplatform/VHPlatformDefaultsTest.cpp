#include "core/thread/PlatformProcessorInfo.h"
#include "core/thread/VHPlatform.h"

#include <gtest/gtest.h>

namespace
{

// A platform that keeps every default, except the two answers the derived defaults build on.
class LanguagePlatform : public VHPlatform
{
public:
    int32_t GetSystemLanguageIndex() override { return mIndex; }
    void GetUserDataFolder(String& folder, const String& profile) override
    {
        folder = "/users/";
        folder.append(profile);
        folder.append("/");
    }
    int32_t mIndex = 0;
};

TEST(VHPlatformDefaults, LanguageCodeNames)
{
    const char* const names[] = {"english",
                                 "french",
                                 "italian",
                                 "german",
                                 "spanish",
                                 "japanese",
                                 "dutch",
                                 "chinese",
                                 "korean",
                                 "portuguese",
                                 "russian",
                                 "polish",
                                 "traditional_chinese",
                                 "arabic"};
    static_assert(sizeof(names) / sizeof(names[0]) == VHPlatform::kLanguageCount);
    LanguagePlatform platform;
    for (int32_t index = -2; index <= VHPlatform::kLanguageCount; ++index)
    {
        const bool inside = index >= 0 && index < VHPlatform::kLanguageCount;
        const char* expected = inside ? names[index] : "english";
        EXPECT_STREQ(VHPlatform::GetLanguageCodeName(index), expected) << index;
        platform.mIndex = index;
        EXPECT_STREQ(platform.GetSystemLanguage().c_str(), expected) << index;
    }
}

TEST(VHPlatformDefaults, AnswersOfAPlatformWithoutServices)
{
    LanguagePlatform platform;
    String folder;
    platform.GetCloudUserFolder(folder, String("p1"));
    EXPECT_STREQ(folder.c_str(), "/users/p1/");

    uint64_t bytes = 77;
    EXPECT_FALSE(platform.GetDiskCacheFreeSpace(bytes));
    EXPECT_EQ(bytes, 77u);
    String value("kept");
    EXPECT_FALSE(platform.GetRegistryValue(String("k"), String("n"), value));
    EXPECT_STREQ(value.c_str(), "kept");
    EXPECT_FALSE(platform.SetRegistryValue(String("k"), String("n"), String("v")));
    int32_t stat = 5;
    EXPECT_FALSE(platform.GetStatInt(String("s"), stat));
    EXPECT_EQ(stat, 5);

    PlatformUser* user = reinterpret_cast<PlatformUser*>(&platform);
    platform.GetSignedInUser(user);
    EXPECT_EQ(user, nullptr);
    EXPECT_STREQ(platform.GetPlatformString().c_str(), "PC");
    EXPECT_TRUE(platform.GetMachineID().empty());
    EXPECT_TRUE(platform.IsUserStorageAvailable());
    EXPECT_TRUE(platform.IsUserSignedIn());
    EXPECT_TRUE(platform.IsRunningFromPack());
    EXPECT_TRUE(platform.HasJoystick());
    EXPECT_TRUE(platform.SupportsInputEvent(520));
    EXPECT_TRUE(platform.Initialize());
    EXPECT_FALSE(platform.IsConnectedToInternet());
    EXPECT_FALSE(platform.IsSuspended());
    EXPECT_EQ(platform.GetFreeDiskSpace(), 0u);

    // The device record stays as the caller initialised it.
    PlatformDeviceInfo info;
    platform.GetDeviceInfo(info);
    EXPECT_EQ(info.processorCount, 1);
    EXPECT_TRUE(info.deviceType.empty());
}

} // namespace
