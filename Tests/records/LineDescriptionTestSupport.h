#pragma once

// What the description tests of the localised line types read back: member names in stored order
// and the names of a flag member's bits.

#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "meta/MetaClassDescription.h"

inline std::vector<std::string> MemberNamesOf(const MetaClassDescription* d)
{
    std::vector<std::string> names;
    for (const MetaMemberDescription* member = d->mpFirstMember; member != nullptr; member = member->mpNextMember)
        names.push_back(member->mpName);
    return names;
}

inline const MetaMemberDescription* FindMemberNamed(const MetaClassDescription* d, const char* pName)
{
    for (const MetaMemberDescription* member = d->mpFirstMember; member != nullptr; member = member->mpNextMember)
    {
        if (std::string(member->mpName) == pName)
            return member;
    }
    return nullptr;
}

using FlagNameSet = std::set<std::pair<std::string, int32_t>>;

inline FlagNameSet FlagNamesOf(const MetaMemberDescription& member)
{
    FlagNameSet names;
    for (const MetaEnumDescription* e = member.mpEnumDescriptions; e != nullptr; e = e->mpNext)
        names.insert({e->mpEnumName, e->mEnumIntValue});
    return names;
}
