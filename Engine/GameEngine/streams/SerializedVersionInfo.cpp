#include "streams/SerializedVersionInfo.h"

#include <cstring>
#include <new>

#include "containers/Map.h"
#include "core/diag/Diagnostics.h"
#include "core/hashing/CRC.h"
#include "core/text/Symbol.h"
#include "core/thread/ScopedLock.h"
#include "meta/MetaClassDescription.h"
#include "os/CriticalSection.h"
#include "streams/DataStream.h"
#include "streams/MetaStream.h"
#include "streams/MetaVersionFiles.h"

namespace
{
String StoredTypeName(const MetaClassDescription* pType)
{
    if (!pType)
        return String();
    return String(pType->mpTypeInfoName ? pType->mpTypeInfoName : "");
}

// Type CRC of a type named in an old version file: as stored, then under its current name; 0 when
// no described type has either name.
uint64_t ResolveLegacyTypeName(const String& name)
{
    if (MetaClassDescription* d = FindMetaClassDescription(Symbol(name)))
        return d->mHash;
    if (MetaClassDescription* d = FindMetaClassDescription(Symbol(MapLegacyTypeName(name))))
        return d->mHash;
    return 0;
}

// The registry of stored layouts. A pair whose version file could not be read is remembered as a
// failure, so that every lookup of it fails alike.
struct StoredEntry
{
    SerializedVersionInfo mInfo;
    bool mbLoaded = false;
    bool mbFailed = false;
};

struct VersionRegistry
{
    CriticalSection mLock{4000};
    Map<uint64_t, Map<uint32_t, StoredEntry>> mEntries;
};

VersionRegistry& Registry()
{
    static VersionRegistry sRegistry;
    return sRegistry;
}

SerializedVersionInfo gEmptyInfo;
} // namespace

int32_t SerializedVersionInfo::Build(void*, MetaClassDescription* pDescription, MetaMemberDescription* pMember,
                                     void* pUserData)
{
    auto* record = static_cast<SerializedVersionInfo*>(pUserData);
    if (!pDescription || !record)
        return 0;
    if ((pDescription->mFlags & MetaClassDescription::eFlag_NotSerialised) ||
        (pMember && (pMember->mFlags & MetaMemberDescription::eFlag_NotSerialised)))
        return 2;
    record->mTypeSymbolCrc = pDescription->mHash;
    record->mSize = static_cast<uint32_t>(pDescription->mClassSize);
    record->mbBlocked = (pDescription->mFlags & MetaClassDescription::eFlag_NoSizeBlock) == 0;
    const uint8_t head[4] = {
        static_cast<uint8_t>(record->mbBlocked ? 0xFF : 0), static_cast<uint8_t>(record->mbBlocked ? 0xFF : 0),
        static_cast<uint8_t>(record->mbBlocked ? 0xFF : 0), static_cast<uint8_t>(record->mbBlocked ? 0xFF : 0)};
    uint32_t crc = CRC32(0, head, 4);
    for (MetaMemberDescription* m = pDescription->mpFirstMember; m; m = m->mpNextMember)
    {
        MetaClassDescription* type = m->mpMemberDesc;
        if ((m->mFlags & MetaMemberDescription::eFlag_NotSerialised) ||
            (type && (type->mFlags & MetaClassDescription::eFlag_NotSerialised)))
            continue;
        MemberDesc desc;
        desc.mName = String(m->mpName ? m->mpName : "");
        desc.mTypeName = StoredTypeName(type);
        desc.mTypeSymbolCrc = type ? type->mHash : 0;
        desc.mbBlocked = !(m->mFlags & MetaMemberDescription::eFlag_NoSizeBlock) &&
                         !(type && (type->mFlags & MetaClassDescription::eFlag_NoSizeBlock));
        desc.mSize = type ? static_cast<uint32_t>(type->mClassSize) : 0;
        desc.mReserved = 0;
        crc = CRC32(crc, desc.mName.c_str(), static_cast<uint32_t>(desc.mName.length()));
        uint8_t typeCrc[8];
        for (int i = 0; i < 8; ++i)
            typeCrc[i] = static_cast<uint8_t>(desc.mTypeSymbolCrc >> (8 * i));
        crc = CRC32(crc, typeCrc, 8);
        const uint8_t blocked = desc.mbBlocked ? 1 : 0;
        crc = CRC32(crc, &blocked, 1);
        record->mMembers.Push(desc);
    }
    record->mVersionCrc = crc;
    return 1;
}

SerializedVersionInfo* GetSerializedVersionInfo(MetaClassDescription* pDescription)
{
    if (!pDescription)
        return &gEmptyInfo;
    SerializedVersionInfo* held =
        __atomic_load_n(&pDescription->mpCompiledVersionSerializedVersionInfo, __ATOMIC_ACQUIRE);
    if (held)
        return held;
    SerializedVersionInfo* info = new (std::nothrow) SerializedVersionInfo();
    if (!info)
        return &gEmptyInfo;
    MetaOperation op = pDescription->GetOperation(eMetaOpId_SerializedVersionInfo);
    if (!op)
        op = &SerializedVersionInfo::Build;
    op(nullptr, pDescription, nullptr, info);
    SerializedVersionInfo* installed = pDescription->SetVersionInfo(info);
    if (installed != info)
        delete info;
    return installed;
}

String SerializedVersionInfo::MakeFileName(const String& typeName, uint32_t versionCrc)
{
    char digits[16];
    int count = 0;
    uint32_t value = versionCrc;
    do
    {
        const uint32_t d = value % 36;
        digits[count++] = static_cast<char>(d < 10 ? '0' + d : 'a' + (d - 10));
        value /= 36;
    } while (value != 0);
    String name(typeName);
    name += "(";
    while (count > 0)
        name += digits[--count];
    name += ").vers";
    for (size_t at = name.find("class "); at != String::npos; at = name.find("class "))
        name.erase(at, 6);
    for (size_t i = 0; i < name.length(); ++i)
    {
        const char c = name[i];
        if (c == ':' || c == '"' || c == '<' || c == '>' || c == ' ' || c == '*' || c == '?')
            name[i] = '_';
    }
    return name;
}

String SerializedVersionInfo::GetFileName(uint64_t typeCrc, uint32_t versionCrc, bool rawForm)
{
    MetaClassDescription* type = FindMetaClassDescription(typeCrc);
    if (!type)
        return String();
    return MakeFileName(rawForm ? StoredTypeName(type) : type->GetName(), versionCrc);
}

bool SerializedVersionInfo::SerializeFile(MetaStream& stream)
{
    if (stream.IsWrite())
    {
        uint32_t marker = 0xFFFFFFFFu;
        uint32_t format = 1;
        stream.SerializeUnsignedLong(&marker);
        stream.SerializeUnsignedLong(&format);
        uint64_t typeCrc = mTypeSymbolCrc;
        uint32_t versionCrc = mVersionCrc;
        int32_t size = static_cast<int32_t>(mSize);
        bool blocked = mbBlocked;
        int32_t count = mMembers.mSize;
        stream.SerializeUInt64(&typeCrc);
        stream.SerializeUnsignedLong(&versionCrc);
        stream.SerializeSignedLong(&size);
        stream.SerializeBool(&blocked);
        stream.SerializeSignedLong(&count);
        for (int32_t i = 0; i < count; ++i)
        {
            MemberDesc member = mMembers[i];
            int32_t memberSize = static_cast<int32_t>(member.mSize);
            uint32_t reserved = static_cast<uint32_t>(member.mReserved);
            stream.SerializeString(&member.mName);
            stream.SerializeUInt64(&member.mTypeSymbolCrc);
            stream.SerializeSignedLong(&memberSize);
            stream.SerializeBool(&member.mbBlocked);
            stream.SerializeUnsignedLong(&reserved);
        }
        for (int32_t i = 0; i < count; ++i)
        {
            String typeName = mMembers[i].mTypeName;
            stream.SerializeString(&typeName);
        }
        return true;
    }
    if (!stream.IsRead())
        return false;
    int32_t marker = 0;
    stream.SerializeSignedLong(&marker);
    uint32_t format = 0;
    if (marker == -1)
    {
        stream.SerializeUnsignedLong(&format);
        if (format > 1)
            return false;
    }
    else
    {
        // The older form starts with a text that is not used.
        const uint32_t length = static_cast<uint32_t>(marker);
        if (!stream.CountFits(length, 1))
            return false;
        stream.SetPos(stream.GetPos() + length);
    }
    if (format == 0)
    {
        String name;
        if (!stream.SerializeString(&name))
            return false;
        mTypeSymbolCrc = ResolveLegacyTypeName(name);
    }
    else
    {
        stream.SerializeUInt64(&mTypeSymbolCrc);
    }
    int32_t size = 0;
    bool blocked = false;
    int32_t count = 0;
    stream.SerializeUnsignedLong(&mVersionCrc);
    stream.SerializeSignedLong(&size);
    stream.SerializeBool(&blocked);
    stream.SerializeSignedLong(&count);
    mSize = static_cast<uint32_t>(size);
    mbBlocked = blocked;
    // Each member record takes at least 17 bytes (format 0) or 21 bytes (format 1).
    if (count < 0 || !stream.CountFits(count, format == 0 ? 17 : 21))
        return false;
    if (!mMembers.AddCapacity(count))
        return false;
    for (int32_t i = 0; i < count; ++i)
    {
        MemberDesc member;
        int32_t memberSize = 0;
        uint32_t reserved = 0;
        if (!stream.SerializeString(&member.mName))
            return false;
        if (format == 0)
        {
            String typeName;
            if (!stream.SerializeString(&typeName))
                return false;
            member.mTypeSymbolCrc = ResolveLegacyTypeName(typeName);
        }
        else
        {
            stream.SerializeUInt64(&member.mTypeSymbolCrc);
        }
        stream.SerializeSignedLong(&memberSize);
        stream.SerializeBool(&member.mbBlocked);
        stream.SerializeUnsignedLong(&reserved);
        member.mSize = static_cast<uint32_t>(memberSize);
        member.mReserved = static_cast<int32_t>(reserved);
        if (!mMembers.Push(member))
            return false;
    }
    if (static_cast<int32_t>(stream.GetPos()) < static_cast<int32_t>(stream.GetSize()))
    {
        for (int32_t i = 0; i < mMembers.mSize; ++i)
        {
            if (!stream.SerializeString(&mMembers[i].mTypeName))
                return false;
        }
    }
    return true;
}

const SerializedVersionInfo* SerializedVersionInfo::FindStored(uint64_t typeCrc, uint32_t versionCrc)
{
    VersionRegistry& registry = Registry();
    registry.mLock.Enter();
    ScopedLock guard(&registry.mLock);
    try
    {
        StoredEntry& entry = registry.mEntries[typeCrc][versionCrc];
        if (entry.mbLoaded)
            return &entry.mInfo;
        if (entry.mbFailed)
            return nullptr;
        entry.mbFailed = true; // until the file has been read completely
        entry.mInfo.mTypeSymbolCrc = typeCrc;
        entry.mInfo.mVersionCrc = versionCrc;
        String name = GetFileName(typeCrc, versionCrc, false);
        Ptr<DataStream> file = name.empty() ? Ptr<DataStream>() : OpenVersionFile(name);
        if (!file)
        {
            name = GetFileName(typeCrc, versionCrc, true);
            file = name.empty() ? Ptr<DataStream>() : OpenVersionFile(name);
        }
        if (!file)
            return nullptr;
        MetaStream stream;
        if (!stream.Attach(file, eMetaStreamMode_Read, MetaStreamParams()))
            return nullptr;
        entry.mInfo.mFileName = name;
        const bool ok = entry.mInfo.SerializeFile(stream);
        stream.Close();
        if (!ok)
        {
            EngineLog(LogLevel::Ordinary, "MetaStream", "Version file %s cannot be read\n", name.c_str());
            entry.mInfo.mMembers.Truncate(0);
            return nullptr;
        }
        entry.mbFailed = false;
        entry.mbLoaded = true;
        return &entry.mInfo;
    }
    catch (...)
    {
        return nullptr;
    }
}

bool SerializedVersionInfo::Save() const
{
    const String name = GetFileName(mTypeSymbolCrc, mVersionCrc, false);
    if (name.empty() || VersionFileExists(name))
        return false;
    String path;
    Ptr<DataStream> file = CreateVersionFile(name, &path);
    if (!file)
        return false;
    MetaStream stream;
    if (!stream.Attach(file, eMetaStreamMode_Write, MetaStreamParams()))
    {
        EngineLog(LogLevel::Ordinary, "ResourceLocation", "Cannot write version file %s\n", name.c_str());
        return false;
    }
    SerializedVersionInfo copy(*this);
    copy.SerializeFile(stream);
    const bool written = stream.Close() != 0;
    file = nullptr;
    SetVersionFileReadOnly(path);
    return written;
}
