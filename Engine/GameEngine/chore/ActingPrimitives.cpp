#include "chore/ActingPrimitives.h"

#include <array>

#include "address/ResourceConcreteLocation.h"
#include "animation/TransitionMap.h"
#include "core/diag/Diagnostics.h"
#include "properties/EnginePropertyKeys.h"
#include "properties/ModulePropertyFiles.h"
#include "properties/PropertyFileIO.h"
#include "properties/PropertySet.h"

namespace
{
struct AnimGroupRow
{
    const char* mpName;
    Color mColor;
    int32_t mPriority;
};

constexpr Color kGroupWhite{1.0f, 1.0f, 1.0f, 1.0f};

// In the order the groups are created in the file.
constexpr AnimGroupRow kAnimGroupRows[] = {
    {"AG_ArmLeft", kGroupWhite, 3},
    {"AG_ArmRight", kGroupWhite, 3},
    {"AG_BodyLower", kGroupWhite, 1},
    {"AG_BodyUpper", kGroupWhite, 1},
    {"AG_BrowLeft", kGroupWhite, 6},
    {"AG_BrowRight", kGroupWhite, 6},
    {"AG_Brows", kGroupWhite, 5},
    {"AG_Extra", kGroupWhite, 4},
    {"AG_EyeLids", kGroupWhite, 5},
    {"AG_Eyes", kGroupWhite, 5},
    {"AG_Face", {0.85f, 0.9f, 1.0f, 1.0f}, 4},
    {"AG_FingersLeft", kGroupWhite, 5},
    {"AG_FingersRight", kGroupWhite, 5},
    {"AG_FootLeft", kGroupWhite, 3},
    {"AG_FootRight", kGroupWhite, 3},
    {"AG_Hair", kGroupWhite, 4},
    {"AG_HandLeft", kGroupWhite, 4},
    {"AG_HandRight", kGroupWhite, 4},
    {"AG_Head", {0.6f, 0.8f, 1.0f, 1.0f}, 3},
    {"AG_IndexFLeft", kGroupWhite, 6},
    {"AG_IndexFRight", kGroupWhite, 6},
    {"AG_LegLeft", kGroupWhite, 2},
    {"AG_LegRight", kGroupWhite, 2},
    {"AG_Mouth", kGroupWhite, 5},
    {"AG_Neck", {0.4f, 0.6f, 0.95f, 1.0f}, 2},
    {"AG_Root", kGroupWhite, 0},
    {"AG_ShoulderLeft", kGroupWhite, 2},
    {"AG_ShoulderRight", kGroupWhite, 2},
    {"AG_Skirt", kGroupWhite, 2},
    {"AG_Tail", kGroupWhite, 3},
    {"AG_ThumbLeft", kGroupWhite, 6},
    {"AG_ThumbRight", kGroupWhite, 6},
};

// The keys as symbols, made once.
const Symbol* AnimGroupKeys()
{
    static const auto sKeys = [] {
        std::array<Symbol, std::size(kAnimGroupRows)> keys;
        for (size_t i = 0; i < keys.size(); ++i)
            keys[i] = Symbol(kAnimGroupRows[i].mpName);
        return keys;
    }();
    return sKeys.data();
}
} // namespace

void ActingPrimitives::CreateProjectProps(const Ptr<ResourceConcreteLocation>& location)
{
    {
        PropertySet module;
        module.SetKeyValue(PropertyKeys::TransitionMapMap, Handle<TransitionMap>());
        WritePropertySetToLocation(location, ModulePropertyFileNames::TransitionMap, module);
    }
    Ptr<ResourceConcreteLocation> primitives = ResourceLocationFind(Symbol(kPrimitivesLocationName));
    if (!primitives)
    {
        EngineLog(LogLevel::Ordinary, "Acting", "No location %s: %s is not written\n", kPrimitivesLocationName,
                  ModulePropertyFileNames::AnimGroupProperties.c_str());
        return;
    }
    PropertySet groups;
    const Symbol* keys = AnimGroupKeys();
    for (size_t i = 0; i < std::size(kAnimGroupRows); ++i)
    {
        ResourceGroupInfo info;
        info.mColor = kAnimGroupRows[i].mColor;
        info.mPriority = kAnimGroupRows[i].mPriority;
        groups.SetKeyValue(keys[i], info);
    }
    WritePropertySetToLocation(primitives, ModulePropertyFileNames::AnimGroupProperties, groups);
}
