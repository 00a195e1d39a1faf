// SyncFs manifests: what the JSON reader takes from a manifest, which documents are valid (the same
// whatever pieces the bytes arrive in), the MD5 index with its chains, copies and equality.

#include "network/syncfs/SyncFsManifest.h"

#include "streams/DataStream.h"
#include "streams/MemoryStreams.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace syncfs_manifest_test
{

using SyncFs::FileInfo;
using SyncFs::Manifest;
using SyncFs::ManifestParser;

const std::string kMd5A = "0123456789abcdef0123456789abcdef";
const std::string kMd5B = "fedcba9876543210fedcba9876543210";

std::string Entry(const std::string& name, const std::string& md5, const std::string& length,
                  const std::string& url = "http://h/c")
{
    return "{\"name\":\"" + name + "\",\"url\":\"" + url + "\",\"md5\":\"" + md5 + "\",\"content-length\":" + length +
           "}";
}

std::string Objects(const std::vector<std::string>& entries, const std::string& fsk = "k")
{
    std::string json = "{\"fsk\":\"" + fsk + "\",\"objects\":[";
    for (size_t i = 0; i < entries.size(); ++i)
        json += (i == 0 ? "" : ",") + entries[i];
    return json + "]}";
}

bool ParseText(Manifest& manifest, std::string text)
{
    Ptr<DataStream> stream = CreateNamedBufferStream(Symbol("manifest under test"), text.data(), text.size());
    return manifest.ParseStream(stream);
}

// The parser alone, without the check of names and MD5 texts, over the bytes cut at the offsets.
bool ParsePieces(Manifest& manifest, const std::string& text, const std::vector<size_t>& cuts)
{
    manifest.Clear();
    ManifestParser parser(&manifest);
    return parser.ParsePieces(text.data(), text.size(), cuts.data(), cuts.size());
}

struct ParseCase
{
    const char* what;
    std::string json;
    bool valid;
    size_t entries;
};

class SyncFsManifestTest : public ::testing::Test
{
};

TEST_F(SyncFsManifestTest, DocumentsAreValidOrNotWhateverTheirPieces)
{
    const std::string big(3000, ' ');
    const std::vector<ParseCase> cases = {
        {"empty input", "", true, 0},
        {"white space and a comment only", "  /* nothing */ \n", true, 0},
        {"a root array", "[1,2,{\"objects\":[]}]", true, 0},
        {"a root number", "42", true, 0},
        {"an object without objects", "{\"fsk\":\"x\"}", true, 0},
        {"two entries", Objects({Entry("a", kMd5A, "1"), Entry("b", kMd5B, "2")}), true, 2},
        {"comments between tokens", "{/*c*/\"objects\"://line\n[" + Entry("a", kMd5A, "1") + "]}", true, 1},
        {"the largest int32 length", Objects({Entry("a", kMd5A, "2147483647")}), true, 1},
        {"the smallest int32 length", Objects({Entry("a", kMd5A, "-2147483648")}), true, 1},
        {"a length of 2^31", Objects({Entry("a", kMd5A, "2147483648")}), false, 0},
        {"a length below int32", Objects({Entry("a", kMd5A, "-2147483649")}), false, 0},
        {"cut off inside an entry", "{\"objects\":[{\"name\":\"a\"", false, 0},
        {"cut off after a key", "{\"objects\":", false, 0},
        {"an open array", "[", false, 0},
        {"invalid UTF-8 in a string", "{\"fsk\":\"\xff\xfe\"}", false, 0},
        {"a syntax error", "{\"objects\" 1}", false, 0},
        {"white space beyond a piece", "{" + big + "\"objects\":[" + big + Entry("a", kMd5A, "1") + "]}", true, 1},
    };
    for (const ParseCase& c : cases)
    {
        Manifest whole;
        EXPECT_EQ(ParseText(whole, c.json), c.valid) << c.what;
        EXPECT_EQ(whole.mbValid, c.valid) << c.what;
        if (c.valid)
        {
            EXPECT_EQ(whole.mFiles.size(), c.entries) << c.what;
        }
        // Every single cut, and every byte alone, give the same answer.
        for (size_t cut = 0; cut <= c.json.size(); ++cut)
        {
            Manifest pieces;
            ASSERT_EQ(ParsePieces(pieces, c.json, {cut}), c.valid) << c.what << " cut at " << cut;
            if (c.valid)
            {
                ASSERT_EQ(pieces.mFiles.size(), c.entries) << c.what << " cut at " << cut;
            }
        }
        std::vector<size_t> everyByte;
        for (size_t i = 1; i < c.json.size(); ++i)
            everyByte.push_back(i);
        Manifest bytes;
        EXPECT_EQ(ParsePieces(bytes, c.json, everyByte), c.valid) << c.what << " byte by byte";
    }
}

TEST_F(SyncFsManifestTest, EntriesTakeTheListedKeysOfTheirTypeOnly)
{
    Manifest manifest;
    const std::string json = "{\"fsk\":\"key-1\",\"objects\":[1,\"a\",{},"
                             "{\"name\":\"f.txt\",\"url\":\"http://h/f\",\"md5\":\"" +
                             kMd5A +
                             "\",\"content-length\":12.5,\"extra\":{\"name\":\"nested\"}},"
                             "{\"Name\":\"no\",\"MD5\":\"no\",\"name\":7,\"content-length\":\"12\"},"
                             "{\"name\":\"first\",\"name\":\"second\",\"content-length\":-1}],"
                             "\"other\":{\"objects\":[{\"name\":\"ignored\"}]}}";
    ASSERT_TRUE(ParsePieces(manifest, json, {}));
    EXPECT_EQ(std::string(manifest.mFsk.c_str()), "key-1");
    ASSERT_EQ(manifest.mFiles.size(), 4u);
    std::vector<const FileInfo*> entries(manifest.mFiles.begin(), manifest.mFiles.end());
    // {} becomes an entry with empty texts; 1 and "a" are no entries.
    EXPECT_TRUE(entries[0]->mName.empty() && entries[0]->mMd5.empty() && entries[0]->mUrl.empty());
    EXPECT_EQ(entries[0]->mContentLength, 0);
    EXPECT_EQ(std::string(entries[1]->mName.c_str()), "f.txt");
    EXPECT_EQ(std::string(entries[1]->mUrl.c_str()), "http://h/f");
    EXPECT_EQ(std::string(entries[1]->mMd5.c_str()), kMd5A);
    EXPECT_EQ(entries[1]->mContentLength, 0) << "a length with a fraction is no integer";
    EXPECT_TRUE(entries[2]->mName.empty() && entries[2]->mMd5.empty()) << "keys match case-sensitively, by type";
    EXPECT_EQ(entries[2]->mContentLength, 0) << "a length written as a string";
    EXPECT_EQ(std::string(entries[3]->mName.c_str()), "second") << "a key given twice keeps the last value";
    EXPECT_EQ(entries[3]->mContentLength, -1);
    EXPECT_EQ(manifest.mTotalSize, -1);
}

TEST_F(SyncFsManifestTest, AnEntryOpenAtTheEndIsNotAdded)
{
    Manifest manifest;
    EXPECT_FALSE(ParsePieces(manifest, "{\"objects\":[" + Entry("a", kMd5A, "1") + ",{\"name\":\"b\"", {}));
    EXPECT_EQ(manifest.mFiles.size(), 1u);
}

TEST_F(SyncFsManifestTest, OnlyEntriesNamingOneFileAndAnMd5TextAreAccepted)
{
    const std::vector<std::pair<std::string, bool>> cases = {
        {Entry("a.txt", kMd5A, "1"), true},
        {Entry("../x", kMd5A, "1"), false},
        {Entry("sub/a", kMd5A, "1"), false},
        {Entry("sub\\\\a", kMd5A, "1"), false},
        {Entry("..", kMd5A, "1"), false},
        {Entry("", kMd5A, "1"), false},
        {Entry("a", "0123456789ABCDEF0123456789ABCDEF", "1"), false},
        {Entry("a", "0123456789abcdef", "1"), false},
        {Entry("a", "../../../../../../etc/passwd", "1"), false},
        {"{}", false},
    };
    for (const auto& [entry, accepted] : cases)
    {
        Manifest manifest;
        EXPECT_EQ(ParseText(manifest, Objects({entry})), accepted) << entry;
    }
}

TEST_F(SyncFsManifestTest, TheIndexHoldsTheNewestEntryOfAnMd5ChainedToTheOlder)
{
    Manifest manifest;
    ASSERT_TRUE(ParseText(
        manifest, Objects({Entry("one", kMd5A, "100"), Entry("two", kMd5A, "100"), Entry("three", kMd5B, "200")})));
    const FileInfo* found = manifest.FindByMd5(String(kMd5A.c_str()));
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(std::string(found->mName.c_str()), "two");
    ASSERT_NE(found->mpNextSameMd5, nullptr);
    EXPECT_EQ(std::string(found->mpNextSameMd5->mName.c_str()), "one");
    EXPECT_EQ(found->mpNextSameMd5->mpNextSameMd5, nullptr);
    EXPECT_TRUE(manifest.HasMd5(String(kMd5B.c_str())));
    EXPECT_FALSE(manifest.HasMd5(String("0")));
    EXPECT_EQ(manifest.FindByMd5(String("0")), nullptr);
    EXPECT_EQ(manifest.mTotalSize, 400);
}

TEST_F(SyncFsManifestTest, ACopyRebuildsItsOwnIndexAndTotal)
{
    Manifest source;
    ASSERT_TRUE(ParseText(source, Objects({Entry("a", kMd5A, "100"), Entry("b", kMd5A, "200")})));
    source.mETag = "tag";
    Manifest copy;
    copy = source;
    EXPECT_EQ(copy.mTotalSize, 300);
    EXPECT_TRUE(copy.mbValid);
    EXPECT_EQ(std::string(copy.mFsk.c_str()), "k");
    EXPECT_EQ(std::string(copy.mETag.c_str()), "tag");
    const FileInfo* newest = copy.FindByMd5(String(kMd5A.c_str()));
    ASSERT_NE(newest, nullptr);
    EXPECT_NE(newest, source.FindByMd5(String(kMd5A.c_str()))) << "the copy owns its entries";
    ASSERT_NE(newest->mpNextSameMd5, nullptr);
    EXPECT_EQ(std::string(newest->mpNextSameMd5->mName.c_str()), "a");
    copy = copy;
    EXPECT_EQ(copy.mFiles.size(), 2u);
    copy.Clear();
    EXPECT_FALSE(copy.mbValid);
    EXPECT_EQ(copy.mTotalSize, 0);
    EXPECT_EQ(std::string(copy.mFsk.c_str()), "k") << "Clear keeps the fsk text and the tag";
}

TEST_F(SyncFsManifestTest, EqualityComparesValidityThenEntriesInOrder)
{
    const std::string a = Entry("a", kMd5A, "1");
    const std::string b = Entry("b", kMd5B, "2");
    struct Case
    {
        const char* what;
        std::string left;
        std::string right;
        bool equal;
    };
    const std::vector<Case> cases = {
        {"same entries", Objects({a, b}), Objects({a, b}), true},
        {"another order", Objects({a, b}), Objects({b, a}), false},
        {"another fsk", Objects({a}, "x"), Objects({a}, "y"), true},
        {"another url", Objects({a}), Objects({Entry("a", kMd5A, "1", "http://h/other")}), false},
        {"another length", Objects({a}), Objects({Entry("a", kMd5A, "2")}), false},
        {"one entry more", Objects({a}), Objects({a, b}), false},
        {"both invalid", "[", "{\"objects\":[" + a, true},
        {"one invalid", Objects({a}), "[", false},
    };
    for (const Case& c : cases)
    {
        Manifest left;
        Manifest right;
        ParseText(left, c.left);
        ParseText(right, c.right);
        right.mETag = "another tag";
        EXPECT_EQ(left == right, c.equal) << c.what;
        EXPECT_EQ(left != right, !c.equal) << c.what;
    }
}

TEST_F(SyncFsManifestTest, EventsCompareByTypeAndTheirValue)
{
    auto integer = [](int32_t value) {
        JsonEvent event(eJsonEvent_Integer);
        event.mValue.mInteger = value;
        return event;
    };
    auto real = [](double value) {
        JsonEvent event(eJsonEvent_Double);
        event.mValue.mDouble = value;
        return event;
    };
    auto boolean = [](uint8_t value) {
        JsonEvent event(eJsonEvent_Boolean);
        event.mValue.mBoolean = value;
        return event;
    };
    JsonEvent keyWithZero(eJsonEvent_MapKey);
    keyWithZero.mText = String("a\0b", 3);
    JsonEvent keyCut(eJsonEvent_MapKey);
    keyCut.mText = String("a");
    struct Case
    {
        const char* what;
        JsonEvent left;
        JsonEvent right;
        bool equal;
    };
    const std::vector<Case> cases = {
        {"equal integers", integer(5), integer(5), true},
        {"other integers", integer(5), integer(6), false},
        {"equal doubles", real(0.5), real(0.5), true},
        {"zero and minus zero", real(0.0), real(-0.0), true},
        {"other doubles", real(0.5), real(0.25), false},
        {"booleans", boolean(1), boolean(0), false},
        {"a key and a string", JsonEvent(eJsonEvent_MapKey, "x"), JsonEvent(eJsonEvent_String, "x"), false},
        {"keys", JsonEvent(eJsonEvent_MapKey, "objects"), JsonEvent(eJsonEvent_MapKey, "objects"), true},
        {"keys of other case", JsonEvent(eJsonEvent_MapKey, "objects"), JsonEvent(eJsonEvent_MapKey, "Objects"), false},
        {"a zero byte inside a key", keyWithZero, keyCut, false},
        {"start maps", JsonEvent(eJsonEvent_StartMap), JsonEvent(eJsonEvent_StartMap), true},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.left == c.right, c.equal) << c.what;
        EXPECT_EQ(c.left != c.right, !c.equal) << c.what;
    }
}

} // namespace syncfs_manifest_test
