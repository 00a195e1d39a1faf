#pragma once

// MetaStream_JSON: a meta stream that keeps an object's serialised values in a JSON document
// instead of the binary sections. The meta operations of described types drive it exactly as they
// drive the binary stream; named and anonymous objects become a tree of named nodes, each holding a
// queue of typed values. Writing prints the text as the operations run (the class table is put in
// front on Close); reading parses the whole document when attached (in one pass, into a tree
// whose names and texts are views of the text) and hands the values out again in order, consuming
// the tree as it goes.
//
// Raw data handed out as streams while reading (ReadDataStream) lives in JSONBuffer objects that
// the stream owns through its ObjOwner base until it is destroyed.
//
// Two formats: 1 (versioned: every value kept, a "_metaVersionInfo" class table first) and 2
// (plain: only single values, no table). Keys are the decimal text of each name's Symbol CRC.
//
// One thread uses a JSON stream at a time.

#include <cstddef>
#include <cstdint>

#include "containers/DCArray.h"
#include "meta/ObjOwner.h"
#include "streams/MetaStream.h"

class JSONEmitter;
struct JSONName;
struct JSONScalar;

class MetaStream_JSON : public MetaStream, public ObjOwner
{
public:
    class Document;
    class Node;
    class Value;

    enum Format : int32_t
    {
        eFormat_Versioned = 1,
        eFormat_Plain = 2,
    };

    // The error added when a value is asked of a node that has none left.
    static constexpr const char* kMissingDataMessage = "stream data is missing. Assuming it is corrupt";

    explicit MetaStream_JSON(int format);
    ~MetaStream_JSON() override;

    int GetStreamType() override { return 1; }
    // As the binary stream (through the address's concrete location); writing names the document
    // after the address's resource name.
    bool Open(const ResourceAddressString& address, int mode, const MetaStreamParams& params) override;
    // Write: holds the stream. Read: reads and parses the whole stream; false (with an error message
    // in the stream's messages) for an empty or unreadable stream or text that is not valid JSON.
    bool Attach(const Ptr<DataStream>& stream, int mode, const MetaStreamParams& params) override;
    bool AttachForWrite(const ResourceAddress* pAddress, const MetaStreamParams& params) override;
    // Write: prints the document, writes it to the attached stream and answers its length, or
    // UINT64_MAX ("-1") when nothing could be written. Read: 0.
    uint64_t Close() override;
    void CloseAndDetach(Ptr<DataStream>& out) override;
    Symbol GetName() override;
    const MetaVersionInfo* FindVersionInfo(const MetaClassDescription* pDescription) override;
    const MetaVersionInfo* FindVersionInfoByCrc(uint64_t typeCrc) override;
    uint32_t ReadData(void* pData, uint32_t size) override;
    uint32_t WriteData(const void* pData, uint32_t size) override;
    void ReadDataStream(Ptr<DataStream>& out, uint64_t size) override;
    bool BeginAsyncSection() override { return false; }
    void EndAsyncSection() override {}
    bool HasAsyncSection() override { return false; }
    bool BeginDebugSection() override { return false; }
    void EndDebugSection() override {}
    bool HasDebugSection() override { return false; }
    uint64_t GetSize() override { return 0; }
    uint64_t GetPos() override;
    uint64_t SetPos(uint64_t pos) override;
    void Advance(int32_t) override {}
    void BeginBlock() override {}
    void EndBlock() override {}
    int BeginTypeBlock(void*, const MetaClassDescription*, const MetaMemberDescription*) override { return 0; }
    void EndTypeBlock(void*, const MetaClassDescription*, const MetaMemberDescription*) override {}
    void BeginObject(const char* pName, const void* pObject) override;
    void BeginObject(const Symbol& name, const void* pObject) override;
    void EndObject(const char* pName) override;
    void EndObject(const Symbol& name) override;
    int BeginAnonObject(const void* pObject) override;
    void EndAnonObject(int token) override;
    void SetObjectAsArrayType() override;
    void SerializeVersionInfo(const SerializedVersionInfo* pInfo) override;
    void SerializeFloat(float* pValue) override;
    void SerializeDouble(double* pValue) override;
    void SerializeSignedLong(int32_t* pValue) override;
    void SerializeUnsignedLong(uint32_t* pValue) override;
    void SerializeInt8(int8_t* pValue) override;
    void SerializeUInt8(uint8_t* pValue) override;
    void SerializeInt16(int16_t* pValue) override;
    void SerializeUInt16(uint16_t* pValue) override;
    void SerializeInt32(int32_t* pValue) override;
    void SerializeUInt32(uint32_t* pValue) override;
    void SerializeInt64(int64_t* pValue) override;
    void SerializeUInt64(uint64_t* pValue) override;
    bool SerializeString(String* pValue) override;
    void SerializeSymbol(Symbol* pValue) override;
    void SerializeBool(bool* pValue) override;
    void SerializeBytes(void* pData, uint32_t size) override;
    // Read: no more elements than the current node still holds.
    bool CountFits(int64_t count, uint32_t minBytesEach) override;

    Document* GetDocument() const { return mpDocument; }
    int32_t GetFormat() const { return mFormat; }

private:
    template <class T>
    void SerializeNumber(T* pValue, int type);
    void ResetDocument();
    void BeginObjectKey(const JSONName& key, const void* pObject);
    void BeginReadObject(const JSONName& key);
    Node* FindOtherMember(const JSONName& key);
    void EndCurrentObject();
    void EndReadObject();
    void WriteValue(const JSONScalar& value);
    void ReleaseEmitter();
    Value* TakeReadValue();
    void NoReadValue(Node* pNode);
    void ConsumeValue(Value* pValue);
    void ReadVersionTable();

    Document* mpDocument = nullptr;
    JSONEmitter* mpEmitter = nullptr; // while writing: the text as it is being written
    int32_t mFormat = eFormat_Versioned;
    MetaVersionInfo mSharedVersionInfo; // plain format: every class counts as current
};
