#pragma once

// SerializedVersionInfo: the layout of one class version (member names, member types and block
// flags in declaration order) and its 32-bit layout CRC. Every described class has its current
// record, built on first need; records of older versions come from version files and live in a
// process-wide registry (FindStored).
//
// Layout CRC: the standard CRC-32 (continued from 0) of FF FF FF FF (blocked class) or 00 00 00 00,
// then for each serialised member its name bytes, the 8 little-endian bytes of its type's name hash
// and one byte 1/0 for its blocked flag. The member type enters only through its name hash, so
// renaming a member's type changes the CRC while resizing it does not.

#include <cstdint>

#include "containers/DCArray.h"
#include "core/text/String.h"
#include "meta/MetaFwd.h"

class MetaStream;

struct SerializedVersionMemberDesc
{
    String mName;
    String mTypeName;            // stored name of the member's type
    uint64_t mTypeSymbolCrc = 0; // name hash of the member's type
    bool mbBlocked = false;      // neither the member nor its type has flag 0x2
    uint32_t mSize = 0;          // class size of the member's type
    int32_t mReserved = 0;
};

struct SerializedVersionInfo
{
    using MemberDesc = SerializedVersionMemberDesc;

    String mFileName; // version file it was read from; empty when built from a description
    uint64_t mTypeSymbolCrc = 0;
    uint32_t mVersionCrc = 0;
    uint32_t mSize = 0;
    bool mbBlocked = false;
    DCArray<MemberDesc> mMembers;

    // Meta operation eMetaOpId_SerializedVersionInfo default: fills pUserData (a
    // SerializedVersionInfo*) from the description. 2 (record left empty) when the class or member
    // is flagged not serialised, else 1.
    static MetaOperationFn Build;

    // The stored layout of (type CRC, layout CRC), loaded from its version file on first request;
    // null when no usable version file exists (also on every later request for that pair).
    static const SerializedVersionInfo* FindStored(uint64_t typeCrc, uint32_t versionCrc);
    // "%s(%s).vers" of the described type with that CRC: display form (normalised name) or raw form
    // (stored name). Empty when the type is not described.
    static String GetFileName(uint64_t typeCrc, uint32_t versionCrc, bool rawForm);
    // The file name rule applied to a given type name.
    static String MakeFileName(const String& typeName, uint32_t versionCrc);
    // Writes this record as a version file into the tool meta folder unless a file of that name
    // can already be found. True when a file was written.
    bool Save() const;

    // The version-file body, read or written through an attached stream. Reading fills this record
    // (members appended); false on a format above 1 or data that does not fit the file.
    bool SerializeFile(MetaStream& stream);
};

// The current layout record of a class, built on the first call and shared by all threads; never
// null. (The reflection layer's MetaClassDescription::GetSerializedVersionInfo.)
SerializedVersionInfo* GetSerializedVersionInfo(MetaClassDescription* pDescription);
