#pragma once

// The document of a JSON meta stream: the node tree with its cursor and value positions, the class
// table, and building the tree from JSON text.

#include <cstddef>
#include <cstdint>

#include "containers/DCArray.h"
#include "core/text/String.h"
#include "core/text/Symbol.h"
#include "streams/MetaStream_JSON.h"
#include "streams/MetaStream_JSONNode.h"
#include "streams/MetaStream_JSONTextParser.h"
#include "streams/MetaVersionInfo.h"

class MetaStream_JSON::Document : private JSONTextParser::Handler
{
public:
    // The printed key of a name: the decimal text of its Symbol CRC (at most 20 digits).
    static constexpr size_t kKeyTextSize = 24;
    static size_t KeyText(uint64_t crc, char (&text)[kKeyTextSize]);
    // The key of array element n: the key of the Symbol of n's decimal text.
    static size_t ElementKeyText(int32_t n, char (&text)[kKeyTextSize]);
    // The same through this document's cache of element keys (arrays repeat the same indices).
    const char* ElementKey(int32_t n, size_t* pLength);
    // KeyText through a small cache of recent names (members repeat their names in every object).
    size_t CachedKeyText(uint64_t crc, char (&text)[kKeyTextSize]);
    // The key of a name's text. Member names are the same static texts over and over: a small
    // cache indexed by the text's address (and checked against the text itself) spares hashing
    // them each time. The key stays valid until the next call.
    const char* NameKey(const char* pName, size_t* pLength);

    explicit Document(int32_t format);
    ~Document() override;
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;

    // Builds the tree from a whole text. False (error text in *pError) when the text is not valid
    // JSON or memory ran out; the tree may then hold part of the text.
    bool Parse(const char* pText, size_t length, String* pError);

    // Nodes and values live in blocks owned by the document (a large graph has hundreds of
    // thousands of them); freed ones are reused. Null without memory.
    Node* NewNode();
    Value* NewValue();
    // Destroys a node with its children and values, or one value.
    void FreeNode(Node* pNode);
    void FreeValue(Value* pValue);

    Symbol mName;
    String mPendingKey;
    bool mbHasPendingKey = false;
    Node mRoot;
    Node* mpCurrent = nullptr;
    int32_t mLastValueIndex = -1;
    int32_t mValuePos = 0;
    int32_t mFormat = 1;
    DCArray<MetaVersionInfo> mVersionInfo;

private:
    Node* ValueNode();
    bool AddScalar(Value* pValue);

    bool OnBool(bool value) override;
    bool OnInt32(int32_t value) override;
    bool OnDouble(double value) override;
    bool OnString(const char* pText, size_t length) override;
    bool OnKey(const char* pText, size_t length) override;
    bool OnStartObject() override;
    bool OnEndObject() override;
    bool OnStartArray() override;
    bool OnEndArray() override;

    void* AllocSlot(size_t size);

    struct ElementKeyEntry
    {
        char mText[kKeyTextSize];
        uint8_t mLength;
    };
    static constexpr int32_t kMaxCachedElementKeys = 1 << 16;
    // Element n at index n - 1; kept by the thread for all its documents, as the keys never change.
    static thread_local DCArray<ElementKeyEntry> sElementKeys;
    char mSpareKey[kKeyTextSize] = {};
    struct KeyCacheEntry
    {
        uint64_t mCrc = 0;
        uint8_t mLength = 0; // 0: empty
        char mText[kKeyTextSize];
    };
    static constexpr size_t kKeyCacheSize = 256;
    KeyCacheEntry mKeyCache[kKeyCacheSize];
    struct NameCacheEntry
    {
        const char* mpName = nullptr;
        uint8_t mNameLength = 0;
        uint8_t mKeyLength = 0;
        char mName[32];
        char mKey[kKeyTextSize];
    };
    static constexpr int kNameCacheBits = 8;
    static constexpr size_t kNameCacheSize = size_t{1} << kNameCacheBits;
    NameCacheEntry mNameCache[kNameCacheSize];

    int32_t mParsedValues = 0;
    struct Chunk;
    Chunk* mpChunks = nullptr;
    char* mpChunkFree = nullptr;
    size_t mChunkLeft = 0;
    void* mpFreeNodes = nullptr;  // freed slots, linked through their first word
    void* mpFreeValues = nullptr;
};
