#pragma once

// The document of a JSON meta stream: the keys of names, the class table and, while reading, the
// text with the node tree built from it in one pass (nodes and values in the document's blocks,
// names and texts as views of the text) and the cursor that walks it.

#include <cstddef>
#include <cstdint>

#include "containers/DCArray.h"
#include "core/text/SameText.h"
#include "core/text/String.h"
#include "core/text/Symbol.h"
#include "streams/MetaStream_JSON.h"
#include "streams/MetaStream_JSONNode.h"
#include "streams/MetaStream_JSONTextParser.h"
#include "streams/MetaVersionInfo.h"

class MetaStream_JSON::Document
{
public:
    // The printed key of a name: the decimal text of its Symbol CRC (at most 20 digits).
    static constexpr size_t kKeyTextSize = 24;
    static size_t KeyText(uint64_t crc, char (&text)[kKeyTextSize]);
    // The key of array element n: the key of the Symbol of n's decimal text.
    static size_t ElementKeyText(int32_t n, char (&text)[kKeyTextSize]);
    // The CRC of that Symbol.
    static uint64_t ElementCrc(int32_t n);
    // The same through a cache of element keys shared by all documents (arrays repeat the same
    // indices); the key stays valid until the next call.
    JSONName ElementName(int32_t n);
    const char* ElementKey(int32_t n, size_t* pLength)
    {
        const JSONName name = ElementName(n);
        *pLength = name.mLength;
        return name.mpText;
    }
    // The key of a CRC through a small cache of recent names (members repeat their names in every
    // object). The key stays valid until the next call.
    JSONName CachedKey(uint64_t crc);
    // The key of a name's text. Member names are the same static texts over and over: a small
    // cache indexed by the text's address (and checked against the text itself) spares hashing
    // them each time. The key stays valid until the next call.
    JSONName NameKey(const char* pName)
    {
        NameCacheEntry& entry = NameEntry(pName);
        if (entry.mpName == pName)
        {
            // The same address: still the same text? (The cached copy keeps its terminator.) Names
            // are a few bytes long: a byte loop beats a call to strcmp.
            size_t i = 0;
            while (entry.mName[i] == pName[i] && pName[i] != '\0')
                ++i;
            if (entry.mName[i] == pName[i])
                return JSONName{entry.mKey, entry.mKeyLength, 0, entry.mCrc, true};
        }
        return NewNameKey(pName, entry);
    }

    explicit Document(int32_t format);
    ~Document();
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;

    // A block of size bytes for the text to read, kept by the document (node names and texts are
    // views of it); null without memory.
    char* TextBlock(size_t size);
    // Builds the tree from the whole text in the text block. False (error text in *pError) when the
    // text is not valid JSON or memory ran out; the tree may then hold part of the text.
    bool Parse(size_t length, String* pError);

    // Whether a node has this name; the first child of a node with it (and the child before that
    // one, in *ppBefore).
    bool NameIs(const Node& node, const JSONName& name)
    {
        if (node.mElement == 0)
            return node.mNameLength == name.mLength && SameText(node.mpName, name.mpText, name.mLength);
        return ElementNameIs(node, name);
    }
    // Whether the open node has this name: the same, with the key CRC of an open element worked
    // out once however many names are compared with it.
    bool CurrentNameIs(const JSONName& name)
    {
        ReadFrame& frame = Top();
        if (frame.mbHasElementCrc && name.mElement == 0 && name.mbHasCrc)
            return frame.mElementCrc == name.mCrc;
        return OpenNameIs(frame, name);
    }
    Node* FindChild(const Node& parent, const JSONName& name, Node** ppBefore);

    // A node of the document's blocks (null without memory); one no longer used may be given back.
    Node* NewNode();
    void FreeNode(Node* pNode);
    // A name's text kept in the document's blocks (for names that are not views of the text).
    JSONName KeepName(const JSONName& name);

    // The walk of a read: the open nodes from the root down, each with the times it was entered
    // (BeginObject of the open name again) and the elements handed out of it.
    struct ReadFrame
    {
        Node* mpNode = nullptr;
        int32_t mReentryCount = 0;
        int32_t mElementCounter = 0;
        uint64_t mElementCrc = 0; // of the node's key, when it is an element and the CRC is known
        bool mbHasElementCrc = false;
    };
    // The open frame and its node are kept at hand: every value read asks for them, and deriving
    // them from the path each time puts a chain of dependent loads in front of it.
    ReadFrame& Top() { return *mpTop; }
    Node* Current() { return mpCurrent; }
    bool AtRoot() const { return mReadPath.mSize <= 1; }
    int32_t ReadDepth() const { return mReadPath.mSize; }
    // The next bare value of an array (one with values left) as the node of element n, put in
    // front of its children: what a parsed element holding that value would be. Null without
    // memory (the value then stays where it was).
    Node* BareElementNode(Node& array, int32_t n);
    // Opens a child of the current node; false without memory.
    bool Enter(Node* pChild)
    {
        // Filled in place: a frame built on the stack and copied in is stored in words and loaded
        // back in wider pieces, which stalls on every element entered.
        ReadFrame* frame = mReadPath.AddDefault();
        if (!frame)
            return false;
        frame->mpNode = pChild;
        mpTop = frame;
        mpCurrent = pChild;
        return true;
    }
    // Closes the current node (never the root) and answers it.
    Node* Leave()
    {
        Node* node = mpCurrent;
        --mReadPath.mSize;
        --mpTop;
        mpCurrent = mpTop->mpNode;
        return node;
    }

    Symbol mName;
    Node mRoot;
    int32_t mLastValueIndex = -1;
    int32_t mValuePos = 0;
    int32_t mFormat = 1;
    DCArray<MetaVersionInfo> mVersionInfo;

private:
    friend class JSONTextParser;

    // The parse events (see JSONTextParser).
    bool OnBool(bool value);
    bool OnInt32(int32_t value);
    bool OnDouble(double value);
    bool OnString(const char* pRaw, size_t length, bool escaped);
    bool OnKey(const char* pRaw, size_t length, bool escaped);
    bool OnStartObject();
    bool OnEndObject();
    bool OnStartArray();
    bool OnEndArray();

    // The node a new child or scalar of the current node goes to: a new child under the pending
    // key or the next element key; null without memory.
    Node* NewChild();
    Value* NewValue();
    // A new value of the current node (null without memory), the pending key used.
    Value* NewScalar();
    void* Alloc(size_t size);
    // Starts a new block for a slot of size bytes; false without memory.
    bool NewChunk(size_t size);

    bool ElementNameIs(const Node& node, const JSONName& name);
    bool OpenNameIs(ReadFrame& frame, const JSONName& name);

    char mSpareKey[kKeyTextSize] = {};
    // The caches start zeroed (empty) with one memset: a document is made for every stream.
    struct KeyCacheEntry
    {
        uint64_t mCrc;
        uint8_t mLength; // 0: empty
        char mText[kKeyTextSize];
    };
    static constexpr size_t kKeyCacheSize = 256;
    KeyCacheEntry mKeyCache[kKeyCacheSize];
    struct NameCacheEntry
    {
        const char* mpName; // null: empty
        uint64_t mCrc;
        uint8_t mKeyLength;
        char mName[32]; // with its terminator
        char mKey[kKeyTextSize];
    };
    static constexpr int kNameCacheBits = 8;
    static constexpr size_t kNameCacheSize = size_t{1} << kNameCacheBits;
    NameCacheEntry mNameCache[kNameCacheSize];
    NameCacheEntry& NameEntry(const char* pName)
    {
        // Names lie a few bytes apart: a multiplicative hash spreads neighbouring addresses.
        const uintptr_t address = reinterpret_cast<uintptr_t>(pName);
        return mNameCache[(address * 0x9E3779B97F4A7C15ull) >> (64 - kNameCacheBits)];
    }
    // A name met for the first time at its address (or whose text there changed): hashed and kept.
    JSONName NewNameKey(const char* pName, NameCacheEntry& entry);

    // While parsing: the key met last, not yet given to a node, and the nodes open from the root
    // down with the ends of their lists (a node is open at most once per bracket level).
    JSONName mPendingKey;
    bool mbHasPendingKey = false;
    struct ParseFrame
    {
        Node* mpNode;
        Node* mpLastChild;
        Value* mpLastValue;
        bool mbValues; // scalars go to the node's values: it is an array or its value list is open
    };
    // In the document's blocks while parsing: each bracket level opens at most one node.
    static constexpr int32_t kParsePathSize = JSONTextParser::kMaxDepth + 2;
    ParseFrame* mParsePath = nullptr;
    ParseFrame* mpParseTop = nullptr;
    void AppendChild(Node* pChild);
    void AppendValue(ParseFrame& frame, Value* pValue);
    // What each open bracket opened (in the document's blocks while parsing, one per level).
    enum class Opened : uint8_t
    {
        eNothing,    // the document's outer object or array, or a list inside a value list
        eNode,       // a child node, closed with the bracket
        eStreamData, // the "Stream Data" list of the current node
    };
    Opened* mOpened = nullptr;
    int32_t mBracketDepth = 0;
    bool OpenNode(Node* pChild);
    void CloseBracket();

    DCArray<ReadFrame> mReadPath;
    ReadFrame* mpTop = nullptr;
    Node* mpCurrent = nullptr;

    char* mpText = nullptr;
    size_t mTextCapacity = 0;
    struct Chunk;
    Chunk* mpChunks = nullptr;
    char* mpChunkFree = nullptr;
    size_t mChunkLeft = 0;
    void* mpFreeNodes = nullptr; // freed nodes, linked through their first word
};
