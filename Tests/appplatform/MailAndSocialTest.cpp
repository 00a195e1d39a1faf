// The PC's mail service answers that there is nothing; the social-network service is enabled,
// answers token requests with success and no token, and reads its application id as a signed
// 64-bit number.

#include "app/platform/MailService.h"
#include "app/platform/SocialService.h"

#include <gtest/gtest.h>

TEST(MailService, ThePcServiceHoldsNothing)
{
    VHGMail* mail = VHGMail::Get();
    ASSERT_NE(mail, nullptr);
    EXPECT_EQ(mail, VHGMail::Get());
    for (const int32_t id : {-1, 0, 1, 42})
    {
        EXPECT_EQ(mail->FindContact(id), nullptr);
        EXPECT_EQ(mail->FindAuthoredEmail(id), nullptr);
        mail->DeleteAuthoredEmail(id);
    }
    Set<int32_t> ids;
    ids.insert(7);
    mail->GetAllContactIds(ids);
    EXPECT_TRUE(ids.empty());
    mail->Shutdown();
}

TEST(SocialService, AppIdIsASigned64BitNumberAtTheStart)
{
    const struct
    {
        const char* text;
        int64_t id;
    } cases[] = {{"42x", 42},
                 {"", 0},
                 {"-5", -5},
                 {"1099511627776", int64_t{1} << 40},
                 {"abc", 0},
                 {"  17", 17},
                 {"9223372036854775807", INT64_MAX},
                 {"9223372036854775808", 0}, // does not fit: no id
                 {"-9223372036854775809", 0}};
    VHFacebook_Browser service;
    for (const auto& c : cases)
    {
        service.SetAppId(String("123"));
        service.SetAppId(String(c.text));
        EXPECT_EQ(service.GetAppId(), c.id) << c.text;
    }
}

TEST(SocialService, BrowserServiceIsEnabledAndHasNoToken)
{
    DestroySocialService();
    EXPECT_EQ(GetSocialService(), nullptr);
    CreateSocialService();
    VHFacebook* service = GetSocialService();
    ASSERT_NE(service, nullptr);
    CreateSocialService(); // kept: a restart makes none
    EXPECT_EQ(GetSocialService(), service);
    EXPECT_TRUE(service->IsEnabled());
    String token("unchanged");
    EXPECT_TRUE(service->RequestAccessToken(token, nullptr));
    EXPECT_EQ(token, String("unchanged"));
    EXPECT_TRUE(service->GetAccessToken().empty());
    service->SetPermissions(String("email"));
    EXPECT_EQ(service->GetPermissions(), String("email"));
    DestroySocialService();
    EXPECT_EQ(GetSocialService(), nullptr);
}
