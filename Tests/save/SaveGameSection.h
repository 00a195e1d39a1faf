#pragma once

// The default section of a save-game record built by hand from its fields, as the stored form lays
// it out: what the engine's writer must produce for the record, alone or inside a save bundle.

#include <cstring>

#include "save/SaveGame.h"
#include "support/MetaStreamTestSupport.h"

namespace savetest
{
inline void PutFloat(ByteWriter& w, float value)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &value, 4);
    w.U32(bits);
}

// A member in a size block: the size counts its own four bytes.
inline void PutBlock(ByteWriter& w, const ByteWriter& inside)
{
    w.U32(static_cast<uint32_t>(inside.mBytes.size() + 4)).Append(inside.mBytes);
}

inline void PutAgentInfo(ByteWriter& w, const SaveGame::AgentInfo& info)
{
    w.U64(info.mAgentName.GetCRC()).U64(info.mSceneName.GetCRC());
    for (float f : {info.mPosition.x, info.mPosition.y, info.mPosition.z})
        PutFloat(w, f);
    for (float f : {info.mQuaternion.x, info.mQuaternion.y, info.mQuaternion.z, info.mQuaternion.w})
        PutFloat(w, f);
    w.U8(info.mbAttached ? '1' : '0');
    w.U64(info.mAttachedToAgent.GetCRC()).U64(info.mAttachedToNode.GetCRC());
}

inline void PutSymbolSet(ByteWriter& w, const Set<Symbol>& symbols)
{
    ByteWriter inside;
    inside.U32(static_cast<uint32_t>(symbols.size()));
    for (const Symbol& symbol : symbols) // ordered by the 64-bit value
        inside.U64(symbol.GetCRC());
    PutBlock(w, inside);
}

// The default section of a record, built by hand from its fields.
inline Bytes HandBuiltSection(const SaveGame& record)
{
    ByteWriter section;
    PutBlock(section, ByteWriter().Text(record.mLuaDoFile.c_str()));
    ByteWriter agents;
    agents.U32(static_cast<uint32_t>(record.mAgentInfo.mSize));
    for (int32_t i = 0; i < record.mAgentInfo.mSize; ++i)
        PutAgentInfo(agents, record.mAgentInfo[i]);
    PutBlock(section, agents);
    PutSymbolSet(section, record.mRuntimePropNames);
    PutSymbolSet(section, record.mEnabledDynamicSets);
    return section.mBytes;
}
} // namespace savetest
