#pragma once

// MetaStream: reads and writes described objects in the binary meta stream format, the file form
// of every resource. It is attached to a DataStream for reading or writing; serialisers call its
// typed operations, which read in read mode and write in write mode, so one serialiser function
// serves both directions. The JSON meta stream derives from it and overrides the virtual
// operations.
//
// A stream has four sections (header, default, debug, async). While writing, the sections are held
// in memory streams and only Close copies header and sections to the target. While reading,
// sections are read through a 512-byte read-ahead buffer; every count, length and size read from
// the data is checked against what the section still holds, so a corrupt file gives failures,
// never huge allocations or reads outside the section.
//
// Streams are opened through resource locations (Open: the concrete location that the address
// names opens or creates the resource), attached to a stream (Attach), attached to the first
// bytes of a stream while the rest is still on its way (AttachDeferred), or handed to a job that
// closes them and copies the result to a target (CloseAndDetachStreamAndCopyAsync).
//
// One thread uses a MetaStream at a time; once handed to a closing job only that job touches it.

#include <cstdint>
#include <memory>
#include <typeinfo>

#include "address/ResourceAddress.h"
#include "containers/DCArray.h"
#include "core/jobs/JobHandleBase.h"
#include "core/object/Ptr.h"
#include "core/text/String.h"
#include "streams/DataStreamOp.h"
#include "streams/MetaStreamFormat.h"
#include "streams/MetaVersionInfo.h"

class Blowfish;
class DataStream;
class MetaClassDescription;
class MetaMemberDescription;
class ResourceAddressString;
class Symbol;
struct SerializedVersionInfo;
struct SerializedVersionMemberDesc;

enum MetaStreamMode : int32_t
{
    eMetaStreamMode_Closed = 0,
    eMetaStreamMode_Read = 1,
    eMetaStreamMode_Write = 2,
};

enum MetaStreamFlags : uint32_t
{
    eMetaStreamFlag_Converted = 0x1,     // a member was read through a conversion from its stored type
    eMetaStreamFlag_VersionsMatch = 0x2, // every class of the stream has its current layout
};

// A class name as an older stream or compiler spelled it ("class Foo", "std::map<...>") in the
// normalised form of stored type names: "class ", "struct ", "enum ", "std::" and spaces dropped.
String NormaliseStoredTypeName(const String& stored);

struct MetaStreamParams
{
    bool mbCompress = false;
};

class MetaStream
{
public:
    enum SectionType : int32_t
    {
        eSection_Header = 0,
        eSection_Default = 1,
        eSection_Debug = 2,
        eSection_Async = 3,
        eSection_Count = 4,
    };

    struct SectionInfo
    {
        Ptr<DataStream> mpStream;
        uint64_t mSectionOffset = 0;
        uint64_t mSize = 0;       // readable size (read) or bytes written so far (write)
        uint64_t mPos = 0;        // read: position after the buffered bytes; write: position before them
        uint64_t mStoredSize = 0; // size in the file
        DCArray<int32_t> mBlockStack;
        bool mbEnabled = true;
        bool mbCompressed = false;
        uint32_t mBufferPos = 0;
        uint32_t mBufferFill = 0;
        uint8_t mBuffer[MetaStreamFormat::kReadBufferSize];
    };

    struct SubStreamInfo
    {
        SectionInfo mSection[eSection_Count];
        DCArray<MetaVersionInfo> mVersionInfo;
        bool mbCompress = false;
        int32_t mDebugDepth = 0;
        int32_t mCurrentSection = eSection_Default;
        // Read mode: where the level's data starts in its source and how long it is stored.
        uint64_t mStreamStart = 0;
        uint64_t mHeaderSize = 0;
        int32_t mHeaderVersion = 6;   // version of this level's header
        bool mbVersionsMatch = false; // read mode: every class record has its current layout
        Ptr<DataStream> mpDeciphered; // read mode: the deciphering view of an enciphered old stream
        // Write mode: description layouts last recorded by the default serialiser (never changed).
        const SerializedVersionInfo* mpRecentVersionInfo[2] = {};
    };

    MetaStream();
    explicit MetaStream(const Ptr<Blowfish>& cipher);
    virtual ~MetaStream();

    MetaStream(const MetaStream&) = delete;
    MetaStream& operator=(const MetaStream&) = delete;

    // --- Virtual interface -------------------------------------------------------------------
    virtual int GetStreamType() { return 0; }
    // Mode 1 opens the resource that the address names through its concrete location for reading,
    // mode 2 creates it there; then Attach. False when the address names no concrete location
    // (the stream then holds a level and the mode, and Close makes it usable again), when the
    // location gives no stream, for any other mode, or when Attach fails.
    virtual bool Open(const ResourceAddressString& address, int mode, const MetaStreamParams& params);
    virtual bool Attach(const Ptr<DataStream>& stream, int mode, const MetaStreamParams& params);
    virtual bool AttachForWrite(const ResourceAddress* pAddress, const MetaStreamParams& params);
    // Write mode: writes header and sections to the attached stream; the bytes written, 0 when the
    // stream is closed or the data cannot be stored (a section of 2 GiB or more, more than 1000
    // classes, a failed write). Read mode: the sum of the section sizes. Detaches in every case.
    virtual uint64_t Close();
    // Write mode: one stream made of header and sections (null on failure, as Close); detaches.
    virtual void CloseAndDetach(Ptr<DataStream>& out);
    virtual Symbol GetName();
    virtual const MetaVersionInfo* FindVersionInfo(const MetaClassDescription* pDescription);
    virtual const MetaVersionInfo* FindVersionInfoByCrc(uint64_t typeCrc);
    virtual uint32_t ReadData(void* pData, uint32_t size);
    virtual uint32_t WriteData(const void* pData, uint32_t size);
    virtual void ReadDataStream(Ptr<DataStream>& out, uint64_t size);
    virtual bool BeginAsyncSection();
    virtual void EndAsyncSection();
    virtual bool HasAsyncSection();
    virtual bool BeginDebugSection();
    virtual void EndDebugSection();
    virtual bool HasDebugSection();
    virtual uint64_t GetSize();
    virtual uint64_t GetPos();
    virtual uint64_t SetPos(uint64_t pos);
    virtual void Advance(int32_t delta);
    virtual void BeginBlock();
    virtual void EndBlock();
    virtual void SkipToEndOfCurrentBlock();
    virtual int BeginTypeBlock(void* pIgnored, const MetaClassDescription* pType, const MetaMemberDescription* pMember);
    virtual void BeginObject(const char* pName, const void* pObject);
    virtual void BeginObject(const Symbol& name, const void* pObject);
    virtual void EndTypeBlock(void* pIgnored, const MetaClassDescription* pType, const MetaMemberDescription* pMember);
    virtual void EndObject(const char* pName);
    virtual void EndObject(const Symbol& name);
    virtual int BeginAnonObject(const void* pObject);
    virtual void EndAnonObject(int token);
    virtual void SetObjectAsArrayType();
    virtual void SerializeVersionInfo(const SerializedVersionInfo* pInfo);
    virtual void SerializeFloat(float* pValue);
    virtual void SerializeDouble(double* pValue);
    virtual void SerializeSignedLong(int32_t* pValue);
    virtual void SerializeUnsignedLong(uint32_t* pValue);
    virtual void SerializeInt8(int8_t* pValue);
    virtual void SerializeUInt8(uint8_t* pValue);
    virtual void SerializeInt16(int16_t* pValue);
    virtual void SerializeUInt16(uint16_t* pValue);
    virtual void SerializeInt32(int32_t* pValue);
    virtual void SerializeUInt32(uint32_t* pValue);
    virtual void SerializeInt64(int64_t* pValue);
    virtual void SerializeUInt64(uint64_t* pValue);
    // False when a stored length exceeds what the section holds: the String is left unchanged and
    // the section is consumed to its end.
    virtual bool SerializeString(String* pValue);
    virtual void SerializeSymbol(Symbol* pValue);
    virtual void SerializeBool(bool* pValue);
    virtual void SerializeBytes(void* pData, uint32_t size);
    // Read mode: whether `count` elements of at least `minBytesEach` stored bytes can still follow
    // in the current section (and, inside a block, before the block's end); counts read from data
    // are checked with it before anything is reserved. Write mode: always true.
    virtual bool CountFits(int64_t count, uint32_t minBytesEach);

    // Objects nested inside each other by the default serialiser. Stored layouts come from the
    // data and can name a class inside itself, directly or through other classes, so nothing the
    // stream holds ends such a nesting: EnterNesting refuses (false) a level past kMaxNesting,
    // which is deeper than any layout the engine describes and shallow enough for a worker
    // thread's stack. Each EnterNesting that answered true is paired with LeaveNesting.
    static constexpr int32_t kMaxNesting = 64;
    bool EnterNesting()
    {
        if (mNesting >= kMaxNesting)
            return false;
        ++mNesting;
        return true;
    }
    void LeaveNesting() { --mNesting; }

    // --- The binary stream's reads without virtual calls -------------------------------------
    // True when the stream is the binary stream itself, not a subclass: its object and member
    // brackets do nothing and the Binary* reads below stand for its virtual operations.
    bool IsBinaryStream() const { return typeid(*this) == typeid(MetaStream); }
    // For walkers that checked IsBinaryStream() in read mode. Each does exactly what the stream's
    // operation of the same job does (BeginBlock, EndBlock, a number's Serialize*, SerializeBool),
    // taking the bytes straight from the read buffer when they are there and calling that
    // operation otherwise; on a subclass they would skip its overrides.
    void BinaryBeginBlock()
    {
        SectionInfo* s = mpCurrent;
        if (s && s->mBufferFill - s->mBufferPos >= 4 && s->mBlockStack.mSize < s->mBlockStack.mCapacity)
        {
            const uint64_t p = s->mPos - (s->mBufferFill - s->mBufferPos);
            uint32_t size;
            __builtin_memcpy(&size, s->mBuffer + s->mBufferPos, 4);
            s->mBufferPos += 4;
            uint64_t end = p + (size < 4 ? 4u : size);
            if (end > s->mSize)
                end = s->mSize;
            s->mBlockStack.Push(static_cast<int32_t>(end));
            return;
        }
        MetaStream::BeginBlock();
    }
    void BinaryEndBlock()
    {
        SectionInfo* s = mpCurrent;
        if (s && s->mBlockStack.mSize > 0)
        {
            const uint64_t end = static_cast<uint32_t>(s->mBlockStack[s->mBlockStack.mSize - 1]);
            if (s->mPos - (s->mBufferFill - s->mBufferPos) == end)
            {
                s->mBlockStack.RemoveLast();
                return;
            }
        }
        MetaStream::EndBlock();
    }
    void BinaryReadNumber(void* pValue, uint32_t size) { Transfer(pValue, size); }
    void BinaryReadBool(bool* pValue)
    {
        SectionInfo* s = mpCurrent;
        if (s && s->mBufferPos < s->mBufferFill)
        {
            const uint8_t byte = s->mBuffer[s->mBufferPos];
            if (byte == '0' || byte == '1')
            {
                ++s->mBufferPos;
                *pValue = byte == '1';
                return;
            }
        }
        MetaStream::SerializeBool(pValue);
    }
    // A run of plain numbers stored back to back and held back to back in memory: one copy when
    // the buffer holds it all, false otherwise (nothing read; the caller reads them one by one).
    bool BinaryReadRun(void* pValues, uint32_t size)
    {
        SectionInfo* s = mpCurrent;
        if (!s || s->mBufferFill - s->mBufferPos < size)
            return false;
        __builtin_memcpy(pValues, s->mBuffer + s->mBufferPos, size);
        s->mBufferPos += size;
        return true;
    }

    // A number of `size` bytes followed by an empty block (an enum wrapper's value and its empty
    // base): taken in one step when the buffer holds both and the block's size word keeps it
    // empty, true. Otherwise nothing is read and false (the caller reads them one by one).
    bool BinaryReadValueBeforeEmptyBlock(void* pValue, uint32_t size)
    {
        SectionInfo* s = mpCurrent;
        if (!s || s->mBufferFill - s->mBufferPos < size + 4)
            return false;
        uint32_t block;
        __builtin_memcpy(&block, s->mBuffer + s->mBufferPos + size, 4);
        if (block > 4)
            return false;
        __builtin_memcpy(pValue, s->mBuffer + s->mBufferPos, size);
        s->mBufferPos += size + 4;
        return true;
    }

    // A container's stored count of 0 (an int32) next in the buffer: taken, true (the container
    // is empty and nothing else of it is stored). Otherwise nothing is read and false.
    bool BinaryTakeZeroCount()
    {
        SectionInfo* s = mpCurrent;
        if (!s || s->mBufferFill - s->mBufferPos < 4)
            return false;
        uint32_t count;
        __builtin_memcpy(&count, s->mBuffer + s->mBufferPos, 4);
        if (count != 0)
            return false;
        s->mBufferPos += 4;
        return true;
    }

    // --- The binary stream's writes without virtual calls ------------------------------------
    // For writers that checked IsBinaryStream() in write mode. Each writes exactly the bytes that
    // the stream's operation of the same job writes (a number's Serialize*, SerializeBool,
    // BeginBlock, EndBlock), into the write buffer when it has room and through that operation's
    // own path otherwise; on a subclass they would skip its overrides.
    void BinaryWriteNumber(const void* pValue, uint32_t size)
    {
        SectionInfo* s = mpCurrent;
        if (s && s->mpStream && MetaStreamFormat::kReadBufferSize - s->mBufferFill >= size)
        {
            __builtin_memcpy(s->mBuffer + s->mBufferFill, pValue, size);
            s->mBufferFill += size;
            const uint64_t end = s->mPos + s->mBufferFill;
            if (s->mSize < end)
                s->mSize = end;
            return;
        }
        WriteRaw(pValue, size);
    }
    void BinaryWriteBool(bool value)
    {
        const uint8_t byte = value ? '1' : '0';
        BinaryWriteNumber(&byte, 1);
    }
    // The size field of a block is written as its position and patched by the block's end.
    void BinaryWriteBlockStart()
    {
        SectionInfo* s = mpCurrent;
        if (s && s->mpStream && MetaStreamFormat::kReadBufferSize - s->mBufferFill >= 4)
        {
            const uint64_t p = s->mPos + s->mBufferFill;
            if (p < MetaStreamFormat::kMaxSectionSize)
            {
                const int32_t value = static_cast<int32_t>(p);
                BinaryWriteNumber(&value, 4);
                s->mBlockStack.Push(value);
                return;
            }
        }
        MetaStream::BeginBlock();
    }
    void BinaryWriteBlockEnd()
    {
        SectionInfo* s = mpCurrent;
        if (s && s->mBlockStack.mSize > 0)
        {
            const uint64_t start = static_cast<uint32_t>(s->mBlockStack[s->mBlockStack.mSize - 1]);
            if (start >= s->mPos)
            {
                // The size field is still in the write buffer.
                const int32_t size = static_cast<int32_t>(s->mPos + s->mBufferFill - start);
                __builtin_memcpy(s->mBuffer + (start - s->mPos), &size, 4);
                s->mBlockStack.RemoveLast();
                return;
            }
        }
        MetaStream::EndBlock();
    }

    // --- Non-virtual operations --------------------------------------------------------------
    // Read attach when only the beginning of the stream (head) is at hand; full is the whole
    // stream, whose size is the stream's length. When head is too short for the header to be read
    // and the sections up to the async one, false with shortfall = the bytes still missing, and the
    // sections stay unset. Otherwise the default and debug sections read from head (the debug
    // section stays readable) and the async section from full; a compressed async section reads
    // through a cached stream over full that takes the bytes head holds from head. head must
    // stay alive while the stream is attached (the stream holds it). False with shortfall 0 for
    // a bad header.
    bool AttachDeferred(Ptr<DataStream>& head, Ptr<DataStream>& full, uint64_t& shortfall);

    bool BeginSubStream();
    void EndSubStream();

    // Asked by the default serialiser about stored members it cannot place; true: consumed.
    typedef bool (*MemberCallback)(MetaStream* pStream, const SerializedVersionMemberDesc* pMember, void* pUserData);
    struct MemberHandlerEntry
    {
        MemberCallback mpCallback = nullptr;
        void* mpUserData = nullptr;
    };
    void PushMemberHandler(MemberCallback callback, void* pUserData);
    void PopMemberHandler();
    bool CallMemberHandler(const SerializedVersionMemberDesc* pMember);
    static bool SkipToolStringMember(MetaStream* pStream, const SerializedVersionMemberDesc* pMember, void* pUserData);

    void AddMessage(int kind, const String& text);
    bool ReportMessages();

    // The stack holds at most 8 values: a push beyond that is refused (false).
    bool PushUserValue(uint64_t value);
    void PopUserValue();
    uint64_t GetUserValue() const;

    void DisableDebugSection();
    uint64_t GetAsyncSectionOffset();

    int32_t GetMode() const { return mMode; }
    bool IsRead() const { return mMode == eMetaStreamMode_Read; }
    bool IsWrite() const { return mMode == eMetaStreamMode_Write; }
    uint32_t GetStreamFlags() const { return mStreamFlags; }
    void SetStreamFlag(uint32_t flag) { mStreamFlags |= flag; }
    int32_t GetStreamVersion() const { return mStreamVersion; }
    int32_t GetMessageCount() const { return mMessages.mSize; }
    SubStreamInfo* GetCurrentLevel() const { return mSubStreams.mSize ? mSubStreams[mSubStreams.mSize - 1] : nullptr; }

    // Hands a write-mode stream to a job that closes it (its section compression waiting with the
    // job's own worker context), builds the combined stream, copies it to target at offset with
    // the priority and deadline, and deletes the stream. The caller's pointer is consumed, so a
    // stream on the stack can never be handed over. The job's state is the outcome of the copy
    // (eJobState_Success, eJobState_Failed, eJobState_OutOfMemory) and JobScheduler::GetResult of
    // the handle is the copy's request record (mProcessed: bytes written by the copy's last piece,
    // or the copy's total). A closed (or reading) stream, a null target or a null stream gives the
    // already-finished static job of eJobState_Failed, an unallocatable job the one of
    // eJobState_OutOfMemory; without a job scheduler the stream is deleted and the handle is empty.
    static JobHandleBase CloseAndDetachStreamAndCopyAsync(std::unique_ptr<MetaStream> stream,
                                                          const Ptr<DataStream>& target, uint64_t offset,
                                                          DataStreamPriority priority, float deadline);

    // Reads a stream header from `source` starting at `start`, given the bytes the stream spans
    // from there (total) and the bytes at hand (available). Fills the level's class table and
    // section sizes. Answers 1 on success, 0 on failure, 2 when more bytes are needed (shortfall
    // then holds how many). Used by Attach and BeginSubStream.
    int ReadHeader(SubStreamInfo& level, const Ptr<DataStream>& source, uint64_t start, uint64_t total,
                   uint64_t available, uint64_t* pShortfall);

    int32_t mStreamVersion = 0;
    ResourceAddress mStreamAddress;
    DCArray<SubStreamInfo*> mSubStreams;
    Ptr<DataStream> mpAttachedStream;
    int32_t mMode = eMetaStreamMode_Closed;
    Ptr<Blowfish> mpCipher;
    uint32_t mStreamFlags = 0;
    DCArray<MemberHandlerEntry> mMemberHandlers;
    struct Message
    {
        int32_t mKind = 0;
        String mText;
    };
    DCArray<Message> mMessages;
    uint64_t mUserValues[MetaStreamFormat::kMaxUserValues] = {};
    int32_t mUserValueCount = 0;
    DataStreamPriority mReadPriority = eDataStreamPriority_Default;
    float mReadDeadline = 0.0f;
    JobWorker* mpReadWorker = nullptr;
    // The wait context that section compression in CloseAndDetach runs with (the worker of the
    // closing job; null elsewhere). Close always compresses without one.
    JobWorker* mpCloseWorker = nullptr;
    int32_t mNesting = 0;
    // Read mode: how many reads found the data at an end before they had all their bytes (the value
    // then keeps what it held), and the count when such a shortfall was last reported. The default
    // serialiser fails an object whose members met one and names its type once, at the innermost
    // object.
    uint32_t mShortReads = 0;
    uint32_t mReportedShortReads = 0;

protected:
    SectionInfo* CurrentSection() const { return mpCurrent; }
    // Typed transfers of the binary form (no virtual call on the hot path).
    void Transfer(void* pValue, uint32_t size)
    {
        if (mMode == eMetaStreamMode_Read)
        {
            SectionInfo* s = mpCurrent;
            if (s && s->mBufferFill - s->mBufferPos >= size)
            {
                __builtin_memcpy(pValue, s->mBuffer + s->mBufferPos, size);
                s->mBufferPos += size;
                return;
            }
            // At the end of the data the value keeps what it held: never half a value.
            uint8_t bytes[8];
            if (size <= sizeof(bytes) && ReadRaw(bytes, size) == size)
                __builtin_memcpy(pValue, bytes, size);
        }
        else if (mMode == eMetaStreamMode_Write)
        {
            WriteRaw(pValue, size);
        }
    }
    // The binary stream's read of a Symbol when its checksum and a zero text length are in the read
    // buffers (the common case): taken there, true. Otherwise nothing is read and false.
    bool ReadSymbolFromBuffers(Symbol* pValue);
    // The binary stream's write of a Symbol when the debug section that takes its text's length is
    // open and both buffers have room (the common case): written there, true. Otherwise nothing is
    // written and false.
    bool WriteSymbolToBuffers(const Symbol& value);
    uint32_t ReadRaw(void* pData, uint32_t size);
    uint32_t WriteRaw(const void* pData, uint32_t size);
    uint64_t LogicalPos(const SectionInfo& s) const;
    uint64_t SetSectionPos(SectionInfo& s, uint64_t pos);
    bool FlushWrite(SectionInfo& s);
    bool SwitchToSection(int32_t index);
    void UpdateCurrent();
    SubStreamInfo* PushLevel();
    void PopLevel();
    // Write mode: finishes a level's sections, checks the limits and builds its header.
    // Compression jobs wait with the given worker context (null: none).
    bool FinishLevel(SubStreamInfo& level, DCArray<uint8_t>& header, JobWorker* worker = nullptr);
    // Replaces a finished section by a compressed container of it (unchanged when that fails).
    void CompressSection(SectionInfo& s, JobWorker* worker);
    // Opens the sections of a level whose header was read, at running offsets after the header
    // in source. The async section is taken from *pAsyncSource instead when one is given.
    bool OpenSections(SubStreamInfo& level, const Ptr<DataStream>& source, uint64_t start, bool keepDebug,
                      const Ptr<DataStream>* pAsyncSource = nullptr);
    void Detach();

    SectionInfo* mpCurrent = nullptr;
    bool mbWriteFailed = false;
};
