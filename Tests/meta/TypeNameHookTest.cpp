#include <string>

#include <gtest/gtest.h>

#include "containers/StringCompareCaseInsensitive.h"
#include "meta/DebugString.h"
#include "meta/EnumWrappers.h"
#include "meta/MetaClassDescription.h"

// Types named beside themselves through the hooks of meta/MetaFwd.h, as an owner above the meta
// layer names its types.
namespace HookTest
{
struct Named
{
};
constexpr const char* MetaTypeNameOf(MetaTypeTag<Named>)
{
    return "HookTest::Named";
}

// A derived class does not inherit the name of its base.
struct DerivedFromNamed : Named
{
};

template <class T>
struct Box
{
};
template <class T>
constexpr const char* MetaTemplateNameOf(MetaTypeTag<Box<T>>)
{
    return "Box";
}
} // namespace HookTest

namespace
{
template <class T>
std::string HookSpelledName()
{
    const char* name = MetaDetail::ContainerName<T>();
    return name ? name : "(unnamed)";
}

TEST(TypeNameHookTest, HooksNameTypesInsideOtherNames)
{
    struct Case
    {
        std::string actual;
        const char* expected;
    };
    const Case cases[] = {
        {HookSpelledName<DCArray<HookTest::Named>>(), "DCArray<HookTest::Named>"},
        {HookSpelledName<DCArray<HookTest::Box<HookTest::Named>>>(), "DCArray<Box<HookTest::Named>>"},
        {HookSpelledName<DCArray<HookTest::Box<int>>>(), "DCArray<Box<int>>"},
        {HookSpelledName<Map<HookTest::Named, int, std::less<HookTest::Named>>>(),
         "Map<HookTest::Named,int,less<HookTest::Named>>"},
        {HookSpelledName<DCArray<HookTest::DerivedFromNamed>>(), "(unnamed)"},
        {HookSpelledName<DCArray<HookTest::Box<HookTest::DerivedFromNamed>>>(), "(unnamed)"},
        // Types of the meta layer named in their own headers.
        {HookSpelledName<DCArray<DebugString>>(), "DCArray<DebugString>"},
        {HookSpelledName<List<RecordingUtils::EnumRecordingStatus>>(), "List<RecordingUtils::EnumRecordingStatus>"},
        {HookSpelledName<Set<String, StringCompareCaseInsensitive>>(), "Set<String,StringCompareCaseInsensitive>"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.actual, c.expected);
}
} // namespace
