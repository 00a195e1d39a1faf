// The web client, ballot and choice records of the voting client.

#include "network/voting/VarnNetBallot.h"
#include "network/voting/VarnNetWebClient.h"

#include <new>

String CVarnNetWebClient::GetProperty(const char* name)
{
    if (name == nullptr)
        return String();
    const std::string* value = FindProperty(name);
    return value != nullptr ? String(value->data(), value->size()) : String();
}

bool CVarnNetWebClient::SetProperty(const char* name, const char* value)
{
    if (name == nullptr)
        return false;
    if (value == nullptr)
        return SetPropertyOfKind(name, nullptr, VARNNET_PROP_GAME);
    const std::string text(value);
    return SetPropertyOfKind(name, &text, VARNNET_PROP_GAME);
}

bool CVarnNetWebClient::RemovePropertiesOfKind(int32_t kind)
{
    if (kind == VARNNET_PROP_ROOM)
        return false;
    for (auto it = mProperties.begin(); it != mProperties.end();)
        it = it->second.kind == kind ? mProperties.erase(it) : std::next(it);
    return true;
}

bool CVarnNetWebClient::ResetCounters()
{
    for (auto& [name, property] : mProperties)
        if (property.kind == VARNNET_PROP_FEEDBACK)
            property.value = "0";
    return true;
}

bool CVarnNetWebClient::SetPropertyOfKind(const std::string& name, const std::string* value, int32_t kind)
{
    auto it = mProperties.find(name);
    if (it != mProperties.end() && it->second.kind == VARNNET_PROP_ROOM)
        return false;
    if (value == nullptr)
    {
        if (it == mProperties.end())
            return false;
        mProperties.erase(it);
        return true;
    }
    if (name.size() > kMaxPropertyBytes || value->size() > kMaxPropertyBytes)
        return false;
    if (it == mProperties.end())
    {
        if (mProperties.size() >= kMaxProperties)
            return false;
        it = mProperties.emplace(name, Property{}).first;
    }
    it->second.kind = kind;
    it->second.value = *value;
    return true;
}

const std::string* CVarnNetWebClient::FindProperty(const std::string& name) const
{
    auto it = mProperties.find(name);
    return it != mProperties.end() ? &it->second.value : nullptr;
}

bool CVarnNetBallotChoice::SetField(const char* name, const char* value)
{
    if (name == nullptr)
        return false;
    return SetField(std::string(name), std::string(value != nullptr ? value : ""));
}

bool CVarnNetBallotChoice::SetField(const std::string& name, const std::string& value)
{
    return mFields.emplace(name, value).second;
}

std::string CVarnNetBallotChoice::GetField(const std::string& name) const
{
    auto it = mFields.find(name);
    return it != mFields.end() ? it->second : std::string();
}

IVarnNetBallotChoice* CVarnNetBallot::AddChoice()
{
    mChoices.push_back(std::make_unique<CVarnNetBallotChoice>());
    return mChoices.back().get();
}
