#include "meta/MetaClassDescription.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/Assert.h"
#include "core/diag/EventLogger.h"
#include "core/memory/VHAllocator.h"
#include "core/text/String.h"
#include "core/text/Symbol.h"
#include "core/thread/ScopedLock.h"
#include "meta/DescriptionStorage.h"
#include "meta/MetaTypeRegistration.h"
#include "os/CriticalSection.h"
#include "os/Sleep.h"

namespace
{
// The meta lock: guards the registry list, its order and the initialised flags. Recursive (a
// lookup by extension runs the lookup by hash while holding it).
CriticalSection& GetMetaLock()
{
    static CriticalSection sLock(4000);
    return sLock;
}

MetaClassDescription* gpRegistryHead = nullptr;

// The registry indexed by name hash: open addressing with linear probing over fixed storage (no
// allocation while types are registered). Written under the meta lock; read without it: a slot
// only ever goes from empty to a complete, inserted description (or from one description to
// another of the same name), published with release and read with acquire, so a lookup racing an
// insertion either finds the new description or misses it. Only engine shutdown empties slots.
// Past its load limit new names go unindexed and lookups that miss walk the list under the lock.
constexpr uint32_t kIndexSlots = 4096;
constexpr uint32_t kIndexLimit = kIndexSlots / 4 * 3;
// Every registration fills slots all over it: it sits with the descriptions in the storage that
// start-up populates at once (meta/DescriptionStorage.h) where the link gathers that storage.
META_REGISTRATION_STORAGE MetaClassDescription* gIndex[kIndexSlots];
uint32_t gIndexed = 0;
bool gIndexOverflowed = false;

uint32_t IndexSlot(uint64_t hash)
{
    return static_cast<uint32_t>(hash ^ (hash >> 29) ^ (hash >> 47)) & (kIndexSlots - 1);
}

// Meta lock held. A later description of an equal name replaces the earlier one, as it stands in
// front of it in the list.
void IndexDescription(MetaClassDescription* pDescription)
{
    const uint64_t hash = pDescription->mHash;
    if (hash == 0)
        return;
    for (uint32_t slot = IndexSlot(hash);; slot = (slot + 1) & (kIndexSlots - 1))
    {
        MetaClassDescription* entry = gIndex[slot];
        if (entry && entry->mHash == hash)
        {
            __atomic_store_n(&gIndex[slot], pDescription, __ATOMIC_RELEASE);
            return;
        }
        if (!entry)
        {
            if (gIndexed == kIndexLimit)
            {
                __atomic_store_n(&gIndexOverflowed, true, __ATOMIC_RELEASE);
                return;
            }
            __atomic_store_n(&gIndex[slot], pDescription, __ATOMIC_RELEASE);
            ++gIndexed;
            return;
        }
    }
}

// Any thread, no lock needed.
MetaClassDescription* FindIndexed(uint64_t hash)
{
    for (uint32_t slot = IndexSlot(hash);; slot = (slot + 1) & (kIndexSlots - 1))
    {
        MetaClassDescription* entry = __atomic_load_n(&gIndex[slot], __ATOMIC_ACQUIRE);
        if (!entry)
            return nullptr;
        if (entry->mHash == hash)
            return entry;
    }
}

// Extensions that several resource types carry, and the one type each always answers.
struct FixedExtension
{
    const char* mpExtension;
    const char* mpTypeName;
};
constexpr FixedExtension kFixedExtensions[] = {
    {"ik", "InverseKinematics"},
};
void (*gReleaseVersionInfo)(SerializedVersionInfo*) = nullptr;
void (*gReleaseSerializeList)(void*) = nullptr;

// Names built at run time (container and handle names), kept until shutdown. They are packed into
// fixed storage that shutdown empties, so registering the engine's types takes nothing from the
// heap; names past its end (more types than the engine registers) go to heap blocks freed at
// shutdown. Meta lock held for both.
constexpr size_t kKeptNameBytes = 64 * 1024;
char gKeptNames[kKeptNameBytes];
size_t gKeptNameUsed = 0;
struct KeptNameBlock
{
    KeptNameBlock* mpNext;
    char mText[1];
};
KeptNameBlock* gpKeptNameBlocks = nullptr;

char* ReserveKeptName(size_t bytes)
{
    if (bytes <= kKeptNameBytes - gKeptNameUsed)
    {
        char* text = gKeptNames + gKeptNameUsed;
        gKeptNameUsed += bytes;
        return text;
    }
    KeptNameBlock* block = static_cast<KeptNameBlock*>(std::malloc(sizeof(KeptNameBlock) + bytes));
    if (!block)
        return nullptr;
    block->mpNext = gpKeptNameBlocks;
    gpKeptNameBlocks = block;
    return block->mText;
}

void ReleaseKeptNames()
{
    gKeptNameUsed = 0;
    while (gpKeptNameBlocks)
    {
        KeptNameBlock* next = gpKeptNameBlocks->mpNext;
        std::free(gpKeptNameBlocks);
        gpKeptNameBlocks = next;
    }
}

// The name hash of a type name in the compiler's long form ("unsigned char"), reduced as GetName
// reduces it, in a buffer on the stack: naming the built-in types takes nothing from the heap.
// 0 when the reduced name is empty or too long for the buffer.
uint64_t ReducedNameHash(const char* pTypeName)
{
    static const char* const kRemoved[] = {"class ", "struct ", "enum ", "std::"};
    char reduced[256];
    size_t length = 0;
    for (const char* at = pTypeName; *at;)
    {
        bool skipped = false;
        for (const char* removed : kRemoved)
        {
            const size_t removedLength = std::strlen(removed);
            if (std::strncmp(at, removed, removedLength) == 0)
            {
                at += removedLength;
                skipped = true;
                break;
            }
        }
        if (skipped)
            continue;
        if (*at != ' ')
        {
            if (length + 1 == sizeof(reduced))
                return 0;
            reduced[length++] = *at;
        }
        ++at;
    }
    reduced[length] = 0;
    return length == 0 ? 0 : Symbol(reduced).GetCRC();
}

bool EqualsIgnoringCase(const char* a, const char* b)
{
    for (;; ++a, ++b)
    {
        char ca = *a;
        char cb = *b;
        if (ca >= 'A' && ca <= 'Z')
            ca = static_cast<char>(ca - 'A' + 'a');
        if (cb >= 'A' && cb <= 'Z')
            cb = static_cast<char>(cb - 'A' + 'a');
        if (ca != cb)
            return false;
        if (ca == 0)
            return true;
    }
}

// Unlinks pFound (whose predecessor is pPrevious) and makes it the head. Meta lock held.
void MoveToFront(MetaClassDescription* pPrevious, MetaClassDescription* pFound)
{
    if (!pPrevious)
        return;
    pPrevious->mpNext = pFound->mpNext;
    pFound->mpNext = gpRegistryHead;
    gpRegistryHead = pFound;
}

// One step of a second cursor at twice the speed of the walk at pSlow: true when the two meet,
// that is, when the list holds a cycle.
bool HasCycle(const MetaClassDescription* pSlow, MetaClassDescription*& pFast)
{
    if (pFast)
        pFast = pFast->mpNext;
    if (pFast)
        pFast = pFast->mpNext;
    return pFast && pFast == pSlow->mpNext;
}

void ReleaseMembers(MetaClassDescription* pDescription)
{
    MetaMemberDescription* member = pDescription->mpFirstMember;
    while (member)
    {
        MetaMemberDescription* next = member->mpNextMember;
        MetaEnumDescription* value = member->mpEnumDescriptions;
        while (value)
        {
            MetaEnumDescription* nextValue = value->mpNext;
            if (value->mFlags & MetaEnumDescription::eFlag_RuntimeCreated)
            {
                std::free(const_cast<char*>(value->mpEnumName));
                delete value;
            }
            else
            {
                *value = MetaEnumDescription();
            }
            value = nextValue;
        }
        if (member->mFlags & MetaMemberDescription::eFlag_RuntimeCreated)
            delete member;
        else
            *member = MetaMemberDescription();
        member = next;
    }
    pDescription->mpFirstMember = nullptr;
}
} // namespace

// --- Naming ----------------------------------------------------------------------------------------

void MetaClassDescription::Initialize(const char* pTypeName)
{
    mpTypeInfoName = pTypeName;
    mHash = 0;
    if (pTypeName && *pTypeName)
    {
        // Names given already normalised (every registered name) hash as they are, without a copy.
        if (!std::strchr(pTypeName, ' ') && !std::strstr(pTypeName, "std::"))
        {
            mHash = Symbol(pTypeName).GetCRC();
        }
        else
        {
            mHash = ReducedNameHash(pTypeName);
            if (mHash == 0)
            {
                const String name = GetName();
                if (name.length() != 0)
                    mHash = Symbol(name).GetCRC();
            }
        }
    }
    if (mHash != 0)
    {
        // Telemetry: which types a run describes, at level 0 (kept in the open event, not handed to
        // the logs: a registration of hundreds of types sends nothing).
        // The key is hashed once, not again for each of the nine hundred types a life describes.
        static const Symbol kInitializedKey("Meta Class Initialized");
        EventLogger::BeginEvent("Engine/GameEngine/Meta", 613);
        EventLogger::AddValue(kInitializedKey, Symbol(mHash), 0, 0);
        EventLogger::EndEvent();
    }
}

String MetaClassDescription::GetName() const
{
    if (!mpTypeInfoName)
        return String();
    // Stored names are normalised already; names given in the compiler's long form are reduced the
    // same way: every "class ", "struct ", "enum ", "std::" and then every space removed.
    String name(mpTypeInfoName);
    static const char* const kRemoved[] = {"class ", "struct ", "enum ", "std::", " "};
    for (const char* removed : kRemoved)
    {
        const size_t length = std::strlen(removed);
        for (;;)
        {
            const char* text = name.c_str();
            const char* hit = std::strstr(text, removed);
            if (!hit)
                break;
            name.erase(static_cast<size_t>(hit - text), length);
        }
    }
    return name;
}

Symbol MetaClassDescription::GetNameSymbol() const
{
    return Symbol(mHash);
}

void MetaClassDescription::Insert()
{
    CriticalSection& lock = GetMetaLock();
    lock.Enter();
    ScopedLock guard(&lock);
    if (!mpNext && gpRegistryHead != this)
    {
        mpNext = gpRegistryHead;
        gpRegistryHead = this;
        IndexDescription(this);
    }
    mFlags |= eFlag_Initialised;
    __atomic_store_n(&mPublished, 1u, __ATOMIC_RELEASE);
}

// --- Operations and members ------------------------------------------------------------------------

MetaOperationDescription* MetaClassDescription::AddOperation(MetaOperationDescription* pOp)
{
    if (!pOp)
        return nullptr;
    for (MetaOperationDescription* op = mMetaOperationsList; op; op = op->mpNext)
    {
        if (op->id == pOp->id)
            return op;
    }
    pOp->mpNext = mMetaOperationsList;
    mMetaOperationsList = pOp;
    return nullptr;
}

MetaOperation MetaClassDescription::GetOperation(int32_t id) const
{
    for (const MetaOperationDescription* op = mMetaOperationsList; op; op = op->mpNext)
    {
        if (op->id == id && op->mpOpFn)
            return op->mpOpFn;
    }
    return nullptr;
}

void MetaMemberDescription::AddEnumValue(MetaEnumDescription* pValue)
{
    if (!pValue)
        return;
    pValue->mpNext = mpEnumDescriptions;
    mpEnumDescriptions = pValue;
}

void MetaClassDescription::AddMember(MetaMemberDescription* pMember)
{
    if (!pMember)
        return;
    pMember->mpHostClass = this;
    pMember->mpNextMember = nullptr;
    MetaMemberDescription** link = &mpFirstMember;
    while (*link)
        link = &(*link)->mpNextMember;
    *link = pMember;
}

MetaMemberDescription* MetaClassDescription::FindMember(const char* pName) const
{
    if (!pName)
        return nullptr;
    for (MetaMemberDescription* member = mpFirstMember; member; member = member->mpNextMember)
    {
        if (member->mpName && std::strcmp(member->mpName, pName) == 0)
            return member;
    }
    return nullptr;
}

MetaMemberDescription* MetaClassDescription::FindMember(const String& name) const
{
    return FindMember(name.c_str());
}

bool MetaClassDescription::IsDerivedFrom(const MetaClassDescription* pOther) const
{
    if (!pOther)
        return false;
    if (pOther == this)
        return true;
    for (const MetaMemberDescription* member = mpFirstMember; member; member = member->mpNextMember)
    {
        if ((member->mFlags & MetaMemberDescription::eFlag_BaseClass) && member->mpMemberDesc &&
            member->mpMemberDesc->IsDerivedFrom(pOther))
            return true;
    }
    return false;
}

void* MetaClassDescription::CastToBase(const void* pObj, const MetaClassDescription* pBase) const
{
    if (pBase == this)
        return const_cast<void*>(pObj);
    if (!pObj || !pBase)
        return nullptr;
    for (const MetaMemberDescription* member = mpFirstMember; member; member = member->mpNextMember)
    {
        if (!(member->mFlags & MetaMemberDescription::eFlag_BaseClass) || !member->mpMemberDesc)
            continue;
        const void* sub = static_cast<const char*>(pObj) + member->mOffset;
        if (void* found = member->mpMemberDesc->CastToBase(sub, pBase))
            return found;
    }
    return nullptr;
}

// --- Object functions ------------------------------------------------------------------------------

void* MetaClassDescription::New() const
{
    return mpVTable && mpVTable->mpNew ? mpVTable->mpNew() : nullptr;
}

void MetaClassDescription::Delete(void* pObj) const
{
    if (pObj && mpVTable && mpVTable->mpDelete)
        mpVTable->mpDelete(pObj);
}

void MetaClassDescription::Construct(void* pStorage) const
{
    if (pStorage && mpVTable && mpVTable->mpConstruct)
        mpVTable->mpConstruct(pStorage);
}

void MetaClassDescription::CopyConstruct(void* pDest, const void* pSrc) const
{
    if (pDest && pSrc && mpVTable && mpVTable->mpCopyConstruct)
        mpVTable->mpCopyConstruct(pDest, pSrc);
}

void MetaClassDescription::Destroy(void* pObj) const
{
    if (pObj && mpVTable && mpVTable->mpDestroy)
        mpVTable->mpDestroy(pObj);
}

void MetaClassDescription::CastToConcreteObject(void** ppObj, MetaClassDescription** ppDescription) const
{
    if (ppObj && ppDescription && *ppObj && mpVTable && mpVTable->mpCastToConcreteObject)
        mpVTable->mpCastToConcreteObject(ppObj, ppDescription);
}

SerializedVersionInfo* MetaClassDescription::SetVersionInfo(SerializedVersionInfo* pInfo)
{
    SerializedVersionInfo* expected = nullptr;
    if (__atomic_compare_exchange_n(&mpCompiledVersionSerializedVersionInfo, &expected, pInfo, false, __ATOMIC_ACQ_REL,
                                    __ATOMIC_ACQUIRE))
        return pInfo;
    return expected;
}

// --- Registry --------------------------------------------------------------------------------------

MetaClassDescription* FindMetaClassDescription(uint64_t hash)
{
    if (hash == 0)
        return nullptr;
    if (MetaClassDescription* found = FindIndexed(hash))
        return found;
    if (!__atomic_load_n(&gIndexOverflowed, __ATOMIC_ACQUIRE))
        return nullptr;
    CriticalSection& lock = GetMetaLock();
    lock.Enter();
    ScopedLock guard(&lock);
    MetaClassDescription* fast = gpRegistryHead;
    for (MetaClassDescription* d = gpRegistryHead; d; d = d->mpNext)
    {
        if (d->mHash == hash)
            return d;
        if (HasCycle(d, fast))
            return nullptr;
    }
    return nullptr;
}

MetaClassDescription* FindMetaClassDescription(const Symbol& name)
{
    return FindMetaClassDescription(name.GetCRC());
}

MetaClassDescription* FindMetaClassDescriptionByExtension(const char* pExtension)
{
    if (!pExtension || !*pExtension)
        return nullptr;
    for (const FixedExtension& fixed : kFixedExtensions)
    {
        if (EqualsIgnoringCase(fixed.mpExtension, pExtension))
            return FindMetaClassDescription(Symbol(fixed.mpTypeName));
    }
    CriticalSection& lock = GetMetaLock();
    lock.Enter();
    ScopedLock guard(&lock);
    MetaClassDescription* previous = nullptr;
    MetaClassDescription* fast = gpRegistryHead;
    for (MetaClassDescription* d = gpRegistryHead; d; previous = d, d = d->mpNext)
    {
        if (d->mpExt && EqualsIgnoringCase(d->mpExt, pExtension))
        {
            MoveToFront(previous, d);
            return d;
        }
        if (HasCycle(d, fast))
            break;
    }
    static const char* const kAudio[] = {"wav", "vox", "aud", "mp3", "ogg", "aif", "wma", "wmv", "mid", "mod"};
    for (const char* audio : kAudio)
    {
        if (std::strcmp(audio, pExtension) == 0)
            return FindMetaClassDescription(Symbol("SoundData"));
    }
    return nullptr;
}

size_t GetMetaClassDescriptions(MetaClassDescription** ppOut, size_t max)
{
    CriticalSection& lock = GetMetaLock();
    lock.Enter();
    ScopedLock guard(&lock);
    size_t count = 0;
    MetaClassDescription* fast = gpRegistryHead;
    for (MetaClassDescription* d = gpRegistryHead; d; d = d->mpNext)
    {
        if (ppOut && count < max)
            ppOut[count] = d;
        ++count;
        if (HasCycle(d, fast))
            break;
    }
    return count;
}

String MapLegacyTypeName(const String& typeName)
{
    static const char* const kRenamed[][2] = {
        {"D3DTexture", "QXTexture"},
        {"D3DVertexBuffer", "QXVertexBuffer"},
        {"D3DIndexBuffer", "QXIndexBuffer"},
        {"D3DPixelShader", "QXPixelShader"},
        {"QXVertexBufferSample<QXPositionSampleData>", "QXVertexBufferSample<QXPositionSampleData,QXHeapAllocator>"},
        {"QXVertexBufferSample<QXNormalSampleData>", "QXVertexBufferSample<QXNormalSampleData,QXHeapAllocator>"},
    };
    String result(typeName);
    for (const auto& row : kRenamed)
    {
        const char* text = result.c_str();
        const char* hit = std::strstr(text, row[0]);
        if (hit)
            result.replace(static_cast<size_t>(hit - text), std::strlen(row[0]), row[1], std::strlen(row[1]));
    }
    return result;
}

// --- Building and shutdown -------------------------------------------------------------------------

namespace
{
// A small non-zero number per thread, held in a description's lock word while that thread builds
// it, so that a getter reached again from its own builder is recognised instead of waiting for
// itself forever.
int32_t CurrentBuilderToken()
{
    static int32_t sNextToken = 0;
    thread_local int32_t tToken = 0;
    if (tToken == 0)
        tToken = __atomic_add_fetch(&sNextToken, 1, __ATOMIC_RELAXED) & 0x7fffffff;
    if (tToken == 0)
        tToken = 1;
    return tToken;
}
} // namespace

MetaClassDescription* MetaDetail::BuildDescription(MetaClassDescription* pDescription, int32_t* pLockWord,
                                                   void (*describe)(MetaClassDescription*))
{
    // Descriptions are named with the engine's allocators and telemetry: none is built before the
    // engine has started (a static object's constructor, say). Programs that start only the core
    // describe what they use on demand.
    ENGINE_ASSERT(HasMetaTypeRegistrationBegun() || GetDefaultAllocator() != nullptr);
    const int32_t token = CurrentBuilderToken();
    uint32_t failures = 0;
    for (;;)
    {
        int32_t holder = 0;
        if (__atomic_compare_exchange_n(pLockWord, &holder, token, false, __ATOMIC_ACQUIRE, __ATOMIC_RELAXED))
            break;
        if (holder == token)
        {
            // A builder asked for its own type: a cycle in the described types. Debug builds stop
            // here, naming the type when its builder has named it already; others answer the
            // unfinished description.
#if ENGINE_ASSERTS_ENABLED
            char message[256];
            std::snprintf(message, sizeof(message), "the builder of %s asked for its own description",
                          pDescription->mpTypeInfoName != nullptr ? pDescription->mpTypeInfoName : "an unnamed type");
            EngineAssertFailed(message, __FILE__, __LINE__);
#endif
            return pDescription;
        }
        if (++failures > 1000)
            os::SleepMilliseconds(1);
    }
    if (!pDescription->IsInitialised())
    {
        describe(pDescription);
        pDescription->Insert();
    }
    __atomic_store_n(pLockWord, 0, __ATOMIC_RELEASE);
    return pDescription;
}

const char* MetaDetail::KeepName(const char* pText, uint32_t length)
{
    CriticalSection& lock = GetMetaLock();
    lock.Enter();
    ScopedLock guard(&lock);
    char* kept = ReserveKeptName(static_cast<size_t>(length) + 1);
    if (!kept)
        return nullptr;
    std::memcpy(kept, pText, length);
    kept[length] = 0;
    return kept;
}

void MetaDetail::NameBuilder::Append(const char* pText)
{
    const size_t length = pText ? std::strlen(pText) : 0;
    if (length + mLength + 1 > sizeof(mText))
    {
        mValid = false;
        return;
    }
    std::memcpy(mText + mLength, pText, length);
    mLength += static_cast<uint32_t>(length);
    mText[mLength] = 0;
}

void MetaDetail::NameBuilder::AppendInt(int value)
{
    char digits[16];
    std::snprintf(digits, sizeof(digits), "%d", value);
    Append(digits);
}

const char* MetaDetail::FinishName(const NameBuilder& name)
{
    if (!name.mValid || name.mLength == 0)
        return nullptr;
    return KeepName(name.mText, name.mLength);
}

void MetaClassDescription::SetAttachmentReleasers(void (*releaseVersionInfo)(SerializedVersionInfo*),
                                                  void (*releaseSerializeList)(void*))
{
    gReleaseVersionInfo = releaseVersionInfo;
    gReleaseSerializeList = releaseSerializeList;
}

void MetaClassDescription::ShutdownAll()
{
    CriticalSection& lock = GetMetaLock();
    lock.Enter();
    ScopedLock guard(&lock);
    MetaClassDescription* d = gpRegistryHead;
    while (d)
    {
        MetaClassDescription* next = d->mpNext;
        ReleaseMembers(d);
        if (d->mpCompiledVersionSerializedVersionInfo && gReleaseVersionInfo)
            gReleaseVersionInfo(d->mpCompiledVersionSerializedVersionInfo);
        d->mpCompiledVersionSerializedVersionInfo = nullptr;
        if (d->mpSerializeAccelerator && gReleaseSerializeList)
            gReleaseSerializeList(d->mpSerializeAccelerator);
        d->mpSerializeAccelerator = nullptr;
        if (d->mFlags & eFlag_RuntimeCreated)
        {
            MetaOperationDescription* op = d->mMetaOperationsList;
            while (op)
            {
                MetaOperationDescription* nextOp = op->mpNext;
                delete op;
                op = nextOp;
            }
            std::free(const_cast<char*>(d->mpTypeInfoName));
            delete d;
        }
        else
        {
            *d = MetaClassDescription();
        }
        d = next;
    }
    gpRegistryHead = nullptr;
    for (MetaClassDescription*& entry : gIndex)
        __atomic_store_n(&entry, nullptr, __ATOMIC_RELEASE);
    gIndexed = 0;
    gIndexOverflowed = false;
    ReleaseKeptNames();
    RunMetaRegistrationRowsAgain();
}
