#include "app/platform/LocaleQueries.h"
#include "app/platform/MachineId.h"
#include "app/platform/SystemErrorText.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>

#if ENGINE_TEST_HAVE_OPENSSL
#include <openssl/evp.h>
#include <openssl/hmac.h>
#endif

namespace
{

TEST(SystemErrorText, ResultCodesGetTheirFallbackTexts)
{
    const struct
    {
        uint32_t code;
        const char* text;
    } cases[] = {
        {0x80040201u, "IDispatch error #1"},
        {0x80040300u, "IDispatch error #256"},
        {0x8004FFFFu, "IDispatch error #65023"},
        {0x80040200u, "Unknown error 0x80040200"},
        {0x80050000u, "Unknown error 0x80050000"},
        {0x887A0005u, "Unknown error 0x887A0005"},
        {0u, "Unknown error 0x0"},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(ErrorTextFromHResult(c.code).c_str(), c.text) << std::hex << c.code;
}

TEST(SystemErrorText, SystemErrorsUseTheSystemMessages)
{
    EXPECT_STREQ(FormatSystemErrorText(ENOENT).c_str(), std::strerror(ENOENT));
    errno = EACCES;
    EXPECT_STREQ(FormatSystemErrorText(0).c_str(), std::strerror(EACCES));
    errno = ENOTDIR;
    EXPECT_STREQ(ReportLastError().c_str(), std::strerror(ENOTDIR));
    EXPECT_EQ(errno, ENOTDIR);
}

TEST(LocaleQueries, LanguageIndexOfTheLocale)
{
    const struct
    {
        const char* locale;
        int32_t index;
    } cases[] = {
        {"en_US.UTF-8", 0}, {"fr_CA.UTF-8", 1}, {"it_IT", 2},       {"de_AT@euro", 3}, {"es_MX", 4}, {"ja_JP.eucJP", 5},
        {"nl_BE", 6},       {"zh_CN", 7},       {"zh_TW.UTF-8", 7}, {"ko_KR", 8},      {"pt_BR", 9}, {"ru_RU", 10},
        {"pl_PL", 11},      {"ar_EG", 13},      {"sv_SE", 0},       {"C", 0},          {"", 0},      {nullptr, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetLanguageIndexOfLocale(c.locale), c.index) << (c.locale ? c.locale : "null");
}

TEST(LocaleQueries, RegionOfTheLocale)
{
    const struct
    {
        const char* locale;
        const char* region;
    } cases[] = {
        {"en_US.UTF-8", "NA"}, {"fr_CA", "NA"}, {"es_MX", "NA"}, {"en_GB", "OTHER"},
        {"es_ES", "OTHER"},    {"en", "OTHER"}, {"C", "OTHER"},  {"", "OTHER"},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(GetRegionText(GetGeoIdOfLocale(c.locale)), c.region) << c.locale;
    const struct
    {
        int32_t geoId;
        const char* region;
    } ids[] = {{244, "NA"}, {39, "NA"}, {166, "NA"}, {0, "OTHER"}, {242, "OTHER"}, {-1, "OTHER"}};
    for (const auto& c : ids)
        EXPECT_STREQ(GetRegionText(c.geoId), c.region) << c.geoId;
}

TEST(MachineId, IsAKeyedHashOfTheMachineId)
{
    const String key("application key");
    const char id[] = "0123456789abcdef0123456789abcdef\n";
    const String value = MachineIdFromText(key, id, sizeof(id) - 1);
    ASSERT_FALSE(value.empty());
    for (size_t i = 0; i < value.length(); ++i)
        EXPECT_TRUE(value[i] >= '0' && value[i] <= '9') << value.c_str();
    // The line end of the id file is not part of the id; the key and the id both change the value.
    EXPECT_EQ(MachineIdFromText(key, id, sizeof(id) - 2), value);
    EXPECT_NE(MachineIdFromText(String("other key"), id, sizeof(id) - 1), value);
    EXPECT_NE(MachineIdFromText(key, "1123456789abcdef0123456789abcdef", 32), value);
    EXPECT_STREQ(MachineIdFromText(key, "", 0).c_str(), "0");
    EXPECT_STREQ(MachineIdFromText(key, " \n\t\r\n", 5).c_str(), "0");
#if ENGINE_TEST_HAVE_OPENSSL
    unsigned char mac[EVP_MAX_MD_SIZE];
    unsigned int macLength = 0;
    ASSERT_NE(HMAC(EVP_sha256(), key.c_str(), static_cast<int>(key.length()),
                   reinterpret_cast<const unsigned char*>(id), sizeof(id) - 2, mac, &macLength),
              nullptr);
    uint64_t expected = 0;
    for (int i = 0; i < 8; ++i)
        expected = (expected << 8) | mac[i];
    EXPECT_EQ(std::string(value.c_str()), std::to_string(expected));
#endif
}

} // namespace
