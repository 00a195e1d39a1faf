// The network documents of one exchange: the outgoing object, the multi-document answers split into
// "<Temp>/", their manifests' results, and answers whose names or offsets would reach outside.

#include "network/NetworkDocumentCache.h"
#include "support/TestFolderLocation.h"
#include "support/network/FakeWebServices.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace
{

class NetworkDocumentCacheTest : public ::testing::Test
{
protected:
    std::string FileBytes(const std::string& name) const
    {
        std::ifstream file(mFolder.mPath / name, std::ios::binary);
        std::stringstream bytes;
        bytes << file.rdbuf();
        return bytes.str();
    }
    size_t FileCount() const
    {
        size_t count = 0;
        for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(mFolder.mPath))
            ++count;
        return count;
    }

    std::string Parse(NetworkDocumentCache& cache, const std::string& body, const char* key = "K")
    {
        String error("not run");
        cache.ParseManifest(error, String(body.c_str(), body.size()), String(key));
        return error.c_str();
    }

    static std::string Body(const std::vector<FakeServiceDocument>& documents)
    {
        return FakeWebServices::MultiDocumentBody("K", documents);
    }

    static const NetworkDocument* Find(const NetworkDocumentCache& cache, const char* name)
    {
        auto found = cache.GetDocuments().find(String(name));
        return found == cache.GetDocuments().end() ? nullptr : found->second;
    }

    TempFolder mFolder{"netdocs"};
    TestFolderLocation mTemp{mFolder.mPath, NetworkDocumentCache::kTempLocationName};
};

TEST_F(NetworkDocumentCacheTest, AddedDocumentsMakeOneObject)
{
    NetworkDocumentCache cache;
    EXPECT_STREQ(cache.GetText().c_str(), "{");
    EXPECT_TRUE(cache.AddDocument(String("token"), String("{\"a\":1}")));
    EXPECT_TRUE(cache.AddDocument(String("steam"), String("[2]")));
    EXPECT_STREQ(cache.GetText().c_str(), "{\"token\":{\"a\":1},\"steam\":[2]");
    EXPECT_STREQ(cache.Finish().c_str(), "{\"token\":{\"a\":1},\"steam\":[2]}");
    ASSERT_EQ(cache.GetDocuments().size(), 2u);
    EXPECT_EQ(Find(cache, "steam")->mFlags, 0u);
    cache.Reset();
    EXPECT_STREQ(cache.GetText().c_str(), "{");
    EXPECT_EQ(cache.GetDocuments().size(), 2u);
}

TEST_F(NetworkDocumentCacheTest, NamesThatWouldBreakTheObjectOrThatServicesRefuseAreNotAdded)
{
    const char* refused[] = {"", "a/b", "a!", "a*", "<a", "a>", "a?", "a\"b", "a\\b", "a\nb", "a\tb", "\x7f"};
    for (const char* name : refused)
    {
        NetworkDocumentCache cache;
        ASSERT_TRUE(cache.AddDocument(String("x"), String("1")));
        EXPECT_FALSE(NetworkDocumentCache::IsValidDocumentName(String(name))) << name;
        EXPECT_FALSE(cache.AddDocument(String(name), String("2"))) << name;
        EXPECT_STREQ(cache.GetText().c_str(), "{\"x\":1") << name;
        EXPECT_EQ(cache.GetDocuments().size(), 1u) << name;
    }
    EXPECT_FALSE(NetworkDocumentCache::IsValidDocumentName(String("<User>-save.1")));
    EXPECT_TRUE(NetworkDocumentCache::IsValidDocumentName(String("save.1 copy")));
}

TEST_F(NetworkDocumentCacheTest, AddingANameAgainReplacesItsDocument)
{
    NetworkDocumentCache cache;
    ASSERT_TRUE(cache.AddDocument(String("a"), String("1")));
    ASSERT_TRUE(cache.AddDocument(String("a"), String("2")));
    EXPECT_STREQ(cache.Finish().c_str(), "{\"a\":1,\"a\":2}");
    EXPECT_EQ(cache.GetDocuments().size(), 1u);
}

TEST_F(NetworkDocumentCacheTest, AResourceIsAddedWhole)
{
    {
        std::ofstream(mFolder.mPath / "doc.json", std::ios::binary) << "{\"v\":[1,2]}";
        std::ofstream(mFolder.mPath / "empty.json", std::ios::binary);
    }
    const ResourceAddress folder = mTemp.GetAddress();
    NetworkDocumentCache cache;
    EXPECT_TRUE(cache.AddDocumentFromResource(String("d"), folder.CreateChild(Symbol("doc.json"))));
    EXPECT_FALSE(cache.AddDocumentFromResource(String("e"), folder.CreateChild(Symbol("empty.json"))));
    EXPECT_FALSE(cache.AddDocumentFromResource(String("m"), folder.CreateChild(Symbol("missing.json"))));
    EXPECT_FALSE(cache.AddDocumentFromResource(String("a\"b"), folder.CreateChild(Symbol("doc.json"))));
    EXPECT_STREQ(cache.Finish().c_str(), "{\"d\":{\"v\":[1,2]}}");
    EXPECT_EQ(cache.GetDocuments().size(), 1u);
}

TEST_F(NetworkDocumentCacheTest, AnswersSetTheDocumentsStates)
{
    constexpr uint32_t kReceived = eNetworkDocument_Received;
    constexpr uint32_t kFailed = eNetworkDocument_Failed;
    const struct
    {
        std::string body;
        const char* error;
        uint32_t flags; // of "doc"
        const char* resultText;
    } cases[] = {
        {Body({{"doc", "1", "success"}}), "", kReceived, ""},
        {Body({{"doc", "1", "quota exceeded"}}), "", kReceived | kFailed, "quota exceeded"},
        {"{\"Kdoc\":1}", "Missing Manifest", kReceived | kFailed, ""},
        {"{\"Kdoc\":1,\"Kmanifest\":{}}", "", kReceived, ""},
        {"{\"Kdoc\":1,\"Kmanifest\":{\"doclist\":[{\"doc\": \"doc\",\"result\":\"success\"}]}}", "Parse Error",
         kReceived, ""},
        {"{\"Kdoc\":1,\"Kmanifest\":{\"doclist\":[]}}", "Parse Error", kReceived, ""},
    };
    for (const auto& c : cases)
    {
        NetworkDocumentCache cache;
        EXPECT_EQ(Parse(cache, c.body), c.error) << c.body;
        const NetworkDocument* doc = Find(cache, "doc");
        ASSERT_NE(doc, nullptr) << c.body;
        EXPECT_EQ(doc->mFlags, c.flags) << c.body;
        EXPECT_STREQ(doc->mResultText.c_str(), c.resultText) << c.body;
        EXPECT_EQ(FileBytes("IN_doc"), "1") << c.body;
        String text;
        EXPECT_TRUE(cache.ReadDocument(String("doc"), text).empty());
        EXPECT_STREQ(text.c_str(), "1");
    }
}

TEST_F(NetworkDocumentCacheTest, ResultsAppendInOrderAndASuccessClearsThem)
{
    NetworkDocumentCache cache;
    ASSERT_TRUE(cache.AddDocument(String("held"), String("0")));
    const std::string body = "{\"Kdoc\":[1, 2],\"Kmanifest\":{\"doclist\":[{\"doc\":\"doc\",\"result\":\"busy\"},"
                             "{\"doc\":\"doc\",\"result\":\"gone\"},{\"doc\":\"never\",\"result\":\"x\"}]}}";
    EXPECT_EQ(Parse(cache, body), "");
    EXPECT_STREQ(Find(cache, "doc")->mResultText.c_str(), "busygone");
    EXPECT_EQ(Find(cache, "never"), nullptr);
    EXPECT_EQ(Find(cache, "held")->mFlags, 0u);
    EXPECT_EQ(FileBytes("IN_doc"), "[1, 2]");

    // Received again: the state starts over and the resource is overwritten.
    EXPECT_EQ(Parse(cache, Body({{"doc", "7", "success"}})), "");
    EXPECT_EQ(Find(cache, "doc")->mFlags, static_cast<uint32_t>(eNetworkDocument_Received));
    EXPECT_TRUE(Find(cache, "doc")->mResultText.empty());
    EXPECT_EQ(FileBytes("IN_doc"), "7");
}

TEST_F(NetworkDocumentCacheTest, AnAnswerWithoutManifestFailsEveryDocument)
{
    NetworkDocumentCache cache;
    ASSERT_TRUE(cache.AddDocument(String("sent"), String("{}")));
    EXPECT_EQ(Parse(cache, "{\"Ka\":\"x\",\"Kb\":true}"), "Missing Manifest");
    for (const char* name : {"sent", "a", "b"})
        EXPECT_TRUE(Find(cache, name)->mFlags & eNetworkDocument_Failed) << name;
    EXPECT_EQ(FileBytes("IN_a"), "\"x\"");
    EXPECT_EQ(FileBytes("IN_b"), "true");
}

TEST_F(NetworkDocumentCacheTest, MalformedAnswersWriteNothingOutside)
{
    static const char kNulName[] = "{\"Ka\0b\":1,\"Kmanifest\":{}}";
    const struct
    {
        std::string body;
        const char* key;
        const char* error;
    } cases[] = {
        {"[]", "K", "Missing Body"},
        {"", "K", "Missing Body"},
        {"{", "K", "Missing Body"},
        {"{\"", "K", "Parse Error"},
        {"{\"K", "K", "Parse Error"},
        {"{\"Kdoc", "K", "Parse Error"},
        {"{\"Kdoc\"", "K", "Parse Error"},
        {"{\"Kdoc\":", "K", "Parse Error"},
        {"{\"Kdoc\":}", "K", "Parse Error"},
        {"{\"K\":1}", "K", "Parse Error"},
        {"{\"Kdoc\":K", "K", "Parse Error"},
        {"{\"Kdoc\":1}", "", "Parse Error"},
        {"{\"KeyLongerThanTheBody", "KeyLongerThanTheBodyAndMore", "Parse Error"},
        {"{\"K../x\":1,\"Kmanifest\":{}}", "K", "Parse Error"},
        {"{\"Ka/b\":1,\"Kmanifest\":{}}", "K", "Parse Error"},
        {"{\"Ka\\\\b\":1,\"Kmanifest\":{}}", "K", "Parse Error"},
        {"{\"Kc:\":1,\"Kmanifest\":{}}", "K", "Parse Error"},
        {"{\"K.\":1,\"Kmanifest\":{}}", "K", "Parse Error"},
        {"{\"K..\":1,\"Kmanifest\":{}}", "K", "Parse Error"},
        {std::string(kNulName, sizeof(kNulName) - 1), "K", "Parse Error"},
        {"{\"K" + std::string(256, 'n') + "\":1,\"Kmanifest\":{}}", "K", "Parse Error"},
        {"{\"Kdoc\":1,\"Kmanifest\":{\"doclist\":[{\"doc\":\"doc\"", "K", "Parse Error"},
        {"{\"Kdoc\":1,\"Kmanifest\":{\"doclist\":[{\"doc\":\"\",\"result\":\"success\"}]}}", "K", "Parse Error"},
    };
    for (const auto& c : cases)
    {
        NetworkDocumentCache cache;
        EXPECT_EQ(Parse(cache, c.body, c.key), c.error) << c.body;
        // Only a well-formed part before the fault is written.
        for (const auto& entry : std::filesystem::directory_iterator(mFolder.mPath))
            EXPECT_EQ(entry.path().filename(), "IN_doc") << c.body;
    }
    EXPECT_FALSE(std::filesystem::exists(mFolder.mPath.parent_path() / "IN_x"));

    // A longest allowed name is one file-name component and is written.
    NetworkDocumentCache cache;
    const std::string longest(NetworkDocumentCache::kMaxReceivedNameBytes - 3, 'n');
    EXPECT_EQ(Parse(cache, "{\"K" + longest + "\":1,\"Kmanifest\":{}}"), "");
    EXPECT_EQ(FileBytes("IN_" + longest), "1");
}

TEST_F(NetworkDocumentCacheTest, AFailedPartKeepsWhatWasHandledBeforeIt)
{
    NetworkDocumentCache cache;
    EXPECT_EQ(Parse(cache, "{\"Kfirst\":1,\"Ka/b\":2,\"Kmanifest\":{}}"), "Parse Error");
    EXPECT_EQ(Find(cache, "first")->mFlags, static_cast<uint32_t>(eNetworkDocument_Received));
    EXPECT_EQ(FileBytes("IN_first"), "1");
    EXPECT_EQ(Find(cache, "a/b"), nullptr);
}

TEST_F(NetworkDocumentCacheTest, ReadsAndAddressesOfReceivedDocuments)
{
    NetworkDocumentCache cache;
    ASSERT_TRUE(cache.AddDocument(String("sent"), String("{}")));
    ASSERT_EQ(Parse(cache, Body({{"doc", "{\"n\":\"v\"}", "success"}})), "");

    String text("unchanged");
    EXPECT_STREQ(cache.ReadDocument(String("nope"), text).c_str(), "Missing");
    EXPECT_STREQ(cache.ReadDocument(String("sent"), text).c_str(), "Missing");
    EXPECT_STREQ(text.c_str(), "unchanged");
    EXPECT_TRUE(cache.ReadDocument(String("doc"), text).empty());
    EXPECT_STREQ(text.c_str(), "{\"n\":\"v\"}");

    ResourceAddressString address;
    EXPECT_STREQ(cache.GetDocumentAddress(String("nope"), address).c_str(), "Missing");
    EXPECT_TRUE(cache.GetDocumentAddress(String("doc"), address).empty());
    EXPECT_STREQ(address.mName.c_str(), "IN_doc");
    EXPECT_EQ(ResourceAddress(address), mTemp.GetAddress().CreateChild(Symbol("IN_doc")));
}

TEST_F(NetworkDocumentCacheTest, ReceivedResourcesOutliveTheCache)
{
    {
        NetworkDocumentCache cache;
        ASSERT_TRUE(cache.AddDocument(String("sent"), String("{}")));
        ASSERT_EQ(Parse(cache, Body({{"doc", "5", "success"}})), "");
    }
    EXPECT_EQ(FileBytes("IN_doc"), "5");
    EXPECT_EQ(FileCount(), 1u);
}

} // namespace

TEST(NetworkDocumentCache, WithoutTheTemporaryLocationNothingIsParsed)
{
    NetworkDocumentCache cache;
    String error;
    cache.ParseManifest(error, String("{\"Kdoc\":1,\"Kmanifest\":{}}"), String("K"));
    EXPECT_STREQ(error.c_str(), "Parse Error");
    EXPECT_TRUE(cache.GetDocuments().empty());
}
