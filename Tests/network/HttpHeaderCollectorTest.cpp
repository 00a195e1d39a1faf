#include "network/HttpETag.h"
#include "network/HttpHeaderCollector.h"
#include "network/HttpResult.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

Map<String, String> CollectLines(const std::vector<std::string>& lines)
{
    Map<String, String> headers;
    HttpHeaderCollector collector(&headers);
    for (const std::string& line : lines)
        EXPECT_EQ(collector.Collect(line.data(), line.size()), line.size());
    return headers;
}

std::string ValueOf(const Map<String, String>& headers, const char* name)
{
    auto it = headers.find(String(name));
    return it == headers.end() ? std::string("<absent>") : std::string(it->second.c_str());
}

} // namespace

TEST(HttpHeaderCollector, CollectsNamesAndValuesAsSent)
{
    const Map<String, String> headers = CollectLines({
        "HTTP/1.1 302 Found\r\n",
        "Location: http://localhost/next\r\n",
        "Set-Cookie: a=1\r\n",
        "Set-Cookie:   b=2\r\n",
        "X-Folded: first\r\n",
        " second\r\n",
        "\r\n",
        "HTTP/1.1 200 OK\r\n",
        "etag: \"v2\"",
        "\r\n",
    });
    EXPECT_EQ(ValueOf(headers, "HTTP/1.1 302 Found"), "<absent>");
    EXPECT_EQ(ValueOf(headers, "Location"), "http://localhost/next");
    EXPECT_EQ(ValueOf(headers, "Set-Cookie"), "a=1b=2");
    EXPECT_EQ(ValueOf(headers, "X-Folded"), "first second\r\n");
    EXPECT_EQ(ValueOf(headers, "HTTP/1.1 200 OK\r\n"), "");
    EXPECT_EQ(ValueOf(headers, "etag"), "\"v2\"");
    EXPECT_EQ(ValueOf(headers, "ETag"), "<absent>");
    ASSERT_NE(FindResponseHeader(headers, "ETag"), nullptr);
    EXPECT_STREQ(FindResponseHeader(headers, "ETAG")->c_str(), "\"v2\"");
    EXPECT_EQ(FindResponseHeader(headers, "X-VHG-itemKey"), nullptr);
}

TEST(HttpETag, OnlyAQuotedStrongTagCounts)
{
    struct Row
    {
        const char* name;
        const char* value;
        const char* tag;
    };
    const Row rows[] = {
        {"ETag", "\"abc\"", "abc"}, {"etag", "  \"abc\" \r\n", "abc"}, {"ETAG", "\t\"\"\t", ""},
        {"ETag", "abc", ""},        {"ETag", "W/\"abc\"", ""},         {"ETag", "\"", ""},
        {"ETag", "", ""},           {"Other", "\"abc\"", ""},
    };
    for (const Row& row : rows)
    {
        HttpResult result;
        result.mResponseHeaders[String(row.name)] = String(row.value);
        EXPECT_STREQ(Http::GetETag(result).c_str(), row.tag) << row.name << " " << row.value;
    }
}
