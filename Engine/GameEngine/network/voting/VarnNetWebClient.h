#pragma once

// A spectator's record: named text properties (ordered by byte comparison of the name), each with
// its kind. What the join message gave never changes; votes, feedback counters and the game's own
// values can be replaced and removed. A web client holds at most kMaxProperties properties, each
// name and value at most kMaxPropertyBytes bytes: the service's messages fill them.

#include "network/voting/VarnNet.h"

#include <map>
#include <string>

class CVarnNetWebClient final : public IVarnNetWebClient
{
public:
    static constexpr size_t kMaxProperties = 64;
    static constexpr size_t kMaxPropertyBytes = 1024;

    struct Property
    {
        int32_t kind = VARNNET_PROP_GAME;
        std::string value;
    };
    using PropertyMap = std::map<std::string, Property>;

    String GetProperty(const char* name) override;
    bool SetProperty(const char* name, const char* value) override;
    bool RemovePropertiesOfKind(int32_t kind) override;
    bool ResetCounters() override;

    // With a value: false when the name belongs to the join message or the property would pass the
    // limits; otherwise the property takes the kind and value. Without one: removes the property
    // (false when there is none, or it belongs to the join message).
    bool SetPropertyOfKind(const std::string& name, const std::string* value, int32_t kind);
    // The value, or null when there is no such property.
    const std::string* FindProperty(const std::string& name) const;
    const PropertyMap& GetProperties() const { return mProperties; }

private:
    PropertyMap mProperties;
};
