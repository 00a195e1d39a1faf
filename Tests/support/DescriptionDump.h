#pragma once

// A type description as text, one fact per line, so that a family of descriptions can be held
// against a golden file written from the type tables:
//
//   type <name> flags 0x<type flags> extension <ext or ->
//     member <name> <type name> 0x<member flags>
//       value <name> <number>                (named values and bits, in walk order)
//     operations <ids in registration order> (the line is left out when there are none)
//     functions <the object-function slots that are set, by kind>
//
// The golden files use the same lines; ParseDescriptionDump reads them back into records (the
// layout CRC of a record is computed from its lines by the test that compares them).

#include <cstdint>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "meta/MetaClassDescription.h"

// The type flags a table gives (the others are set at run time: built, registered, named values
// made at run time).
inline constexpr uint32_t kDumpedTypeFlags = 0x1 | 0x2 | 0x4 | 0x8 | 0x20 | 0x100 | 0x200 | 0x800 | 0x2000 | 0x8000 |
                                             0x20000 | 0x100000 | 0x200000 | 0x400000 | 0x1000000 | 0x2000000;
// Member flag 0x400 marks members made at run time; the tables do not list it.
inline constexpr uint32_t kDumpedMemberFlags = ~0x400u;

inline std::string DumpHex(uint32_t value)
{
    char text[16];
    std::snprintf(text, sizeof(text), "0x%x", value);
    return text;
}

inline std::string DumpObjectFunctions(const MetaObjectFunctions* pTable)
{
    std::string line = "  functions";
    if (!pTable)
        return line + " none";
    const struct
    {
        bool mbSet;
        const char* mpKind;
    } slots[] = {
        {pTable->mpNew != nullptr, "new"},
        {pTable->mpDelete != nullptr, "delete"},
        {pTable->mpConstruct != nullptr, "construct"},
        {pTable->mpCopyConstruct != nullptr, "copy"},
        {pTable->mpDestroy != nullptr, "destroy"},
        {pTable->mpCastToConcreteObject != nullptr, "cast"},
    };
    bool any = false;
    for (const auto& slot : slots)
    {
        if (slot.mbSet)
        {
            line += std::string(" ") + slot.mpKind;
            any = true;
        }
    }
    return any ? line : line + " none";
}

// The description's lines (see above), each ended by a newline.
inline std::string DumpDescription(const MetaClassDescription* d)
{
    std::string out = "type " + std::string(d->GetName().c_str()) + " flags " + DumpHex(d->mFlags & kDumpedTypeFlags) +
                      " extension " + (d->mpExt ? d->mpExt : "-") + "\n";
    for (const MetaMemberDescription* m = d->mpFirstMember; m; m = m->mpNextMember)
    {
        out += "  member " + std::string(m->mpName ? m->mpName : "?") + " " +
               (m->mpMemberDesc ? m->mpMemberDesc->GetName().c_str() : "?") + " " +
               DumpHex(m->mFlags & kDumpedMemberFlags) + "\n";
        for (const MetaEnumDescription* e = m->mpEnumDescriptions; e; e = e->mpNext)
            out += "    value " + std::string(e->mpEnumName ? e->mpEnumName : "?") + " " +
                   std::to_string(e->mEnumIntValue) + "\n";
    }
    // The list holds the newest operation first.
    std::vector<int32_t> ids;
    for (const MetaOperationDescription* op = d->mMetaOperationsList; op; op = op->mpNext)
    {
        if (op->mpOpFn)
            ids.insert(ids.begin(), op->id);
    }
    if (!ids.empty())
    {
        out += "  operations";
        for (int32_t id : ids)
            out += " " + std::to_string(id);
        out += "\n";
    }
    return out + DumpObjectFunctions(d->mpVTable) + "\n";
}

// One type of a dump, as read back from its text.
struct DumpedMember
{
    std::string mName;
    std::string mTypeName;
    uint32_t mFlags = 0;
};
struct DumpedType
{
    std::string mName;
    uint32_t mFlags = 0;
    std::string mText; // the type's lines, exactly as in the dump
    std::vector<DumpedMember> mMembers;
};

// Reads dump lines (or a golden file's: empty lines and '#' comments are left out) into one record
// per type line.
inline std::vector<DumpedType> ParseDescriptionDump(std::istream& in)
{
    std::vector<DumpedType> types;
    std::string line;
    while (std::getline(in, line))
    {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream words(line);
        std::string word;
        words >> word;
        if (word == "type")
        {
            DumpedType type;
            std::string flags;
            words >> type.mName >> word >> flags;
            type.mFlags = static_cast<uint32_t>(std::stoul(flags, nullptr, 16));
            types.push_back(type);
        }
        else if (word == "member" && !types.empty())
        {
            DumpedMember member;
            std::string flags;
            words >> member.mName >> member.mTypeName >> flags;
            member.mFlags = static_cast<uint32_t>(std::stoul(flags, nullptr, 16));
            types.back().mMembers.push_back(member);
        }
        if (!types.empty())
            types.back().mText += line + "\n";
    }
    return types;
}
