#include "streams/MetaStreamSerializeDefault.h"

#include <cstdlib>

#include "core/diag/Diagnostics.h"
#include "core/text/String.h"
#include "core/text/Symbol.h"
#include "meta/MetaClassDescription.h"
#include "meta/MetaDescriptionTables.h"
#include "meta/MetaOperations.h"
#include "streams/MetaStream.h"
#include "streams/SerializedVersionInfo.h"

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the binary stream stores numbers as the host does");

namespace
{
inline MetaStream* StreamOf(void* pUserData)
{
    return static_cast<MetaStream*>(pUserData);
}

// --- eMetaOpId_Serialize of the intrinsic types --------------------------------------------------

#define META_SERIALIZE_INTRINSIC(Name, Type, Call)                                           \
    int32_t Name(void* pObj, MetaClassDescription*, MetaMemberDescription*, void* pUserData) \
    {                                                                                        \
        StreamOf(pUserData)->Call(static_cast<Type*>(pObj));                                 \
        return eMetaOp_Succeed;                                                              \
    }

META_SERIALIZE_INTRINSIC(SerializeFloat, float, SerializeFloat)
META_SERIALIZE_INTRINSIC(SerializeDouble, double, SerializeDouble)
META_SERIALIZE_INTRINSIC(SerializeBool, bool, SerializeBool)
META_SERIALIZE_INTRINSIC(SerializeInt8, int8_t, SerializeInt8)
META_SERIALIZE_INTRINSIC(SerializeUInt8, uint8_t, SerializeUInt8)
META_SERIALIZE_INTRINSIC(SerializeInt16, int16_t, SerializeInt16)
META_SERIALIZE_INTRINSIC(SerializeUInt16, uint16_t, SerializeUInt16)
META_SERIALIZE_INTRINSIC(SerializeInt32, int32_t, SerializeInt32)
META_SERIALIZE_INTRINSIC(SerializeUInt32, uint32_t, SerializeUInt32)
META_SERIALIZE_INTRINSIC(SerializeInt64, int64_t, SerializeInt64)
META_SERIALIZE_INTRINSIC(SerializeUInt64, uint64_t, SerializeUInt64)
META_SERIALIZE_INTRINSIC(SerializeSymbol, Symbol, SerializeSymbol)

#undef META_SERIALIZE_INTRINSIC

int32_t SerializeString(void* pObj, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
{
    return StreamOf(pUserData)->SerializeString(static_cast<String*>(pObj)) ? eMetaOp_Succeed : eMetaOp_Fail;
}

// Wire size of the intrinsic number forms (stored byte for byte), 0 for the others.
uint32_t IntrinsicWireSize(MetaOperation op)
{
    if (op == &SerializeFloat || op == &SerializeInt32 || op == &SerializeUInt32)
        return 4;
    if (op == &SerializeDouble || op == &SerializeInt64 || op == &SerializeUInt64)
        return 8;
    if (op == &SerializeInt16 || op == &SerializeUInt16)
        return 2;
    if (op == &SerializeInt8 || op == &SerializeUInt8)
        return 1;
    return 0;
}

bool IsNotSerialised(const MetaClassDescription* pType, const MetaMemberDescription* pMember)
{
    return (pType && (pType->mFlags & MetaClassDescription::eFlag_NotSerialised)) ||
           (pMember && (pMember->mFlags & MetaMemberDescription::eFlag_NotSerialised));
}

bool IsUnblocked(const MetaClassDescription* pType, const MetaMemberDescription* pMember)
{
    return (pType && (pType->mFlags & MetaClassDescription::eFlag_NoSizeBlock)) ||
           (pMember && (pMember->mFlags & MetaMemberDescription::eFlag_NoSizeBlock));
}

// Reads one value of a type only to consume it; false when the type cannot make a temporary.
// result receives the read's result, consumed whether it moved the stream.
bool ReadAndDrop(MetaClassDescription* pType, MetaStream* pStream, int32_t& result, bool& consumed)
{
    void* temp = pType->New();
    if (!temp)
        return false;
    const uint64_t before = pStream->GetPos();
    result = GetSerializeOperation(pType)(temp, pType, nullptr, pStream);
    consumed = pStream->GetPos() != before;
    pType->Delete(temp);
    return true;
}

int32_t SerializeStoredLayout(char* pObj, MetaClassDescription* pType, const SerializedVersionInfo& layout,
                              MetaStream* pStream)
{
    bool allWell = true;
    for (int32_t i = 0; i < layout.mMembers.mSize; ++i)
    {
        const SerializedVersionInfo::MemberDesc& stored = layout.mMembers[i];
        // No class holds itself: such a stored member is never read as its stored type, which
        // would walk this same layout again; only its block (or a member handler) can pass it.
        const bool ownType = stored.mTypeSymbolCrc == pType->mHash;
        MetaMemberDescription* member = pType->FindMember(stored.mName);
        MetaClassDescription* memberType = member ? member->mpMemberDesc : nullptr;
        const bool usable = !ownType && member && memberType && !IsNotSerialised(memberType, member);
        if (ownType && member)
            allWell = false;
        bool skip = !usable;
        if (usable && memberType->mHash == stored.mTypeSymbolCrc)
        {
            if (stored.mbBlocked)
                pStream->BeginBlock();
            const int32_t r = GetSerializeOperation(memberType)(pObj + member->mOffset, memberType, member, pStream);
            allWell = allWell && r == eMetaOp_Succeed;
            if (stored.mbBlocked)
                pStream->EndBlock();
        }
        else if (usable)
        {
            EngineLog(LogLevel::Diagnostic, "MetaStream", "%s: member %s changed type\n", pStream->GetName().AsString(),
                      stored.mName.c_str());
            MetaClassDescription* storedType = FindMetaClassDescription(stored.mTypeSymbolCrc);
            void* temp = storedType ? storedType->New() : nullptr;
            if (temp)
            {
                if (stored.mbBlocked)
                    pStream->BeginBlock();
                const int32_t read = GetSerializeOperation(storedType)(temp, storedType, nullptr, pStream);
                MetaOperationConvertFrom convert;
                convert.mpFrom = temp;
                convert.mpFromDescription = storedType;
                const int32_t converted =
                    PerformMetaOperation(pObj + member->mOffset, memberType, nullptr, eMetaOpId_ConvertFrom,
                                         &MetaOperation_ConvertFrom_Default, &convert);
                allWell = allWell && read == eMetaOp_Succeed && converted == eMetaOp_Succeed;
                storedType->Delete(temp);
                if (stored.mbBlocked)
                    pStream->EndBlock();
                pStream->SetStreamFlag(eMetaStreamFlag_Converted);
            }
            else
            {
                allWell = false;
                skip = true;
            }
        }
        if (!skip)
            continue;
        if (stored.mbBlocked)
            pStream->BeginBlock();
        if (pStream->CallMemberHandler(&stored))
        {
            if (stored.mbBlocked)
                pStream->EndBlock();
            continue;
        }
        if (stored.mbBlocked)
        {
            pStream->SkipToEndOfCurrentBlock();
            pStream->EndBlock();
            continue;
        }
        if (ownType)
        {
            EngineLog(LogLevel::Ordinary, "MetaStream", "%s: member %s of class %s has the class's own type\n",
                      pStream->GetName().AsString(), stored.mName.c_str(), pType->GetName().c_str());
            return eMetaOp_Fail;
        }
        MetaClassDescription* storedType = FindMetaClassDescription(stored.mTypeSymbolCrc);
        int32_t dropped = eMetaOp_Succeed;
        bool consumed = false;
        if (!storedType || !ReadAndDrop(storedType, pStream, dropped, consumed))
        {
            pStream->Advance(static_cast<int32_t>(stored.mSize));
            continue;
        }
        allWell = allWell && dropped == eMetaOp_Succeed;
        if (!consumed)
        {
            // The data has ended, or stored layouts lead round in a circle: nothing after this
            // member can be placed.
            EngineLog(LogLevel::Ordinary, "MetaStream", "%s: member %s could not be read to be dropped\n",
                      pStream->GetName().AsString(), stored.mName.c_str());
            return eMetaOp_Fail;
        }
    }
    return allWell ? eMetaOp_Succeed : eMetaOp_Fail;
}
// The member walk of a binary stream in read mode (the plan of each entry, see
// MetaSerializeListEntry): blocks, numbers and booleans are read straight from the read buffer,
// runs of numbers with one copy, every other member through its type's operation.
int32_t ReadMembersBinary(char* pObj, const MetaSerializeListEntry* list, MetaStream* stream)
{
    // An object of plain numbers is its bytes when its class has its current layout and the default
    // would not refuse to nest one level deeper.
    const bool plainObjects =
        (stream->GetStreamFlags() & eMetaStreamFlag_VersionsMatch) && stream->mNesting < MetaStream::kMaxNesting;
    for (const MetaSerializeListEntry* e = list; e && e->mpSerialize; ++e)
    {
        MetaMemberDescription* member = e->mpMember;
        char* at = pObj + member->mOffset;
        if (e->mRunEntries > 0 && stream->BinaryReadRun(at, e->mRunBytes))
        {
            e += e->mRunEntries - 1;
            continue;
        }
        if (e->mbBlocked)
            stream->BinaryBeginBlock();
        int32_t r = eMetaOp_Succeed;
        if (e->mNumberBytes > 0)
            stream->BinaryReadNumber(at, e->mNumberBytes);
        else if (e->mbBool)
            stream->BinaryReadBool(reinterpret_cast<bool*>(at));
        else if (!(e->mbEmptyObject && plainObjects) &&
                 !(e->mPlainObjectBytes > 0 && plainObjects && stream->BinaryReadRun(at, e->mPlainObjectBytes)) &&
                 !(e->mValueBeforeEmptyBytes > 0 && plainObjects && stream->mNesting + 1 < MetaStream::kMaxNesting &&
                   stream->BinaryReadValueBeforeEmptyBlock(at + e->mValueBeforeEmptyOffset, e->mValueBeforeEmptyBytes)))
            r = e->mpSerialize(at, member->mpMemberDesc, member, stream);
        if (e->mbBlocked)
            stream->BinaryEndBlock();
        if (r != eMetaOp_Succeed)
            return r;
    }
    return eMetaOp_Succeed;
}

// The binary stream's SerializeVersionInfo for a layout that a description owns. Objects of a few
// classes follow each other (an array's elements and the classes of their members): the layouts
// recorded last are recognised without a walk of the class table. Such layouts never change, so
// the pointer stands for the class.
void RecordLayoutBinary(MetaStream* stream, const SerializedVersionInfo* layout)
{
    MetaStream::SubStreamInfo* level = stream->GetCurrentLevel();
    if (!level)
        return;
    const SerializedVersionInfo** recent = level->mpRecentVersionInfo;
    if (layout == recent[0] || layout == recent[1])
        return;
    stream->MetaStream::SerializeVersionInfo(layout);
    recent[1] = recent[0];
    recent[0] = layout;
}

// The member walk of the binary stream in write mode, the same plan read the other way: blocks,
// numbers and booleans go straight into the write buffer, runs of numbers with one copy, every
// other member through its type's operation. The bytes are those the operations would write.
int32_t WriteMembersBinary(char* pObj, const MetaSerializeListEntry* list, MetaStream* stream)
{
    for (const MetaSerializeListEntry* e = list; e && e->mpSerialize; ++e)
    {
        MetaMemberDescription* member = e->mpMember;
        char* at = pObj + member->mOffset;
        if (e->mRunEntries > 0)
        {
            stream->BinaryWriteNumber(at, e->mRunBytes);
            e += e->mRunEntries - 1;
            continue;
        }
        if (e->mbBlocked)
            stream->BinaryWriteBlockStart();
        int32_t r = eMetaOp_Succeed;
        if (e->mNumberBytes > 0)
            stream->BinaryWriteNumber(at, e->mNumberBytes);
        else if (e->mbBool)
            stream->BinaryWriteBool(*reinterpret_cast<const bool*>(at));
        else
            r = e->mpSerialize(at, member->mpMemberDesc, member, stream);
        if (e->mbBlocked)
            stream->BinaryWriteBlockEnd();
        if (r != eMetaOp_Succeed)
            return r;
    }
    return eMetaOp_Succeed;
}
} // namespace

MetaOperation GetSerializeOperation(MetaClassDescription* pDescription)
{
    MetaOperation op = pDescription ? pDescription->GetOperation(eMetaOpId_Serialize) : nullptr;
    return op ? op : &MetaOperation_SerializeDefault;
}

MetaOperation GetSerializeCompleteOperation(MetaClassDescription* pDescription)
{
    MetaOperation op = pDescription ? pDescription->GetOperation(eMetaOpId_SerializeComplete) : nullptr;
    return op ? op : &MetaOperation_SerializeCompleteDefault;
}

namespace
{
// Marks the runs of unblocked numbers that the binary stream can read with one copy: each next
// member is stored right after the one before and held right after it too.
void PlanNumberRuns(MetaSerializeListEntry* list, int32_t count)
{
    auto plain = [](const MetaSerializeListEntry& e) { return e.mNumberBytes > 0 && !e.mbBlocked; };
    for (int32_t first = 0; first < count;)
    {
        int32_t last = first;
        int64_t bytes = plain(list[first]) ? list[first].mNumberBytes : 0;
        while (bytes > 0 && last + 1 < count && plain(list[last + 1]) &&
               list[last + 1].mpMember->mOffset == list[first].mpMember->mOffset + bytes &&
               bytes + list[last + 1].mNumberBytes <= MetaStreamFormat::kReadBufferSize)
        {
            ++last;
            bytes += list[last].mNumberBytes;
        }
        if (last > first)
        {
            list[first].mRunEntries = static_cast<uint16_t>(last - first + 1);
            list[first].mRunBytes = static_cast<uint32_t>(bytes);
        }
        first = last + 1;
    }
}

int32_t CountSerialisedMembers(MetaClassDescription* pDescription)
{
    int32_t count = 0;
    for (MetaMemberDescription* m = pDescription ? pDescription->mpFirstMember : nullptr; m; m = m->mpNextMember)
    {
        if (!IsNotSerialised(m->mpMemberDesc, m))
            ++count;
    }
    return count;
}

// A class of the default read with nothing to read in it (no serialised member, not a container).
bool IsEmptyDefaultObject(MetaClassDescription* pType)
{
    return pType && GetSerializeOperation(pType) == &MetaOperation_SerializeDefault &&
           (pType->mFlags & MetaClassDescription::eFlag_Container) == 0 && CountSerialisedMembers(pType) == 0;
}

// For a class of the default read whose serialised members are one unblocked number and then one
// blocked empty object: the number's wire size, and its offset in the class. False otherwise.
bool FindValueBeforeEmptyBlock(MetaClassDescription* pType, uint8_t& bytes, uint32_t& offset)
{
    if (!pType || GetSerializeOperation(pType) != &MetaOperation_SerializeDefault ||
        (pType->mFlags & MetaClassDescription::eFlag_Container))
        return false;
    MetaMemberDescription* found[2] = {};
    int32_t count = 0;
    for (MetaMemberDescription* m = pType->mpFirstMember; m; m = m->mpNextMember)
    {
        if (IsNotSerialised(m->mpMemberDesc, m))
            continue;
        if (count == 2)
            return false;
        found[count++] = m;
    }
    if (count != 2)
        return false;
    MetaMemberDescription* value = found[0];
    MetaMemberDescription* empty = found[1];
    const uint32_t size = IntrinsicWireSize(GetSerializeOperation(value->mpMemberDesc));
    if (size == 0 || !IsUnblocked(value->mpMemberDesc, value) || IsUnblocked(empty->mpMemberDesc, empty) ||
        !IsEmptyDefaultObject(empty->mpMemberDesc) || value->mOffset < 0)
        return false;
    bytes = static_cast<uint8_t>(size);
    offset = static_cast<uint32_t>(value->mOffset);
    return true;
}

// Held by a class with no serialised member in place of a list, so that its answer (no list) is
// worked out once: the class's completion and every map key of such a type ask again and again.
// Never freed; the list terminator alone.
const MetaSerializeListEntry kNoSerialisedMember{};

void ReleaseSerializeList(void* pList)
{
    if (pList != &kNoSerialisedMember)
        std::free(pList);
}

// Builds and publishes a class's list: kept out of line so that the lookup of a list already
// built stays small enough to be inlined into the walks of this file.
[[gnu::noinline]] const MetaSerializeListEntry* BuildSerializeListFirst(MetaClassDescription* pDescription)
{
    const int32_t count = CountSerialisedMembers(pDescription);
    if (count == 0)
    {
        void* expected = nullptr;
        __atomic_compare_exchange_n(&pDescription->mpSerializeAccelerator, &expected,
                                    const_cast<MetaSerializeListEntry*>(&kNoSerialisedMember), false, __ATOMIC_ACQ_REL,
                                    __ATOMIC_ACQUIRE);
        return nullptr;
    }
    // Freed with std::free when the descriptions are shut down.
    auto* list = static_cast<MetaSerializeListEntry*>(
        std::calloc(static_cast<size_t>(count) + 1, sizeof(MetaSerializeListEntry)));
    if (!list)
        return nullptr;
    int32_t i = 0;
    for (MetaMemberDescription* m = pDescription->mpFirstMember; m; m = m->mpNextMember)
    {
        if (IsNotSerialised(m->mpMemberDesc, m))
            continue;
        list[i].mpSerialize = GetSerializeOperation(m->mpMemberDesc);
        list[i].mpSerializeComplete = GetSerializeCompleteOperation(m->mpMemberDesc);
        list[i].mpMember = m;
        list[i].mbCompleteDoesNothing = list[i].mpSerializeComplete == &MetaOperation_SerializeCompleteDefault &&
                                        CountSerialisedMembers(m->mpMemberDesc) == 0;
        list[i].mbBlocked = !IsUnblocked(m->mpMemberDesc, m);
        list[i].mbBool = list[i].mpSerialize == &SerializeBool;
        list[i].mNumberBytes = static_cast<uint8_t>(IntrinsicWireSize(list[i].mpSerialize));
        if (list[i].mpSerialize == &MetaOperation_SerializeDefault)
        {
            list[i].mPlainObjectBytes = GetPlainWireSize(m->mpMemberDesc);
            list[i].mbEmptyObject = IsEmptyDefaultObject(m->mpMemberDesc);
            FindValueBeforeEmptyBlock(m->mpMemberDesc, list[i].mValueBeforeEmptyBytes, list[i].mValueBeforeEmptyOffset);
        }
        ++i;
    }
    PlanNumberRuns(list, count);
    void* expected = nullptr;
    if (__atomic_compare_exchange_n(&pDescription->mpSerializeAccelerator, &expected, static_cast<void*>(list), false,
                                    __ATOMIC_ACQ_REL, __ATOMIC_ACQUIRE))
        return list;
    std::free(list);
    return static_cast<const MetaSerializeListEntry*>(expected);
}
} // namespace

const MetaSerializeListEntry* BuildSerializeList(MetaClassDescription* pDescription)
{
    if (!pDescription)
        return nullptr;
    if (void* held = __atomic_load_n(&pDescription->mpSerializeAccelerator, __ATOMIC_ACQUIRE))
        return held != &kNoSerialisedMember ? static_cast<const MetaSerializeListEntry*>(held) : nullptr;
    return BuildSerializeListFirst(pDescription);
}

int32_t MetaOperation_SerializeDefault(void* pObj, MetaClassDescription* pObjDescription,
                                       MetaMemberDescription* pContextDescription, void* pUserData)
{
    MetaStream* stream = StreamOf(pUserData);
    if (!pObjDescription || !stream || IsNotSerialised(pObjDescription, pContextDescription))
        return eMetaOp_Skipped;
    // A container's described members are its bookkeeping (an array's count and capacity), not its
    // elements: read member by member they would set a count with no storage behind it. Only the
    // container's own serialiser (RegisterContainerSerialize) may move it.
    if (pObjDescription->mFlags & MetaClassDescription::eFlag_Container)
    {
        EngineLog(LogLevel::Ordinary, "MetaStream", "%s: container %s has no serialiser\n",
                  stream->GetName().AsString(), pObjDescription->GetName().c_str());
        return eMetaOp_Fail;
    }
    if (!stream->EnterNesting())
    {
        EngineLog(LogLevel::Ordinary, "MetaStream", "%s: objects nested deeper than %d levels\n",
                  stream->GetName().AsString(), MetaStream::kMaxNesting);
        return eMetaOp_Fail;
    }
    // The binary stream's object brackets do nothing, and reading from it member values are taken
    // without a call per value where the member's form allows.
    const bool binary = stream->IsBinaryStream();
    const bool binaryRead = binary && stream->IsRead();
    const bool named = pContextDescription && pContextDescription->mpName;
    int token = 0;
    if (!binary && named)
        stream->BeginObject(pContextDescription->mpName, nullptr);
    else if (!binary)
        token = stream->BeginAnonObject(nullptr);

    int32_t result = eMetaOp_Succeed;
    const SerializedVersionInfo* storedLayout = nullptr;
    bool memberPath = true;
    const uint32_t shortReadsBefore = stream->mShortReads;
    if (stream->IsWrite())
    {
        SerializedVersionInfo* layout = GetSerializedVersionInfo(pObjDescription);
        if (binary)
            RecordLayoutBinary(stream, layout);
        else
            stream->SerializeVersionInfo(layout);
    }
    else if (!(stream->GetStreamFlags() & eMetaStreamFlag_VersionsMatch))
    {
        const MetaVersionInfo* record = stream->FindVersionInfo(pObjDescription);
        if (!record)
        {
            EngineLog(LogLevel::Ordinary, "MetaStream", "%s: class %s is not in the stream's class table\n",
                      stream->GetName().AsString(), pObjDescription->GetName().c_str());
            result = eMetaOp_Fail;
            memberPath = false;
        }
        else if (record->mVersionCrc != GetSerializedVersionInfo(pObjDescription)->mVersionCrc)
        {
            memberPath = false;
            storedLayout = SerializedVersionInfo::FindStored(record->mTypeSymbolCrc, record->mVersionCrc);
            result = storedLayout
                         ? SerializeStoredLayout(static_cast<char*>(pObj), pObjDescription, *storedLayout, stream)
                         : eMetaOp_Fail;
        }
    }
    if (memberPath && binaryRead)
    {
        result = ReadMembersBinary(static_cast<char*>(pObj), BuildSerializeList(pObjDescription), stream);
    }
    else if (memberPath && binary && stream->IsWrite())
    {
        result = WriteMembersBinary(static_cast<char*>(pObj), BuildSerializeList(pObjDescription), stream);
    }
    else if (memberPath)
    {
        // The binary stream itself keeps no names, so its member brackets do nothing: only a
        // stream that overrides them (the text form, recording streams) is told of each member.
        const bool bracketsMembers = !binary;
        const MetaSerializeListEntry* list = BuildSerializeList(pObjDescription);
        for (const MetaSerializeListEntry* e = list; e && e->mpSerialize; ++e)
        {
            MetaMemberDescription* member = e->mpMember;
            MetaClassDescription* type = member->mpMemberDesc;
            const bool blocked = e->mbBlocked;
            if (blocked)
                stream->BeginBlock();
            if (bracketsMembers)
                stream->BeginObject(member->mpName, nullptr);
            const int32_t r = e->mpSerialize(static_cast<char*>(pObj) + member->mOffset, type, member, stream);
            if (bracketsMembers)
                stream->EndObject(member->mpName);
            if (blocked)
                stream->EndBlock();
            if (r != eMetaOp_Succeed)
            {
                result = r;
                break;
            }
        }
    }

    // Members read past the end of the data kept what they held: the object is not what was
    // stored. The innermost such object names its type.
    if (stream->mShortReads != shortReadsBefore && stream->IsRead())
    {
        if (stream->mReportedShortReads != stream->mShortReads)
        {
            stream->mReportedShortReads = stream->mShortReads;
            EngineLog(LogLevel::Ordinary, "MetaStream", "%s: the data ends before the members of %s\n",
                      stream->GetName().AsString(), pObjDescription->GetName().c_str());
        }
        result = eMetaOp_Fail;
    }

    if (!binary && named)
        stream->EndObject(pContextDescription->mpName);
    else if (!binary)
        stream->EndAnonObject(token);
    stream->LeaveNesting();
    return result;
}

int32_t MetaOperation_SerializeCompleteDefault(void* pObj, MetaClassDescription* pObjDescription,
                                               MetaMemberDescription*, void* pUserData)
{
    const MetaSerializeListEntry* list = BuildSerializeList(pObjDescription);
    for (const MetaSerializeListEntry* e = list; e && e->mpSerializeComplete; ++e)
    {
        if (e->mbCompleteDoesNothing)
            continue;
        MetaMemberDescription* member = e->mpMember;
        uint8_t trivial = __atomic_load_n(&e->mCompleteTrivial, __ATOMIC_RELAXED);
        if (trivial == 0)
        {
            // Worked out outside the list's build: the walk looks into the member types' own lists.
            trivial = IsSerializeCompleteTrivial(member->mpMemberDesc) ? 1 : 2;
            __atomic_store_n(&e->mCompleteTrivial, trivial, __ATOMIC_RELAXED);
        }
        if (trivial == 1)
            continue;
        const int32_t r =
            e->mpSerializeComplete(static_cast<char*>(pObj) + member->mOffset, member->mpMemberDesc, member, pUserData);
        if (r != eMetaOp_Succeed)
            return r;
    }
    return eMetaOp_Succeed;
}

namespace
{
bool SerializeCompleteTrivial(MetaClassDescription* pDescription, int depth)
{
    if (!pDescription || depth > 16)
        return false;
    if (pDescription->GetOperation(eMetaOpId_SerializeComplete))
        return false;
    const MetaSerializeListEntry* list = BuildSerializeList(pDescription);
    for (const MetaSerializeListEntry* e = list; e && e->mpSerializeComplete; ++e)
    {
        if (e->mpSerializeComplete != &MetaOperation_SerializeCompleteDefault ||
            !SerializeCompleteTrivial(e->mpMember->mpMemberDesc, depth + 1))
            return false;
    }
    return true;
}
} // namespace

bool IsSerializeCompleteTrivial(MetaClassDescription* pDescription)
{
    return SerializeCompleteTrivial(pDescription, 0);
}

uint32_t GetPlainWireSize(MetaClassDescription* pDescription)
{
    if (!pDescription || (pDescription->mFlags & MetaClassDescription::eFlag_NotSerialised))
        return 0;
    if (MetaOperation op = pDescription->GetOperation(eMetaOpId_Serialize))
    {
        const uint32_t size = IntrinsicWireSize(op);
        return size == static_cast<uint32_t>(pDescription->mClassSize) ? size : 0;
    }
    // Every member must be stored unblocked, byte for byte, in declaration order without gaps, and
    // no member may be left out.
    int64_t expected = 0;
    for (MetaMemberDescription* m = pDescription->mpFirstMember; m; m = m->mpNextMember)
    {
        MetaClassDescription* type = m->mpMemberDesc;
        if (!type || IsNotSerialised(type, m) || !IsUnblocked(type, m) || m->mOffset != expected)
            return 0;
        const uint32_t size = GetPlainWireSize(type);
        if (size == 0)
            return 0;
        expected += size;
    }
    if (expected == 0 || expected != pDescription->mClassSize)
        return 0;
    return static_cast<uint32_t>(expected);
}

uint32_t GetMinimumWireSize(MetaClassDescription* pDescription)
{
    MetaOperation op = pDescription ? pDescription->GetOperation(eMetaOpId_Serialize) : nullptr;
    if (op == &SerializeSymbol)
        return 8;
    if (op == &SerializeString)
        return 4;
    const uint32_t size = op ? IntrinsicWireSize(op) : GetPlainWireSize(pDescription);
    return size > 0 ? size : 1;
}

void RegisterSerializeOperations()
{
    static const MetaOperationRow kRows[] = {
        {&GetMetaClassDescription<float>, &SerializeFloat},
        {&GetMetaClassDescription<double>, &SerializeDouble},
        {&GetMetaClassDescription<bool>, &SerializeBool},
        {&GetMetaClassDescription<signed char>, &SerializeInt8},
        {&GetMetaClassDescription<char>, &SerializeInt8},
        {&GetMetaClassDescription<unsigned char>, &SerializeUInt8},
        {&GetMetaClassDescription<MetaRuntimeInt::UChar>, &SerializeUInt8},
        {&GetMetaClassDescription<short>, &SerializeInt16},
        {&GetMetaClassDescription<MetaRuntimeInt::Short>, &SerializeInt16},
        {&GetMetaClassDescription<unsigned short>, &SerializeUInt16},
        {&GetMetaClassDescription<MetaRuntimeInt::UShort>, &SerializeUInt16},
        {&GetMetaClassDescription<int>, &SerializeInt32},
        {&GetMetaClassDescription<MetaRuntimeInt::Int>, &SerializeInt32},
        {&GetMetaClassDescription<long32>, &SerializeInt32},
        {&GetMetaClassDescription<unsigned int>, &SerializeUInt32},
        {&GetMetaClassDescription<MetaRuntimeInt::UInt>, &SerializeUInt32},
        {&GetMetaClassDescription<ulong32>, &SerializeUInt32},
        {&GetMetaClassDescription<long>, &SerializeInt64},
        {&GetMetaClassDescription<long long>, &SerializeInt64},
        {&GetMetaClassDescription<unsigned long>, &SerializeUInt64},
        {&GetMetaClassDescription<unsigned long long>, &SerializeUInt64},
        {&GetMetaClassDescription<String>, &SerializeString},
        {&GetMetaClassDescription<Symbol>, &SerializeSymbol},
    };
    static MetaOperationDescription sRecords[sizeof(kRows) / sizeof(kRows[0])];
    // A description rebuilt after an engine restart lost its records: they are linked again.
    RegisterOperationRows(eMetaOpId_Serialize, sRecords, kRows);
    SetMetaSerializeDefaults(&MetaOperation_SerializeDefault, &MetaOperation_SerializeCompleteDefault);
    // Layout records and serialise lists hang on the descriptions until shutdown frees them.
    MetaClassDescription::SetAttachmentReleasers([](SerializedVersionInfo* pInfo) { delete pInfo; },
                                                 &ReleaseSerializeList);
}
