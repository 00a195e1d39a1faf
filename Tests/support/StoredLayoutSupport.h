#pragma once

// A stored layout (version file contents) made by hand, for tests of data written by an older build:
// the type, its version checksum and its members in stored order.

#include <cstdint>
#include <initializer_list>

#include "meta/MetaClassDescription.h"
#include "streams/SerializedVersionInfo.h"

struct StoredMember
{
    const char* mpName;
    MetaClassDescription* mpType;
    bool mbBlocked;
};

inline SerializedVersionInfo StoredLayout(MetaClassDescription* type, uint32_t crc,
                                          std::initializer_list<StoredMember> members)
{
    SerializedVersionInfo layout;
    layout.mTypeSymbolCrc = type->mHash;
    layout.mVersionCrc = crc;
    layout.mbBlocked = true;
    for (const StoredMember& member : members)
    {
        SerializedVersionMemberDesc m;
        m.mName = member.mpName;
        m.mTypeSymbolCrc = member.mpType->mHash;
        m.mTypeName = member.mpType->GetName();
        m.mbBlocked = member.mbBlocked;
        m.mSize = static_cast<uint32_t>(member.mpType->mClassSize);
        layout.mMembers.Push(m);
    }
    return layout;
}
