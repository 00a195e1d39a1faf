#include "streams/MetaStream_JSONDocument.h"

#include <atomic>
#include <cstring>
#include <new>

#include "core/text/DecimalDigits.h"
#include "core/text/SameText.h"
#include "streams/MetaStream_JSONTextParser.h"
#include "streams/MetaStream_JSONValue.h"

using Document = MetaStream_JSON::Document;
using Node = MetaStream_JSON::Node;
using Value = MetaStream_JSON::Value;

namespace
{
constexpr char kStreamDataKey[] = "Stream Data";
constexpr size_t kStreamDataKeyLength = sizeof(kStreamDataKey) - 1;

// The decimal text of value with its terminator; answers its length.
size_t Decimal(uint64_t value, char* pOut)
{
    const size_t n = WriteDecimal(value, pOut);
    pOut[n] = '\0';
    return n;
}
} // namespace

size_t Document::KeyText(uint64_t crc, char (&text)[kKeyTextSize])
{
    return Decimal(crc, text);
}

uint64_t Document::ElementCrc(int32_t n)
{
    char number[kKeyTextSize];
    if (n < 0)
    {
        number[0] = '-';
        Decimal(static_cast<uint64_t>(-static_cast<int64_t>(n)), number + 1);
    }
    else
    {
        Decimal(static_cast<uint64_t>(n), number);
    }
    return Symbol(number).GetCRC();
}

size_t Document::ElementKeyText(int32_t n, char (&text)[kKeyTextSize])
{
    return KeyText(ElementCrc(n), text);
}

JSONName Document::CachedKey(uint64_t crc)
{
    KeyCacheEntry& entry = mKeyCache[(crc ^ (crc >> 32)) & (kKeyCacheSize - 1)];
    if (entry.mLength == 0 || entry.mCrc != crc)
    {
        entry.mCrc = crc;
        entry.mLength = static_cast<uint8_t>(KeyText(crc, entry.mText));
    }
    return JSONName{entry.mText, entry.mLength, 0, crc, true};
}

JSONName Document::NewNameKey(const char* pName, NameCacheEntry& entry)
{
    const size_t length = std::strlen(pName);
    const uint64_t crc = Symbol(pName).GetCRC();
    if (length >= sizeof(entry.mName))
        return CachedKey(crc);
    entry.mpName = pName;
    entry.mCrc = crc;
    std::memcpy(entry.mName, pName, length + 1);
    entry.mKeyLength = static_cast<uint8_t>(KeyText(crc, entry.mKey));
    return JSONName{entry.mKey, entry.mKeyLength, 0, crc, true};
}

namespace
{
// The keys of elements 1 to kCachedElements, shared by every document and thread: built a block at
// a time when first asked for, and never changed after.
struct ElementKeyEntry
{
    uint64_t mCrc;
    char mText[MetaStream_JSON::Document::kKeyTextSize];
    uint8_t mLength;
};
constexpr int32_t kElementBlock = 256;
constexpr int32_t kCachedElements = 1 << 16;
std::atomic<ElementKeyEntry*> gElementBlocks[kCachedElements / kElementBlock];

const ElementKeyEntry* ElementBlock(int32_t index)
{
    ElementKeyEntry* block = gElementBlocks[index].load(std::memory_order_acquire);
    if (block)
        return block;
    block = new (std::nothrow) ElementKeyEntry[kElementBlock];
    if (!block)
        return nullptr;
    for (int32_t i = 0; i < kElementBlock; ++i)
    {
        block[i].mCrc = Document::ElementCrc(index * kElementBlock + i + 1);
        block[i].mLength = static_cast<uint8_t>(Document::KeyText(block[i].mCrc, block[i].mText));
    }
    // Two threads may build the same block: the first one published is kept.
    ElementKeyEntry* expected = nullptr;
    if (!gElementBlocks[index].compare_exchange_strong(expected, block, std::memory_order_acq_rel))
    {
        delete[] block;
        return expected;
    }
    return block;
}
} // namespace

JSONName Document::ElementName(int32_t n)
{
    if (n >= 1 && n <= kCachedElements)
    {
        if (const ElementKeyEntry* block = ElementBlock((n - 1) / kElementBlock))
        {
            const ElementKeyEntry& entry = block[(n - 1) % kElementBlock];
            return JSONName{entry.mText, entry.mLength, n, entry.mCrc, true};
        }
    }
    // Beyond the cache (or without memory): computed into the document's spare entry.
    const uint64_t crc = ElementCrc(n);
    return JSONName{mSpareKey, static_cast<uint32_t>(KeyText(crc, mSpareKey)), n, crc, true};
}

bool Document::ElementNameIs(const Node& node, const JSONName& name)
{
    if (name.mElement != 0)
        return node.mElement == name.mElement;
    // A name from the spare entry is always an element's, so the two texts never share it.
    const JSONName own = ElementName(node.mElement);
    return own.mLength == name.mLength && SameText(own.mpText, name.mpText, own.mLength);
}

bool Document::OpenNameIs(ReadFrame& frame, const JSONName& name)
{
    const Node& node = *frame.mpNode;
    if (node.mElement == 0 || name.mElement != 0 || !name.mbHasCrc)
        return NameIs(node, name);
    // An element against a Symbol's name: the element's key is the Symbol of its index, so the
    // CRCs decide without printing the element's key.
    frame.mElementCrc = ElementName(node.mElement).mCrc;
    frame.mbHasElementCrc = true;
    return frame.mElementCrc == name.mCrc;
}

Node* Document::FindChild(const Node& parent, const JSONName& name, Node** ppBefore)
{
    Node* before = nullptr;
    for (Node* child = parent.mpFirstChild; child; before = child, child = child->mpNext)
    {
        if (NameIs(*child, name))
        {
            *ppBefore = before;
            return child;
        }
    }
    return nullptr;
}

Document::Document(int32_t format) : mFormat(format)
{
    std::memset(static_cast<void*>(mKeyCache), 0, sizeof(mKeyCache));
    std::memset(static_cast<void*>(mNameCache), 0, sizeof(mNameCache));
    if (mReadPath.Push(ReadFrame{&mRoot, 0, 0}))
    {
        mpTop = mReadPath.mpStorage;
        mpCurrent = &mRoot;
    }
}

Node* Document::BareElementNode(Node& array, int32_t n)
{
    Node* node = NewNode();
    if (!node)
        return nullptr;
    node->mElement = n;
    Value* value = array.PopFirstValue();
    node->mpFirstValue = value;
    node->mValueCount = 1;
    array.PrependChild(node);
    return node;
}

struct Document::Chunk
{
    Chunk* mpNext;
};

namespace
{
constexpr size_t kChunkSize = 64 * 1024;
constexpr size_t kSlotAlign = 8;
constexpr size_t kChunkHeader = (sizeof(void*) + kSlotAlign - 1) & ~(kSlotAlign - 1);

constexpr size_t SlotSize(size_t size)
{
    return (size + kSlotAlign - 1) & ~(kSlotAlign - 1);
}

// The chunks of the documents a thread has destroyed, linked through their first word, for its
// next documents: memory the process already touched is much cheaper than fresh pages. The list
// holds at most what the thread's largest document used at once.
struct SpareChunks
{
    void* mpHead = nullptr;
    ~SpareChunks()
    {
        while (mpHead)
        {
            void* next = nullptr;
            std::memcpy(&next, mpHead, sizeof(void*));
            delete[] static_cast<char*>(mpHead);
            mpHead = next;
        }
    }
};
thread_local SpareChunks tSpareChunks;

// The text block a thread's last document read into, kept for its next document likewise.
struct SpareText
{
    char* mpData = nullptr;
    size_t mCapacity = 0;
    ~SpareText() { delete[] mpData; }
};
thread_local SpareText tSpareText;
} // namespace

Document::~Document()
{
    while (mpChunks)
    {
        Chunk* next = mpChunks->mpNext;
        std::memcpy(static_cast<void*>(mpChunks), &tSpareChunks.mpHead, sizeof(void*));
        tSpareChunks.mpHead = mpChunks;
        mpChunks = next;
    }
    if (mpText)
    {
        delete[] tSpareText.mpData;
        tSpareText.mpData = mpText;
        tSpareText.mCapacity = mTextCapacity;
    }
}

char* Document::TextBlock(size_t size)
{
    if (mpText && mTextCapacity >= size)
        return mpText;
    delete[] mpText;
    mpText = nullptr;
    mTextCapacity = 0;
    if (tSpareText.mpData && tSpareText.mCapacity >= size)
    {
        mpText = tSpareText.mpData;
        mTextCapacity = tSpareText.mCapacity;
        tSpareText.mpData = nullptr;
        tSpareText.mCapacity = 0;
        return mpText;
    }
    mpText = new (std::nothrow) char[size ? size : 1];
    mTextCapacity = mpText ? size : 0;
    return mpText;
}

void* Document::Alloc(size_t size)
{
    size = SlotSize(size);
    if (__builtin_expect(mChunkLeft < size, 0) && !NewChunk(size))
        return nullptr;
    void* slot = mpChunkFree;
    mpChunkFree += size;
    mChunkLeft -= size;
    return slot;
}

__attribute__((noinline)) bool Document::NewChunk(size_t size)
{
    {
        if (size > kChunkSize - kChunkHeader)
            return false;
        char* block = static_cast<char*>(tSpareChunks.mpHead);
        if (block)
            std::memcpy(&tSpareChunks.mpHead, block, sizeof(void*));
        else
            block = new (std::nothrow) char[kChunkSize];
        if (!block)
            return false;
        Chunk* chunk = reinterpret_cast<Chunk*>(block);
        chunk->mpNext = mpChunks;
        mpChunks = chunk;
        mpChunkFree = block + kChunkHeader;
        mChunkLeft = kChunkSize - kChunkHeader;
    }
    return true;
}

Node* Document::NewNode()
{
    void* slot = mpFreeNodes;
    if (slot)
        std::memcpy(&mpFreeNodes, slot, sizeof(void*));
    else
        slot = Alloc(sizeof(Node));
    return slot ? new (slot) Node() : nullptr;
}

// A given-back node's children and values stay in the blocks until the document goes: nothing
// owns memory of its own.
void Document::FreeNode(Node* pNode)
{
    if (!pNode || pNode == &mRoot)
        return;
    std::memcpy(static_cast<void*>(pNode), &mpFreeNodes, sizeof(void*));
    mpFreeNodes = pNode;
}

Value* Document::NewValue()
{
    void* slot = Alloc(sizeof(Value));
    return slot ? new (slot) Value() : nullptr;
}

JSONName Document::KeepName(const JSONName& name)
{
    JSONName kept = name;
    if (name.mElement != 0)
    {
        // An element's key text is the shared cache's to give.
        kept.mpText = "";
        kept.mLength = 0;
        return kept;
    }
    if (name.mLength == 0)
        return kept;
    char* text = static_cast<char*>(Alloc(name.mLength));
    if (!text)
        return JSONName{}; // without memory the name reads empty
    std::memcpy(text, name.mpText, name.mLength);
    kept.mpText = text;
    return kept;
}

// --- Building the tree from text ------------------------------------------------------------------

bool Document::Parse(size_t length, String* pError)
{
    mParsePath = static_cast<ParseFrame*>(Alloc(sizeof(ParseFrame) * kParsePathSize));
    mOpened = static_cast<Opened*>(Alloc(sizeof(Opened) * kParsePathSize));
    if (!mParsePath || !mOpened)
    {
        if (pError)
            *pError = "out of memory";
        return false;
    }
    mpParseTop = mParsePath;
    *mpParseTop = ParseFrame{&mRoot, nullptr, nullptr, mRoot.mbArray};
    mBracketDepth = 0;
    mbHasPendingKey = false;
    const bool ok = mpText && JSONTextParser::Parse(mpText, length, *this, pError);
    mbHasPendingKey = false;
    mParsePath = nullptr; // its slots stay in the blocks until the document goes
    mpParseTop = nullptr;
    mOpened = nullptr;
    return ok;
}

bool Document::OnKey(const char* pRaw, size_t length, bool escaped)
{
    if (escaped)
    {
        // Decoded in place: the text is the document's own, and the key is not needed raw again.
        char* text = const_cast<char*>(pRaw);
        length = JSONTextParser::Unescape(text, length, text);
    }
    if (length >= UINT32_MAX)
        return false;
    mPendingKey = JSONName{pRaw, static_cast<uint32_t>(length), 0};
    mbHasPendingKey = true;
    return true;
}

void Document::AppendChild(Node* pChild)
{
    ParseFrame& frame = *mpParseTop;
    (frame.mpLastChild ? frame.mpLastChild->mpNext : frame.mpNode->mpFirstChild) = pChild;
    frame.mpLastChild = pChild;
    ++frame.mpNode->mChildCount;
}

void Document::AppendValue(ParseFrame& frame, Value* pValue)
{
    (frame.mpLastValue ? frame.mpLastValue->mpNext : frame.mpNode->mpFirstValue) = pValue;
    frame.mpLastValue = pValue;
    ++frame.mpNode->mValueCount;
}

Node* Document::NewChild()
{
    Node* current = mpParseTop->mpNode;
    Node* child = NewNode();
    if (!child)
        return nullptr;
    // An array's bare values count among its elements.
    if (current->mbArray)
        child->mElement = current->mChildCount + current->mValueCount + 1;
    else if (mbHasPendingKey)
        child->SetName(mPendingKey);
    AppendChild(child);
    return child;
}

// Each bracket notes what it opened (the parser keeps them balanced and no deeper than the path),
// so that its close undoes exactly that whatever the text nests inside it.
bool Document::OpenNode(Node* pChild)
{
    if (mpParseTop + 1 >= mParsePath + kParsePathSize)
        return false;
    *++mpParseTop = ParseFrame{pChild, nullptr, nullptr, pChild->mbArray};
    mOpened[mBracketDepth++] = Opened::eNode;
    return true;
}

void Document::CloseBracket()
{
    const Opened opened = mOpened[--mBracketDepth];
    if (opened == Opened::eNode)
    {
        --mpParseTop;
    }
    else if (opened == Opened::eStreamData)
    {
        mpParseTop->mpNode->mbInStreamData = false;
        mpParseTop->mbValues = mpParseTop->mpNode->mbArray;
        mbHasPendingKey = false;
    }
}

bool Document::OnStartObject()
{
    Node* current = mpParseTop->mpNode;
    if (!current->mbArray && !mbHasPendingKey)
    {
        // The document's outer object fills the current node.
        mOpened[mBracketDepth++] = Opened::eNothing;
        return true;
    }
    Node* child = NewChild();
    if (!child)
        return false;
    mbHasPendingKey = false;
    return OpenNode(child);
}

bool Document::OnEndObject()
{
    CloseBracket();
    return true;
}

bool Document::OnStartArray()
{
    Node* current = mpParseTop->mpNode;
    if (current->mbInStreamData)
    {
        // A list inside a value list: its values join the list.
        mOpened[mBracketDepth++] = Opened::eNothing;
        return true;
    }
    if (mbHasPendingKey && mPendingKey.mLength == kStreamDataKeyLength &&
        std::memcmp(mPendingKey.mpText, kStreamDataKey, kStreamDataKeyLength) == 0)
    {
        current->mbInStreamData = true;
        mpParseTop->mbValues = true;
        mOpened[mBracketDepth++] = Opened::eStreamData;
        return true;
    }
    if (!mbHasPendingKey && !current->mbArray)
    {
        // The document's outer array fills the current node.
        current->mbArray = true;
        mpParseTop->mbValues = true;
        mOpened[mBracketDepth++] = Opened::eNothing;
        return true;
    }
    // A named member, or an element of an array, that is an array itself.
    Node* child = NewChild();
    if (!child)
        return false;
    child->mbArray = true;
    mbHasPendingKey = false;
    return OpenNode(child);
}

bool Document::OnEndArray()
{
    CloseBracket();
    return true;
}

// A scalar goes to the open "Stream Data" list of the current node, to the values of an array (a
// bare value is an element of its own, given a node only if it is read as one), or to a new child
// of its own.
Value* Document::NewScalar()
{
    ParseFrame& frame = *mpParseTop;
    Value* value = nullptr;
    if (frame.mbValues)
    {
        value = NewValue();
        if (value)
            AppendValue(frame, value);
        return value;
    }
    // A member of its own (the current node is an object here): its node and its value share one
    // slot. The node may be given back later like any other; the value then stays in the blocks.
    void* slot = Alloc(sizeof(Node) + sizeof(Value));
    if (!slot)
        return nullptr;
    Node* node = new (slot) Node();
    value = new (static_cast<char*>(slot) + sizeof(Node)) Value();
    if (mbHasPendingKey)
        node->SetName(mPendingKey);
    node->mpFirstValue = value;
    node->mValueCount = 1;
    AppendChild(node);
    mbHasPendingKey = false;
    return value;
}

bool Document::OnBool(bool value)
{
    Value* v = NewScalar();
    if (v)
        v->SetInteger(Value::eBool, value ? 1 : 0);
    return v != nullptr;
}

bool Document::OnInt32(int32_t value)
{
    Value* v = NewScalar();
    if (v)
        v->SetInteger(Value::eInt32, value);
    return v != nullptr;
}

bool Document::OnDouble(double value)
{
    Value* v = NewScalar();
    if (v)
        v->SetDouble(Value::eDouble, value);
    return v != nullptr;
}

bool Document::OnString(const char* pRaw, size_t length, bool escaped)
{
    if (length >= UINT32_MAX)
        return false;
    Value* v = NewScalar();
    if (v)
        v->SetText(const_cast<char*>(pRaw), static_cast<uint32_t>(length), escaped);
    return v != nullptr;
}
