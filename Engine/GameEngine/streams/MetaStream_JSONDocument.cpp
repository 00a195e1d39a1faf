#include "streams/MetaStream_JSONDocument.h"

#include <cstring>
#include <new>

#include "streams/MetaStream_JSONValue.h"

using Document = MetaStream_JSON::Document;
using Node = MetaStream_JSON::Node;
using Value = MetaStream_JSON::Value;

namespace
{
constexpr char kStreamDataKey[] = "Stream Data";
constexpr size_t kStreamDataKeyLength = sizeof(kStreamDataKey) - 1;

constexpr char kDigitPairs[] = "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
                               "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
                               "8081828384858687888990919293949596979899";

size_t Decimal(uint64_t value, char* pOut)
{
    char digits[24];
    char* p = digits + sizeof(digits);
    while (value >= 100)
    {
        const unsigned pair = static_cast<unsigned>(value % 100) * 2;
        value /= 100;
        *--p = kDigitPairs[pair + 1];
        *--p = kDigitPairs[pair];
    }
    if (value >= 10)
    {
        const unsigned pair = static_cast<unsigned>(value) * 2;
        *--p = kDigitPairs[pair + 1];
        *--p = kDigitPairs[pair];
    }
    else
    {
        *--p = static_cast<char>('0' + value);
    }
    const size_t n = static_cast<size_t>(digits + sizeof(digits) - p);
    std::memcpy(pOut, p, n);
    pOut[n] = '\0';
    return n;
}
} // namespace

size_t Document::KeyText(uint64_t crc, char (&text)[kKeyTextSize])
{
    return Decimal(crc, text);
}

size_t Document::ElementKeyText(int32_t n, char (&text)[kKeyTextSize])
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
    return KeyText(Symbol(number).GetCRC(), text);
}

size_t Document::CachedKeyText(uint64_t crc, char (&text)[kKeyTextSize])
{
    KeyCacheEntry& entry = mKeyCache[(crc ^ (crc >> 32)) & (kKeyCacheSize - 1)];
    if (entry.mLength == 0 || entry.mCrc != crc)
    {
        entry.mCrc = crc;
        entry.mLength = static_cast<uint8_t>(KeyText(crc, entry.mText));
    }
    std::memcpy(text, entry.mText, kKeyTextSize);
    return entry.mLength;
}

thread_local DCArray<Document::ElementKeyEntry> Document::sElementKeys;

const char* Document::NameKey(const char* pName, size_t* pLength)
{
    const size_t length = std::strlen(pName);
    const uintptr_t address = reinterpret_cast<uintptr_t>(pName);
    // Names lie a few bytes apart: a multiplicative hash spreads neighbouring addresses.
    NameCacheEntry& entry = mNameCache[(address * 0x9E3779B97F4A7C15ull) >> (64 - kNameCacheBits)];
    if (entry.mpName != pName || entry.mNameLength != length || std::memcmp(entry.mName, pName, length) != 0)
    {
        if (length >= sizeof(entry.mName))
        {
            *pLength = CachedKeyText(Symbol(pName).GetCRC(), mSpareKey);
            return mSpareKey;
        }
        entry.mpName = pName;
        entry.mNameLength = static_cast<uint8_t>(length);
        std::memcpy(entry.mName, pName, length);
        entry.mKeyLength = static_cast<uint8_t>(CachedKeyText(Symbol(pName).GetCRC(), entry.mKey));
    }
    *pLength = entry.mKeyLength;
    return entry.mKey;
}

const char* Document::ElementKey(int32_t n, size_t* pLength)
{
    if (n >= 1 && n <= kMaxCachedElementKeys)
    {
        // The cache grows with the longest array written so far, one key per new element; its
        // block doubles (up to the cache's limit) so that a long array costs linear time.
        if (n > sElementKeys.mCapacity)
        {
            int32_t capacity = sElementKeys.mCapacity > 16 ? sElementKeys.mCapacity : 16;
            while (capacity < n)
                capacity *= 2;
            if (capacity > kMaxCachedElementKeys)
                capacity = kMaxCachedElementKeys;
            sElementKeys.AddCapacity(capacity - sElementKeys.mCapacity);
        }
        if (n > sElementKeys.mSize && n <= sElementKeys.mCapacity)
        {
            while (sElementKeys.mSize < n)
            {
                ElementKeyEntry* entry = sElementKeys.AddDefault();
                if (!entry)
                    break;
                entry->mLength = static_cast<uint8_t>(ElementKeyText(sElementKeys.mSize, entry->mText));
            }
        }
        if (n <= sElementKeys.mSize)
        {
            *pLength = sElementKeys[n - 1].mLength;
            return sElementKeys[n - 1].mText;
        }
    }
    // Beyond the cache (or without memory): computed into the document's spare entry.
    *pLength = ElementKeyText(n, mSpareKey);
    return mSpareKey;
}

Document::Document(int32_t format) : mFormat(format)
{
    mRoot.mpDocument = this;
    mpCurrent = &mRoot;
}

struct Document::Chunk
{
    Chunk* mpNext;
};

namespace
{
constexpr size_t kChunkSize = 64 * 1024;
constexpr size_t kSlotAlign = 16;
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
} // namespace

Document::~Document()
{
    mRoot.DeleteContents();
    while (mpChunks)
    {
        Chunk* next = mpChunks->mpNext;
        std::memcpy(static_cast<void*>(mpChunks), &tSpareChunks.mpHead, sizeof(void*));
        tSpareChunks.mpHead = mpChunks;
        mpChunks = next;
    }
}

void* Document::AllocSlot(size_t size)
{
    size = SlotSize(size);
    if (mChunkLeft < size)
    {
        char* block = static_cast<char*>(tSpareChunks.mpHead);
        if (block)
            std::memcpy(&tSpareChunks.mpHead, block, sizeof(void*));
        else
            block = new (std::nothrow) char[kChunkSize];
        if (!block)
            return nullptr;
        Chunk* chunk = reinterpret_cast<Chunk*>(block);
        chunk->mpNext = mpChunks;
        mpChunks = chunk;
        mpChunkFree = block + kChunkHeader;
        mChunkLeft = kChunkSize - kChunkHeader;
    }
    void* slot = mpChunkFree;
    mpChunkFree += size;
    mChunkLeft -= size;
    return slot;
}

Node* Document::NewNode()
{
    void* slot = mpFreeNodes;
    if (slot)
        std::memcpy(&mpFreeNodes, slot, sizeof(void*));
    else
        slot = AllocSlot(sizeof(Node));
    if (!slot)
        return nullptr;
    Node* node = new (slot) Node();
    node->mpDocument = this;
    return node;
}

Value* Document::NewValue()
{
    void* slot = mpFreeValues;
    if (slot)
        std::memcpy(&mpFreeValues, slot, sizeof(void*));
    else
        slot = AllocSlot(sizeof(Value));
    return slot ? new (slot) Value() : nullptr;
}

void Document::FreeNode(Node* pNode)
{
    if (!pNode || pNode == &mRoot)
        return;
    pNode->~Node();
    std::memcpy(static_cast<void*>(pNode), &mpFreeNodes, sizeof(void*));
    mpFreeNodes = pNode;
}

void Document::FreeValue(Value* pValue)
{
    if (!pValue)
        return;
    pValue->~Value();
    std::memcpy(static_cast<void*>(pValue), &mpFreeValues, sizeof(void*));
    mpFreeValues = pValue;
}

// --- Building the tree from text ------------------------------------------------------------------

bool Document::Parse(const char* pText, size_t length, String* pError)
{
    mpCurrent = &mRoot;
    mbHasPendingKey = false;
    mPendingKey.clear();
    mParsedValues = 0;
    const bool ok = JSONTextParser::Parse(pText, length, *this, pError);
    mpCurrent = &mRoot;
    mbHasPendingKey = false;
    mPendingKey.clear();
    return ok;
}

bool Document::OnKey(const char* pText, size_t length)
{
    mbHasPendingKey = true;
    return mPendingKey.assign(pText, length);
}

bool Document::OnStartObject()
{
    Node* current = mpCurrent;
    Node* child = nullptr;
    if (current->mbArray)
    {
        size_t n = 0;
        const char* key = ElementKey(current->mChildCount + 1, &n);
        child = current->AddChild(key, n, nullptr);
    }
    else if (mbHasPendingKey)
    {
        child = current->AddChild(mPendingKey.c_str(), mPendingKey.length(), nullptr);
    }
    else
    {
        return true; // the document's outer object fills the current node
    }
    if (!child)
        return false;
    mbHasPendingKey = false;
    mpCurrent = child;
    return true;
}

bool Document::OnEndObject()
{
    if (!mpCurrent->mbArray && mpCurrent->mpParent)
        mpCurrent = mpCurrent->mpParent;
    return true;
}

bool Document::OnStartArray()
{
    if (mbHasPendingKey && mPendingKey.length() == kStreamDataKeyLength &&
        std::memcmp(mPendingKey.c_str(), kStreamDataKey, kStreamDataKeyLength) == 0)
    {
        mpCurrent->mbInStreamData = true;
        return true;
    }
    if (mbHasPendingKey)
    {
        Node* child = mpCurrent->AddChild(mPendingKey.c_str(), mPendingKey.length(), nullptr);
        if (!child)
            return false;
        mbHasPendingKey = false;
        mpCurrent = child;
    }
    mpCurrent->mbArray = true;
    return true;
}

bool Document::OnEndArray()
{
    if (mpCurrent->mbInStreamData)
    {
        mpCurrent->mbInStreamData = false;
        mbHasPendingKey = false;
    }
    else if (mpCurrent->mpParent)
    {
        mpCurrent = mpCurrent->mpParent;
    }
    return true;
}

Node* Document::ValueNode()
{
    Node* current = mpCurrent;
    if (current->mbInStreamData)
        return current;
    if (current->mbArray)
    {
        size_t n = 0;
        const char* key = ElementKey(current->mChildCount + 1, &n);
        return current->AddChild(key, n, nullptr);
    }
    if (mbHasPendingKey)
        return current->AddChild(mPendingKey.c_str(), mPendingKey.length(), nullptr);
    return current->AddChild("", 0, nullptr);
}

bool Document::AddScalar(Value* pValue)
{
    if (!pValue)
        return false;
    Node* node = ValueNode();
    if (!node)
    {
        FreeValue(pValue);
        return false;
    }
    pValue->mIndex = mParsedValues++;
    node->AppendValue(pValue);
    if (!mpCurrent->mbInStreamData)
        mbHasPendingKey = false;
    return true;
}

bool Document::OnBool(bool value)
{
    Value* v = NewValue();
    if (v)
        v->SetInteger(Value::eBool, value ? 1 : 0);
    return AddScalar(v);
}

bool Document::OnInt32(int32_t value)
{
    Value* v = NewValue();
    if (v)
        v->SetInteger(Value::eInt32, value);
    return AddScalar(v);
}

bool Document::OnDouble(double value)
{
    Value* v = NewValue();
    if (v)
        v->SetDouble(Value::eDouble, value);
    return AddScalar(v);
}

bool Document::OnString(const char* pText, size_t length)
{
    if (length >= UINT32_MAX)
        return false;
    Value* v = NewValue();
    if (v)
    {
        v->mType = Value::eString;
        if (!v->SetBytes(pText, static_cast<uint32_t>(length)))
        {
            FreeValue(v);
            v = nullptr;
        }
    }
    return AddScalar(v);
}
