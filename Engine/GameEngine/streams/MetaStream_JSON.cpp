#include "streams/MetaStream_JSON.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <type_traits>

#include "address/ResourceAddressString.h"
#include "core/diag/Diagnostics.h"
#include "core/text/Base64.h"
#include "core/text/Symbol.h"
#include "meta/MetaClassDescription.h"
#include "streams/DataStream.h"
#include "streams/MemoryStreams.h"
#include "streams/MetaStream_JSONBuffer.h"
#include "streams/MetaStream_JSONDocument.h"
#include "streams/MetaStream_JSONEmitter.h"
#include "streams/MetaStream_JSONTextWriter.h"
#include "streams/MetaStream_JSONValue.h"
#include "streams/SerializedVersionInfo.h"

namespace
{
// A read transfers at most this much per request (requests count bytes in 32 bits).
constexpr uint64_t kReadChunk = 0x40000000;

using Value = MetaStream_JSON::Value;
using Node = MetaStream_JSON::Node;
using Document = MetaStream_JSON::Document;

// Decodes a text value as base64: into pLocal when its kLocalDecode bytes hold it, otherwise into a
// new block (the caller deletes what is not pLocal). Null (and 0) when the value is not a text or
// not valid base64.
constexpr uint32_t kLocalDecode = 48;
uint8_t* DecodeValue(Value& value, uint8_t* pLocal, uint32_t* pLength)
{
    *pLength = 0;
    if (value.mType != Value::eString)
        return nullptr;
    uint32_t textLength = 0;
    const char* text = value.Text(&textLength);
    uint32_t length = 0;
    if (textLength / 4 * 3 <= kLocalDecode)
        return Base64DecodeTo(text, textLength, pLocal, pLength) ? pLocal : nullptr;
    uint8_t* bytes = Base64Decode(text, textLength, &length);
    if (bytes)
        *pLength = length;
    return bytes;
}

void ReleaseDecoded(uint8_t* pBytes, const uint8_t* pLocal)
{
    if (pBytes != pLocal)
        delete[] pBytes;
}

// The non-finite doubles that the writer stores as strings.
bool ParseNonFinite(Value& value, double* pOut)
{
    if (value.mType != Value::eString)
        return false;
    uint32_t length = 0;
    const char* text = value.Text(&length);
    const auto is = [&](const char* word) {
        return std::strlen(word) == length && std::memcmp(text, word, length) == 0;
    };
    if (is("NaN"))
        *pOut = __builtin_nan("");
    else if (is("Infinity"))
        *pOut = __builtin_inf();
    else if (is("-Infinity"))
        *pOut = -__builtin_inf();
    else
        return false;
    return true;
}

// A new document, or null when it (or the start of its read path) cannot be had.
Document* NewDocument(int32_t format)
{
    Document* document = new (std::nothrow) Document(format);
    if (document && document->ReadDepth() != 1)
    {
        delete document;
        document = nullptr;
    }
    return document;
}

template <class T>
bool ConvertValue(Value& value, T* pOut)
{
    switch (value.mType)
    {
    case Value::eDouble:
    case Value::eFloat:
    {
        const double d = value.mDouble;
        if constexpr (std::is_same_v<T, bool>)
        {
            *pOut = d != 0.0;
        }
        else if constexpr (std::is_floating_point_v<T>)
        {
            *pOut = static_cast<T>(d);
        }
        else
        {
            // Truncation toward zero; values outside the type (and NaN) leave the destination.
            if (!(d > -9.2e18 && d < 1.8e19))
                return false;
            if (d < 0)
                *pOut = static_cast<T>(static_cast<int64_t>(d));
            else
                *pOut = static_cast<T>(static_cast<uint64_t>(d));
        }
        return true;
    }
    case Value::eString:
        if constexpr (std::is_floating_point_v<T>)
        {
            double d = 0;
            if (!ParseNonFinite(value, &d))
                return false;
            *pOut = static_cast<T>(d);
            return true;
        }
        return false;
    case Value::eRaw: return false;
    default:
        if constexpr (std::is_same_v<T, bool>)
            *pOut = value.mInteger != 0;
        else
            *pOut = static_cast<T>(value.mInteger);
        return true;
    }
}
} // namespace

MetaStream_JSON::MetaStream_JSON(int format)
    : mFormat(format == eFormat_Plain ? static_cast<int32_t>(eFormat_Plain) : static_cast<int32_t>(eFormat_Versioned))
{
    SetStreamFlag(eMetaStreamFlag_VersionsMatch);
    mpDocument = NewDocument(mFormat);
}

MetaStream_JSON::~MetaStream_JSON()
{
    // Dropping an unclosed write stream still writes it.
    if (mMode == eMetaStreamMode_Write)
        Close();
    Detach();
    ReleaseEmitter();
    delete mpDocument;
    // The JSONBuffer objects behind handed-out streams go with the ObjOwner base.
}

void MetaStream_JSON::ResetDocument()
{
    ReleaseEmitter();
    delete mpDocument;
    mpDocument = NewDocument(mFormat);
}

void MetaStream_JSON::ReleaseEmitter()
{
    JSONEmitter::Release(mpEmitter);
    mpEmitter = nullptr;
}

// --- Attach and close ------------------------------------------------------------------------------

bool MetaStream_JSON::Attach(const Ptr<DataStream>& stream, int mode, const MetaStreamParams&)
{
    if (!stream || (mode != eMetaStreamMode_Read && mode != eMetaStreamMode_Write))
        return false;
    if (mMode != eMetaStreamMode_Closed)
        Close();
    ResetDocument();
    if (!mpDocument)
        return false;
    SetStreamFlag(eMetaStreamFlag_VersionsMatch);
    mpDocument->mName = stream->GetAddress().GetName();
    if (mode == eMetaStreamMode_Write)
    {
        mpEmitter = JSONEmitter::Acquire(mFormat);
        if (!mpEmitter)
            return false;
        mMode = eMetaStreamMode_Write;
        mStreamAddress = stream->GetAddress();
        mpAttachedStream = stream;
        return true;
    }

    const uint64_t size = stream->GetSize();
    if (size == 0 || size > SIZE_MAX - 1)
    {
        AddMessage(0, String("JSON stream is empty"));
        return false;
    }
    char* text = mpDocument->TextBlock(static_cast<size_t>(size));
    if (!text)
    {
        AddMessage(0, String("JSON stream is too large to read"));
        return false;
    }
    uint64_t done = 0;
    while (done < size)
    {
        const uint64_t left = size - done;
        DataStreamOp op;
        op.mpBuffer = text + done;
        op.mSize = static_cast<uint32_t>(left < kReadChunk ? left : kReadChunk);
        op.mOffset = done;
        op.mPriority = eDataStreamPriority_Default;
        if (!stream->Read(op) || op.mProcessed == 0)
            break;
        done += op.mProcessed;
    }
    if (done != size)
    {
        AddMessage(0, String("JSON stream could not be read"));
        return false;
    }
    String error;
    const bool parsed = mpDocument->Parse(static_cast<size_t>(size), &error);
    if (!parsed)
    {
        // A half-built tree would read as a half-filled object: drop it and fail.
        String message("JSON parse error: ");
        message += error;
        EngineLog(LogLevel::Ordinary, "MetaStream", "%s: %s\n", mpDocument->mName.AsString(), message.c_str());
        AddMessage(0, message);
        ResetDocument();
        return false;
    }
    mMode = eMetaStreamMode_Read;
    mStreamAddress = stream->GetAddress();
    mpAttachedStream = stream;
    ReadVersionTable();
    return true;
}

bool MetaStream_JSON::AttachForWrite(const ResourceAddress* pAddress, const MetaStreamParams&)
{
    if (mMode != eMetaStreamMode_Closed)
        Close();
    ResetDocument();
    if (!mpDocument)
        return false;
    mpEmitter = JSONEmitter::Acquire(mFormat);
    if (!mpEmitter)
        return false;
    SetStreamFlag(eMetaStreamFlag_VersionsMatch);
    mMode = eMetaStreamMode_Write;
    mStreamAddress = pAddress ? *pAddress : ResourceAddress();
    mpDocument->mName = mStreamAddress.GetName();
    return true;
}

bool MetaStream_JSON::Open(const ResourceAddressString& address, int mode, const MetaStreamParams& params)
{
    if (!MetaStream::Open(address, mode, params))
        return false;
    if (mMode == eMetaStreamMode_Write && mpDocument)
        mpDocument->mName = Symbol(address.GetResourceName());
    return true;
}

void MetaStream_JSON::ReadVersionTable()
{
    Document& doc = *mpDocument;
    const Node* first = doc.mRoot.mpFirstChild;
    if (!first)
        return;
    static constexpr char kLiteral[] = "_metaVersionInfo";
    const JSONName key = doc.CachedKey(Symbol(kLiteral).GetCRC());
    const bool literal = doc.NameIs(*first, JSONName{kLiteral, sizeof(kLiteral) - 1, 0});
    if (!literal && !doc.NameIs(*first, key))
        return;
    mFormat = eFormat_Versioned;
    doc.mFormat = eFormat_Versioned;
    int32_t count = 0;
    if (literal)
    {
        // Entered by its literal name: the lookup below works on key texts.
        doc.mRoot.mpFirstChild->SetName(doc.KeepName(key));
    }
    BeginObject("_metaVersionInfo", nullptr);
    SerializeSignedLong(&count);
    BeginObject("DCArray", nullptr);
    SetObjectAsArrayType();
    // Never more rows than the table holds elements.
    const int32_t available = doc.Current()->mChildCount + doc.Current()->mValueCount;
    for (int32_t i = 0; i < count && i < available; ++i)
    {
        MetaVersionInfo row;
        const int token = BeginAnonObject(&row);
        SerializeUInt64(&row.mTypeSymbolCrc);
        SerializeUnsignedLong(&row.mVersionCrc);
        EndAnonObject(token);
        doc.mVersionInfo.Push(row);
    }
    EndObject("DCArray");
    EndObject("_metaVersionInfo");
}

uint64_t MetaStream_JSON::Close()
{
    if (mMode == eMetaStreamMode_Closed)
        return 0;
    uint64_t result = 0;
    if (mMode == eMetaStreamMode_Write)
    {
        result = UINT64_MAX;
        size_t split = 0;
        if (mpDocument && mpEmitter && mpAttachedStream && mpEmitter->Finish(mpDocument->mVersionInfo, &split))
        {
            // The body up to the root's first child, the class table, the rest of the body; each
            // in requests no larger than one can carry.
            const JSONTextWriter& body = mpEmitter->GetBody();
            const JSONTextWriter& table = mpEmitter->GetTable();
            const struct
            {
                const char* mpData;
                size_t mSize;
            } pieces[] = {{body.GetData(), split},
                          {table.GetData(), table.GetSize()},
                          {body.GetData() + split, body.GetSize() - split}};
            uint64_t done = 0;
            bool ok = true;
            for (const auto& piece : pieces)
            {
                for (size_t written = 0; ok && written < piece.mSize;)
                {
                    const uint64_t left = piece.mSize - written;
                    DataStreamOp op;
                    op.mpBuffer = const_cast<char*>(piece.mpData) + written;
                    op.mSize = static_cast<uint32_t>(left < kReadChunk ? left : kReadChunk);
                    op.mOffset = done;
                    op.mPriority = eDataStreamPriority_Default;
                    ok = mpAttachedStream->Write(op) && op.mProcessed == op.mSize;
                    written += op.mProcessed;
                    done += op.mProcessed;
                }
            }
            if (ok)
                result = done;
        }
        ReleaseEmitter();
    }
    Detach();
    SetStreamFlag(eMetaStreamFlag_VersionsMatch);
    return result;
}

void MetaStream_JSON::CloseAndDetach(Ptr<DataStream>& out)
{
    out = nullptr;
    if (mMode != eMetaStreamMode_Write)
    {
        Close();
        return;
    }
    Ptr<DataStream> target = CreateMemoryStream(mStreamAddress, nullptr);
    if (!target)
    {
        Detach();
        return;
    }
    mpAttachedStream = target;
    if (Close() != UINT64_MAX)
        out = target;
}

Symbol MetaStream_JSON::GetName()
{
    return mpDocument ? mpDocument->mName : Symbol();
}

// --- Versions --------------------------------------------------------------------------------------

const MetaVersionInfo* MetaStream_JSON::FindVersionInfo(const MetaClassDescription* pDescription)
{
    if (!pDescription || !mpDocument)
        return nullptr;
    if (mFormat == eFormat_Versioned)
        return FindVersionInfoByCrc(pDescription->mHash);
    mSharedVersionInfo.mTypeSymbolCrc = pDescription->mHash;
    mSharedVersionInfo.mVersionCrc =
        GetSerializedVersionInfo(const_cast<MetaClassDescription*>(pDescription))->mVersionCrc;
    return &mSharedVersionInfo;
}

const MetaVersionInfo* MetaStream_JSON::FindVersionInfoByCrc(uint64_t typeCrc)
{
    if (!mpDocument)
        return nullptr;
    if (mFormat != eFormat_Versioned)
    {
        MetaClassDescription* description = FindMetaClassDescription(typeCrc);
        return description ? FindVersionInfo(description) : nullptr;
    }
    const DCArray<MetaVersionInfo>& table = mpDocument->mVersionInfo;
    for (int32_t i = 0; i < table.mSize; ++i)
    {
        if (table[i].mTypeSymbolCrc == typeCrc)
            return &table[i];
    }
    return nullptr;
}

void MetaStream_JSON::SerializeVersionInfo(const SerializedVersionInfo* pInfo)
{
    if (!pInfo || !mpDocument)
        return;
    DCArray<MetaVersionInfo>& table = mpDocument->mVersionInfo;
    for (int32_t i = 0; i < table.mSize; ++i)
    {
        if (table[i].mTypeSymbolCrc == pInfo->mTypeSymbolCrc)
            return;
    }
    MetaVersionInfo row;
    row.mTypeSymbolCrc = pInfo->mTypeSymbolCrc;
    row.mVersionCrc = pInfo->mVersionCrc;
    table.Push(row);
}

// --- Positions -------------------------------------------------------------------------------------

uint64_t MetaStream_JSON::GetPos()
{
    // A writer that asks for a position may come back to it: printed places are kept from now on.
    if (mpEmitter)
        mpEmitter->TrackPositions();
    return mpDocument ? static_cast<uint64_t>(static_cast<uint32_t>(mpDocument->mValuePos)) : 0;
}

uint64_t MetaStream_JSON::SetPos(uint64_t pos)
{
    if (!mpDocument)
        return 0;
    // Value positions count values: they stay far below 2^31.
    if (pos > static_cast<uint64_t>(INT32_MAX))
        pos = INT32_MAX;
    mpDocument->mValuePos = static_cast<int32_t>(pos);
    return pos;
}

bool MetaStream_JSON::CountFits(int64_t count, uint32_t)
{
    if (mMode != eMetaStreamMode_Read || count <= 0)
        return true;
    if (!mpDocument)
        return false;
    const Node* node = mpDocument->Current();
    return count <= static_cast<int64_t>(node->mChildCount) + node->mValueCount;
}

// --- Objects ---------------------------------------------------------------------------------------

// Closes the open object of a read (every object read ends here, hence inline).
inline void MetaStream_JSON::EndReadObject()
{
    Document& doc = *mpDocument;
    int32_t& reentry = doc.Top().mReentryCount;
    if (reentry > 0)
        --reentry;
    if (reentry > 0 || doc.AtRoot())
        return;
    Node* current = doc.Leave();
    // What has been read is consumed. It is nearly always the first child.
    Node* parent = doc.Current();
    Node* before = nullptr;
    for (Node* n = parent->mpFirstChild; n && n != current; n = n->mpNext)
        before = n;
    parent->UnlinkChild(current, before);
    doc.FreeNode(current);
}

// Opens a member of the open node of a read (every member read starts here, hence inline; the
// members are nearly always read in their order, so the first child is nearly always the one).
[[gnu::always_inline]] inline void MetaStream_JSON::BeginReadObject(const JSONName& key)
{
    // Parsed nodes carry no object, so the name alone tells a re-entry.
    Document& doc = *mpDocument;
    if (!doc.AtRoot() && doc.CurrentNameIs(key))
    {
        ++doc.Top().mReentryCount;
        return;
    }
    Node* child = doc.Current()->mpFirstChild;
    if (!child || !doc.NameIs(*child, key))
        child = FindOtherMember(key);
    // Without memory (no child) we stay where we are without losing the balance of EndObject
    // calls.
    if (child)
        doc.Enter(child);
    ++doc.Top().mReentryCount;
}

void MetaStream_JSON::BeginObject(const char* pName, const void* pObject)
{
    if (!pName)
    {
        BeginObject(Symbol(pName), pObject);
        return;
    }
    if (!mpDocument)
        return;
    if (mMode == eMetaStreamMode_Read)
        BeginReadObject(mpDocument->NameKey(pName));
    else if (mMode == eMetaStreamMode_Write)
        BeginObjectKey(mpDocument->NameKey(pName), pObject);
}

// Objects close in the order they were opened: the name is not hashed.
void MetaStream_JSON::EndObject(const char*)
{
    if (mMode == eMetaStreamMode_Read && mpDocument)
        EndReadObject();
    else if (mMode != eMetaStreamMode_Closed && mpDocument)
        EndCurrentObject();
}

void MetaStream_JSON::BeginObject(const Symbol& name, const void* pObject)
{
    if (mMode == eMetaStreamMode_Closed || !mpDocument)
        return;
    BeginObjectKey(mpDocument->CachedKey(name.GetCRC()), pObject);
}

static_assert(Document::kKeyTextSize == JSONEmitter::kMaxKey, "keys are written from the document's key buffers");

void MetaStream_JSON::BeginObjectKey(const JSONName& key, const void* pObject)
{
    if (mMode == eMetaStreamMode_Write)
    {
        if (!mpEmitter)
            return;
        // The same object opened again under the same name stays one object; so does a child
        // that could not be opened (no memory), keeping the EndObject calls balanced.
        if (mpEmitter->CurrentIs(key.mpText, key.mLength, pObject) ||
            !mpEmitter->BeginChild(key.mpText, key.mLength, pObject))
            ++mpEmitter->CurrentReentry();
        else
            mpEmitter->CurrentReentry() = 1;
        return;
    }
    BeginReadObject(key);
}

MetaStream_JSON::Node* MetaStream_JSON::FindOtherMember(const JSONName& key)
{
    Document& doc = *mpDocument;
    Node* current = doc.Current();
    Node* before = nullptr;
    Node* child = doc.FindChild(*current, key, &before);
    if (child)
    {
        EngineLog(LogLevel::Diagnostic, "MetaStream", "%s: member %.*s found out of order\n", doc.mName.AsString(),
                  static_cast<int>(key.mLength), key.mpText);
        return child;
    }
    // A name the document lacks reads as a placeholder, in front of the members still to be read:
    // its values keep the destination.
    EngineLog(LogLevel::Diagnostic, "MetaStream", "%s: member %.*s is missing\n", doc.mName.AsString(),
              static_cast<int>(key.mLength), key.mpText);
    child = doc.NewNode();
    if (child)
    {
        child->SetName(doc.KeepName(key));
        child->mbMissing = true;
        current->PrependChild(child);
    }
    return child;
}

void MetaStream_JSON::EndObject(const Symbol&)
{
    if (mMode != eMetaStreamMode_Closed && mpDocument)
        EndCurrentObject();
}

// Objects close in the order they were opened: the name is not needed to find the node.
void MetaStream_JSON::EndCurrentObject()
{
    if (mMode == eMetaStreamMode_Write)
    {
        if (!mpEmitter)
            return;
        int32_t& reentry = mpEmitter->CurrentReentry();
        if (reentry > 0)
            --reentry;
        if (reentry == 0 && !mpEmitter->CurrentIsRoot())
            mpEmitter->EndChild();
        return;
    }
    EndReadObject();
}

int MetaStream_JSON::BeginAnonObject(const void* pObject)
{
    if (mMode == eMetaStreamMode_Closed || !mpDocument)
        return 0;
    Document& doc = *mpDocument;
    if (mMode == eMetaStreamMode_Write)
    {
        if (!mpEmitter || (!mpEmitter->CurrentIsArray() && mpEmitter->CurrentIsEmpty()))
            return 0;
        const int32_t n = mpEmitter->NextElement();
        BeginObjectKey(doc.ElementName(n), pObject);
        return n;
    }
    Node* current = doc.Current();
    if (!current->mbArray && current->mChildCount == 0 && current->mValueCount == 0)
        return 0;
    int32_t& counter = doc.Top().mElementCounter;
    const int32_t n = ++counter;
    Node* first = current->mpFirstChild;
    // An array's bare values are elements too, in their places between its parsed children.
    if (current->mbArray && current->mValueCount != 0 && (!first || first->mElement > n))
    {
        first = doc.BareElementNode(*current, n);
        if (!first)
        {
            --counter;
            return 0;
        }
    }
    if (current->mChildCount == 0)
        return 0;
    // Parsed elements carry their index: no key text is needed to match them.
    if (first->mElement != n && !doc.NameIs(*first, doc.ElementName(n)))
    {
        // Not an element (a top-level object whose members lie straight in the node): stay here,
        // so its members are found by name, and close nothing at the end.
        --counter;
        return 0;
    }
    if (!doc.Enter(first))
    {
        // Out of memory: the element cannot be opened; nothing is closed for it.
        --counter;
        return 0;
    }
    ++doc.Top().mReentryCount;
    return n;
}

void MetaStream_JSON::EndAnonObject(int token)
{
    if (token == 0 || !mpDocument)
        return;
    if (mMode == eMetaStreamMode_Read)
        EndReadObject();
    else if (mMode != eMetaStreamMode_Closed)
        EndCurrentObject();
}

void MetaStream_JSON::SetObjectAsArrayType()
{
    if (mMode == eMetaStreamMode_Write && mpEmitter)
        mpEmitter->SetCurrentArray();
    else if (mMode == eMetaStreamMode_Read && mpDocument)
        mpDocument->Current()->mbArray = true;
}

// --- Values ----------------------------------------------------------------------------------------

void MetaStream_JSON::WriteValue(const JSONScalar& value)
{
    Document& doc = *mpDocument;
    const int32_t pos = doc.mValuePos;
    doc.mValuePos = pos + 1;
    if (pos != doc.mLastValueIndex + 1 && mpEmitter->RewriteValue(pos, value))
        return;
    // A new value; also for a position beyond the last one written, which then counts as the last
    // so that later values follow it.
    mpEmitter->AddValue(pos, value);
    if (pos > doc.mLastValueIndex)
        doc.mLastValueIndex = pos;
}

// Every value read passes here: inline, with the rare cases out of the way.
inline Value* MetaStream_JSON::TakeReadValue()
{
    Node* node = mpDocument->Current();
    if (!node->mbMissing && node->mValueCount != 0) [[likely]]
        return node->mpFirstValue;
    NoReadValue(node);
    return nullptr;
}

void MetaStream_JSON::NoReadValue(Node* pNode)
{
    // A placeholder for a missing name has no values by design: only a real node that ran out is
    // reported.
    if (!pNode->mbMissing)
        AddMessage(0, String(kMissingDataMessage));
}

inline void MetaStream_JSON::ConsumeValue(Value* pValue)
{
    Node* node = mpDocument->Current();
    if (node->mpFirstValue == pValue)
        node->PopFirstValue();
    ++mpDocument->mValuePos;
}

template <class T>
void MetaStream_JSON::SerializeNumber(T* pValue, int type)
{
    if (!pValue || !mpDocument)
        return;
    if (mMode == eMetaStreamMode_Write)
    {
        if (!mpEmitter)
            return;
        JSONScalar value;
        value.mType = static_cast<Value::Type>(type);
        if constexpr (std::is_floating_point_v<T>)
            value.mDouble = static_cast<double>(*pValue);
        else
            value.mInteger = static_cast<int64_t>(*pValue);
        WriteValue(value);
    }
    else if (mMode == eMetaStreamMode_Read)
    {
        Value* value = TakeReadValue();
        if (!value)
            return;
        ConvertValue(*value, pValue);
        ConsumeValue(value);
    }
}

void MetaStream_JSON::SerializeFloat(float* pValue)
{
    SerializeNumber(pValue, Value::eFloat);
}
void MetaStream_JSON::SerializeDouble(double* pValue)
{
    SerializeNumber(pValue, Value::eDouble);
}
void MetaStream_JSON::SerializeSignedLong(int32_t* pValue)
{
    SerializeNumber(pValue, Value::eInt32);
}
void MetaStream_JSON::SerializeUnsignedLong(uint32_t* pValue)
{
    SerializeNumber(pValue, Value::eUInt32);
}
void MetaStream_JSON::SerializeInt8(int8_t* pValue)
{
    SerializeNumber(pValue, Value::eInt8);
}
void MetaStream_JSON::SerializeUInt8(uint8_t* pValue)
{
    SerializeNumber(pValue, Value::eUInt8);
}
void MetaStream_JSON::SerializeInt16(int16_t* pValue)
{
    SerializeNumber(pValue, Value::eInt16);
}
void MetaStream_JSON::SerializeUInt16(uint16_t* pValue)
{
    SerializeNumber(pValue, Value::eUInt16);
}
void MetaStream_JSON::SerializeInt32(int32_t* pValue)
{
    SerializeNumber(pValue, Value::eInt32);
}
void MetaStream_JSON::SerializeUInt32(uint32_t* pValue)
{
    SerializeNumber(pValue, Value::eUInt32);
}
void MetaStream_JSON::SerializeBool(bool* pValue)
{
    SerializeNumber(pValue, Value::eBool);
}

void MetaStream_JSON::SerializeUInt64(uint64_t* pValue)
{
    if (!pValue || !mpDocument)
        return;
    if (mMode == eMetaStreamMode_Write)
    {
        SerializeNumber(pValue, Value::eUInt64);
        return;
    }
    if (mMode != eMetaStreamMode_Read)
        return;
    Value* value = TakeReadValue();
    if (!value)
        return;
    uint32_t length = 0;
    uint8_t local[kLocalDecode];
    uint8_t* bytes = DecodeValue(*value, local, &length);
    if (bytes && length >= 8)
    {
        uint64_t v = 0;
        for (int i = 0; i < 8; ++i)
            v = (v << 8) | bytes[i];
        *pValue = v;
    }
    else
    {
        // Not eight bytes of base64: the destination keeps its value.
        AddMessage(0, String("stream data is not a 64-bit value. Assuming it is corrupt"));
    }
    ReleaseDecoded(bytes, local);
    ConsumeValue(value);
}

void MetaStream_JSON::SerializeInt64(int64_t* pValue)
{
    if (!pValue)
        return;
    if (mMode == eMetaStreamMode_Write)
    {
        SerializeNumber(pValue, Value::eInt64);
        return;
    }
    uint64_t v = static_cast<uint64_t>(*pValue);
    SerializeUInt64(&v);
    *pValue = static_cast<int64_t>(v);
}

void MetaStream_JSON::SerializeSymbol(Symbol* pValue)
{
    if (!pValue)
        return;
    uint64_t crc = pValue->GetCRC();
    SerializeUInt64(&crc);
    if (mMode == eMetaStreamMode_Read)
        pValue->SetCRC(crc);
}

bool MetaStream_JSON::SerializeString(String* pValue)
{
    if (!pValue || !mpDocument)
        return false;
    if (mMode == eMetaStreamMode_Write)
    {
        if (!mpEmitter)
            return false;
        JSONScalar value;
        value.mType = Value::eString;
        value.mpBytes = pValue->c_str();
        value.mByteCount = static_cast<uint32_t>(pValue->length());
        WriteValue(value);
        return mpEmitter->GetBody().IsOk();
    }
    if (mMode != eMetaStreamMode_Read)
        return false;
    Value* value = TakeReadValue();
    if (!value)
        return mpDocument->Current()->mbMissing;
    // A value of another type leaves the String as it was.
    bool ok = false;
    if (value->mType == Value::eString)
    {
        uint32_t length = 0;
        const char* text = value->Text(&length);
        ok = pValue->assign(text, length);
    }
    ConsumeValue(value);
    return ok;
}

uint32_t MetaStream_JSON::WriteData(const void* pData, uint32_t size)
{
    if (mMode != eMetaStreamMode_Write || !mpDocument || !mpEmitter || (!pData && size))
        return 0;
    JSONScalar value;
    value.mType = Value::eRaw;
    value.mpBytes = pData;
    value.mByteCount = size;
    WriteValue(value);
    return mpEmitter->GetBody().IsOk() ? size : 0;
}

uint32_t MetaStream_JSON::ReadData(void* pData, uint32_t size)
{
    if (mMode != eMetaStreamMode_Read || !mpDocument)
        return 0;
    Value* value = TakeReadValue();
    if (!value)
        return 0;
    uint32_t length = 0;
    uint8_t local[kLocalDecode];
    uint8_t* bytes = DecodeValue(*value, local, &length);
    // Never more than the destination holds, whatever the text decodes to.
    const uint32_t copied = length < size ? length : size;
    if (bytes && copied && pData)
        std::memcpy(pData, bytes, copied);
    ReleaseDecoded(bytes, local);
    ConsumeValue(value);
    return pData ? copied : 0;
}

void MetaStream_JSON::SerializeBytes(void* pData, uint32_t size)
{
    if (mMode == eMetaStreamMode_Write)
        WriteData(pData, size);
    else if (mMode == eMetaStreamMode_Read)
        ReadData(pData, size);
}

void MetaStream_JSON::ReadDataStream(Ptr<DataStream>& out, uint64_t size)
{
    out = nullptr;
    if (mMode != eMetaStreamMode_Read || !mpDocument || mpDocument->Current()->mbMissing)
        return;
    Node* node = mpDocument->Current();
    // The size comes from the data: it must not exceed what the node's values can decode to.
    uint64_t available = 0;
    for (Value* v = node->mpFirstValue; v; v = v->mpNext)
    {
        uint32_t length = 0;
        if (v->mType == Value::eString)
            v->Text(&length);
        available += (static_cast<uint64_t>(length) / 4) * 3;
    }
    if (size > available || size > SIZE_MAX)
    {
        AddMessage(0, String(kMissingDataMessage));
        return;
    }
    JSONBuffer* holder = new (std::nothrow) JSONBuffer();
    if (!holder || !holder->Allocate(size) || !AddObjData(Symbol(), GetMetaClassDescription<JSONBuffer>(), holder))
    {
        delete holder;
        return;
    }
    uint8_t* buffer = holder->mpData;
    uint64_t filled = 0;
    while (filled < size)
    {
        Value* value = node->mpFirstValue;
        if (!value)
        {
            // The values ran out: the rest stays zero and the caller finds the error.
            AddMessage(0, String(kMissingDataMessage));
            break;
        }
        uint32_t length = 0;
        uint8_t local[kLocalDecode];
        uint8_t* bytes = DecodeValue(*value, local, &length);
        const uint64_t take = length < size - filled ? length : size - filled;
        if (bytes && take)
            std::memcpy(buffer + filled, bytes, static_cast<size_t>(take));
        ReleaseDecoded(bytes, local);
        ConsumeValue(value);
        if (!bytes)
        {
            AddMessage(0, String("stream data is not base64. Assuming it is corrupt"));
            break;
        }
        filled += take;
    }
    out = CreateNamedBufferStream(Symbol(), buffer, size);
}
