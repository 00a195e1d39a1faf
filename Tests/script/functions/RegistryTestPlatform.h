#pragma once

// A platform whose registry is a map from "key|value name" to the value's text: what the script
// functions that read and write the user's registry see in their tests.

#include "core/text/String.h"
#include "core/thread/VHPlatform.h"

#include <map>
#include <string>

class RegistryTestPlatform : public VHPlatform
{
public:
    bool GetRegistryValue(const String& key, const String& name, String& value) override
    {
        auto it = mValues.find(std::string(key.c_str()) + "|" + name.c_str());
        if (it == mValues.end())
            return false;
        value = String(it->second.c_str(), it->second.size());
        return true;
    }
    bool SetRegistryValue(const String& key, const String& name, const String& value) override
    {
        mValues[std::string(key.c_str()) + "|" + name.c_str()] = value.c_str();
        return true;
    }

    std::map<std::string, std::string> mValues;
};
