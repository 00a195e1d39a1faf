// The parsed acting command's parameters, how stops pair with acts, and a line's sequence of
// commands.

#include "chore/ActingCommand.h"

#include <cerrno>
#include <cfloat>
#include <clocale>
#include <cmath>
#include <cstdlib>

#include <locale.h>

namespace
{
// The C locale for number reading whatever locale the process runs in; made once.
locale_t CNumericLocale()
{
    static const locale_t sLocale = newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(nullptr));
    return sLocale;
}

const String* FindActingParam(const Map<String, String>& params, const String& key)
{
    auto it = params.find(key);
    return it != params.end() ? &it->second : nullptr;
}
} // namespace

float ReadActingNumber(const char* text)
{
    const locale_t locale = CNumericLocale();
    const double value =
        locale != static_cast<locale_t>(nullptr) ? strtod_l(text, nullptr, locale) : std::strtod(text, nullptr);
    if (value > static_cast<double>(FLT_MAX))
        return HUGE_VALF;
    if (value < -static_cast<double>(FLT_MAX))
        return -HUGE_VALF;
    return static_cast<float>(value);
}

ActingCommandSequence::Context::Context(const String& command, const String& actor)
{
    ParseActingCommands(*this, command, actor);
}

template <class T, class Read>
bool ReadActingParam(const Map<String, String>& params, const String& key, T& value, Read read)
{
    const String* text = FindActingParam(params, key);
    if (text == nullptr)
        return false;
    value = read(text->c_str());
    return true;
}

bool ActingCommandSequence::Context::GetFloatParam(const String& key, float& value) const
{
    return ReadActingParam(mParams, key, value, [](const char* text) { return ReadActingNumber(text); });
}

bool ActingCommandSequence::Context::GetIntParam(const String& key, int32_t& value) const
{
    return ReadActingParam(mParams, key, value,
                           [](const char* text) { return static_cast<int32_t>(std::strtol(text, nullptr, 10)); });
}

bool ActingCommandSequence::Context::GetUIntParam(const String& key, uint32_t& value) const
{
    return ReadActingParam(mParams, key, value,
                           [](const char* text) { return static_cast<uint32_t>(std::strtoul(text, nullptr, 10)); });
}

bool ActingCommandSequence::Context::GetStringParam(const String& key, String& value) const
{
    return ReadActingParam(mParams, key, value, [](const char* text) { return String(text); });
}

bool ActingCommandSequence::Context::IsParamSubsetOf(const Context& other) const
{
    for (const auto& [key, value] : mParams)
    {
        const String* theirs = FindActingParam(other.mParams, key);
        if (theirs == nullptr || theirs->Compare(value) != 0)
            return false;
    }
    return true;
}

bool ActingCommandSequence::Context::Matches(const Context& other) const
{
    if (!mActor.EqualsNoCase(other.mActor))
        return false;
    if (mKind == eKind_Act)
        return other.mKind == eKind_Stop && (other.mChannel == eChannel_Unspecified || other.mChannel == mChannel) &&
               other.IsParamSubsetOf(*this);
    if (mKind == eKind_Stop)
        return other.mKind == eKind_Act && (mChannel == eChannel_Unspecified || mChannel == other.mChannel) &&
               IsParamSubsetOf(other);
    return true;
}

ActingCommandSequence::Context* ActingCommandSequence::Insert(const Context& command)
{
    int32_t position = 0;
    while (position < mCommands.GetSize() && !(mCommands[position].mLinePosition > command.mLinePosition))
        ++position;
    const int32_t before = mCommands.GetSize();
    mCommands.AddElement(position, nullptr, &command, nullptr);
    if (mCommands.GetSize() == before)
        return nullptr;
    return &mCommands[position];
}

void ActingCommandSequence::ResolveStops()
{
    for (int32_t i = 0; i < mCommands.GetSize(); ++i)
    {
        Context& stop = mCommands[i];
        if (stop.mKind != Context::eKind_Stop || stop.mChannel != Context::eChannel_Unspecified)
            continue;
        for (int32_t earlier = i - 1; earlier >= 0; --earlier)
        {
            if (stop.Matches(mCommands[earlier]))
            {
                stop.mChannel = mCommands[earlier].mChannel;
                break;
            }
        }
    }
}

void ActingCommandSequence::Filter(DCArray<Context>& out, const int32_t* channel, const int32_t* kind,
                                   const String* actor) const
{
    out.Truncate(0);
    for (int32_t i = 0; i < mCommands.GetSize(); ++i)
    {
        const Context& command = mCommands[i];
        if ((channel != nullptr && command.mChannel != *channel) || (kind != nullptr && command.mKind != *kind) ||
            (actor != nullptr && !command.mActor.EqualsNoCase(*actor)))
            continue;
        out.Push(command);
    }
}
