// The mesh module's default file "module_renderable.prop": its keys in order with their types and
// defaults, its parent, and a second write that finds nothing to change.

#include <chrono>
#include <cmath>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "address/ResourceAddress.h"
#include "containers/DCArray.h"
#include "containers/Map.h"
#include "containers/Set.h"
#include "core/math/Color.h"
#include "core/math/Vector3.h"
#include "core/text/String.h"
#include "mesh/MeshKeyTypes.h"
#include "mesh/MeshModule.h"
#include "properties/ModulePropertyFiles.h"
#include "properties/PropertyFileIO.h"
#include "properties/PropertySet.h"
#include "render/D3DMesh.h"
#include "render/MeshSceneLightmapData.h"
#include "resources/HandleObjectInfo.h"
#include "resources/HandleTypeSupport.h"
#include "scene/light/LightEnvFlagSets.h"
#include "support/TestFolderLocation.h"

namespace
{
struct KeyRow
{
    const char* mpName;
    MetaClassDescription* (*mpType)();
};

// The module's keys in the file's order, with the type each one holds.
const KeyRow kExpectedKeys[] = {
    {"D3D Mesh", &GetMetaClassDescription<Handle<D3DMesh>>},
    {"D3D Mesh List", &GetMetaClassDescription<DCArray<Handle<D3DMesh>>>},
    {"Camera Facing", &GetMetaClassDescription<bool>},
    {"Camera Facing Type", &GetMetaClassDescription<CameraFacingTypes>},
    {"Render Global Scale", &GetMetaClassDescription<float>},
    {"Render Axis Scale", &GetMetaClassDescription<Vector3>},
    {"Render Layer", &GetMetaClassDescription<int32_t>},
    {"Render Depth Test", &GetMetaClassDescription<bool>},
    {"Render Depth Write", &GetMetaClassDescription<bool>},
    {"Render Depth Write Alpha", &GetMetaClassDescription<bool>},
    {"Render 3D Alpha", &GetMetaClassDescription<bool>},
    {"Render Texture Overrides", &GetMetaClassDescription<Map<String, String>>},
    {"Render Constant Alpha", &GetMetaClassDescription<float>},
    {"Render Color Write", &GetMetaClassDescription<bool>},
    {"Render Force As Alpha", &GetMetaClassDescription<bool>},
    {"Render Depth Test Function", &GetMetaClassDescription<ZTestFunction>},
    {"Render Cull", &GetMetaClassDescription<bool>},
    {"Render Toon Outline", &GetMetaClassDescription<bool>},
    {"Toon Outline Color", &GetMetaClassDescription<Color>},
    {"Override Toon Outline Color", &GetMetaClassDescription<bool>},
    {"Render NPR Line Falloff", &GetMetaClassDescription<float>},
    {"Render NPR Line Bias", &GetMetaClassDescription<float>},
    {"Render NPR Line Falloff Override", &GetMetaClassDescription<float>},
    {"Motion Blur Enabled", &GetMetaClassDescription<bool>},
    {"Render FX Color Enabled", &GetMetaClassDescription<bool>},
    {"Render Emission Color", &GetMetaClassDescription<Color>},
    {"Render Color Correction", &GetMetaClassDescription<float>},
    {"Render Constant Alpha Multiply", &GetMetaClassDescription<float>},
    {"Render Static", &GetMetaClassDescription<bool>},
    {"Render Mask Write", &GetMetaClassDescription<EnumRenderMaskWrite>},
    {"Render Mask Test", &GetMetaClassDescription<EnumRenderMaskTest>},
    {"Render Disable Light Bake", &GetMetaClassDescription<bool>},
    {"Render Brush Scale", &GetMetaClassDescription<float>},
    {"Render Brush Near Detail Bias", &GetMetaClassDescription<float>},
    {"Render Brush Far Detail Bias", &GetMetaClassDescription<float>},
    {"Render Brush Scale By Vertex", &GetMetaClassDescription<bool>},
    {"Render Brush Force Enable", &GetMetaClassDescription<bool>},
    {"Render LightEnv Reflection Enable", &GetMetaClassDescription<bool>},
    {"Render LightEnv Enable", &GetMetaClassDescription<bool>},
    {"Render LightEnv Intensity", &GetMetaClassDescription<float>},
    {"Render LightEnv Reflection Intensity", &GetMetaClassDescription<float>},
    {"Render LightEnv Node", &GetMetaClassDescription<Symbol>},
    {"Force Write Linear Depth", &GetMetaClassDescription<bool>},
    {"Render After Post-Effects", &GetMetaClassDescription<bool>},
    {"Render Auto Focus Enable", &GetMetaClassDescription<bool>},
    {"Render Material Time", &GetMetaClassDescription<float>},
    {"Render LOD Scale", &GetMetaClassDescription<float>},
    {"Render LOD Bias", &GetMetaClassDescription<int32_t>},
    {"Render Diffuse Color", &GetMetaClassDescription<Color>},
    {"Render LightEnv Bake Enable", &GetMetaClassDescription<bool>},
    {"Render Lightmap Scale", &GetMetaClassDescription<float>},
    {"Render Lightmap UV Generation", &GetMetaClassDescription<EnumRenderLightmapUVGenerationType>},
    {"Render EnvLight Group", &GetMetaClassDescription<EnumQXLightEnvGroup>},
    {"Render EnvLight Shadow Cast Groups", &GetMetaClassDescription<FlagsQXLightEnvGroupSet>},
    {"Render EnvLight Shadow Cast Enable", &GetMetaClassDescription<bool>},
    {"Render Scene Lightmap Data", &GetMetaClassDescription<MeshSceneLightmapData>},
    {"Render CinLight Rig", &GetMetaClassDescription<Symbol>},
};
static_assert(sizeof(kExpectedKeys) / sizeof(kExpectedKeys[0]) == kMeshModuleKeyCount);

template <class T>
T ValueOf(PropertySet& set, const char* key)
{
    const T* value = set.GetKeyValue<T>(Symbol(key));
    EXPECT_NE(value, nullptr) << key;
    return value ? *value : T();
}

bool SameColor(const Color& a, const Color& b)
{
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

// The defaults a reader of the file relies on: those that differ from their type's zero value,
// and the zero-valued colours and enumerations that a zero fill would not tell apart from them.
void ExpectNotableDefaults(PropertySet& set)
{
    EXPECT_EQ(ValueOf<ZTestFunction>(set, "Render Depth Test Function").mZTestType, 4);
    EXPECT_EQ(ValueOf<float>(set, "Render Constant Alpha"), -1.0f);
    EXPECT_EQ(ValueOf<Symbol>(set, "Render LightEnv Node"), Symbol("Head"));
    EXPECT_EQ(ValueOf<Symbol>(set, "Render LightEnv Node"), Symbol("head"));
    EXPECT_TRUE(SameColor(ValueOf<Color>(set, "Render Diffuse Color"), Color(1.0f, 1.0f, 1.0f, 1.0f)));
    EXPECT_TRUE(SameColor(ValueOf<Color>(set, "Render Emission Color"), Color(0.0f, 0.0f, 0.0f, 0.0f)));
    EXPECT_TRUE(SameColor(ValueOf<Color>(set, "Toon Outline Color"), Color(0.0f, 0.0f, 0.0f, 1.0f)));
    EXPECT_EQ(ValueOf<EnumRenderMaskWrite>(set, "Render Mask Write").mVal, 1);
    EXPECT_EQ(ValueOf<EnumRenderMaskTest>(set, "Render Mask Test").mVal, 1);
    EXPECT_EQ(ValueOf<EnumQXLightEnvGroup>(set, "Render EnvLight Group").mVal, 0);
    EXPECT_EQ(ValueOf<EnumRenderLightmapUVGenerationType>(set, "Render Lightmap UV Generation").mVal, 0);
    EXPECT_EQ(ValueOf<FlagsQXLightEnvGroupSet>(set, "Render EnvLight Shadow Cast Groups").mFlags.mFlags, 0u);
    EXPECT_EQ(ValueOf<CameraFacingTypes>(set, "Camera Facing Type").mCameraFacingType, 0);
    const Vector3 axis = ValueOf<Vector3>(set, "Render Axis Scale");
    EXPECT_TRUE(axis.x == 1.0f && axis.y == 1.0f && axis.z == 1.0f);
    EXPECT_EQ(ValueOf<float>(set, "Render NPR Line Falloff"), 25.0f);
    EXPECT_EQ(ValueOf<float>(set, "Render LightEnv Intensity"), 1.0f);
    EXPECT_EQ(ValueOf<float>(set, "Render Constant Alpha Multiply"), 1.0f);
    EXPECT_TRUE(ValueOf<bool>(set, "Render LightEnv Bake Enable"));
    EXPECT_TRUE(ValueOf<bool>(set, "Render EnvLight Shadow Cast Enable"));
    EXPECT_TRUE(ValueOf<bool>(set, "Render Depth Test"));
    EXPECT_FALSE(ValueOf<bool>(set, "Render Static"));
    EXPECT_EQ(ValueOf<Handle<D3DMesh>>(set, "D3D Mesh").GetHandleObjectInfo(), nullptr);
    EXPECT_EQ(ValueOf<DCArray<Handle<D3DMesh>>>(set, "D3D Mesh List").GetSize(), 0);
    using TextureOverrides = Map<String, String>;
    EXPECT_EQ(ValueOf<TextureOverrides>(set, "Render Texture Overrides").size(), 0u);
    EXPECT_EQ(ValueOf<MeshSceneLightmapData>(set, "Render Scene Lightmap Data").mEntries.GetSize(), 0);
    EXPECT_EQ(ValueOf<Symbol>(set, "Render CinLight Rig"), Symbol());
}

// Every expected key, once, with its type; nothing else.
void ExpectKeysAndTypes(PropertySet& set)
{
    EXPECT_EQ(set.GetNumKeys(false), static_cast<int32_t>(kMeshModuleKeyCount));
    for (const KeyRow& row : kExpectedKeys)
        EXPECT_EQ(set.GetKeyMetaClassDescription(Symbol(row.mpName)), row.mpType()) << row.mpName;
}

// A parent is added only when its set can be had: the game data's "module_chorecorder.prop" is
// played here by an empty set held by its record for the test's length.
class ChoreRecorderSet
{
public:
    ChoreRecorderSet()
    {
        mhSet.SetObject(ResourceAddress(ModulePropertyFileNames::ChoreRecorder.c_str()),
                        GetMetaClassDescription<PropertySet>());
        if (HandleObjectInfo* record = mhSet.GetHandleObjectInfo())
            record->SetObject(GetMetaClassDescription<PropertySet>()->New());
    }
    ~ChoreRecorderSet()
    {
        if (HandleObjectInfo* record = mhSet.GetHandleObjectInfo())
        {
            void* set = record->GetObject();
            record->SetObject(nullptr);
            GetMetaClassDescription<PropertySet>()->Delete(set);
        }
    }
    bool IsHeld() { return mhSet.GetObject() != nullptr; }

private:
    Handle<PropertySet> mhSet;
};

Symbol ParentName(PropertySet& set)
{
    Set<Handle<PropertySet>, std::less<Handle<PropertySet>>> parents;
    set.GetParents(parents, false);
    EXPECT_EQ(parents.size(), 1u);
    return parents.empty() ? Symbol() : parents.begin()->GetObjectName();
}

TEST(MeshModuleFileTest, TheKeysAreWrittenInTheModulesOrder)
{
    const char* const* names = GetMeshModuleKeyNames();
    ASSERT_NE(names, nullptr);
    for (size_t i = 0; i < kMeshModuleKeyCount; ++i)
        EXPECT_STREQ(names[i], kExpectedKeys[i].mpName) << "place " << i;
}

TEST(MeshModuleFileTest, TheDefaultsHoldEveryKeyWithItsTypeAndTheChoreRecorderParent)
{
    ChoreRecorderSet parent;
    ASSERT_TRUE(parent.IsHeld());
    {
        PropertySet set;
        WriteMeshModuleDefaults(set);
        ExpectKeysAndTypes(set);
        ExpectNotableDefaults(set);
        EXPECT_EQ(ParentName(set), Symbol("module_chorecorder.prop"));
    }
}

TEST(MeshModuleFileTest, WithoutAChoreRecorderSetTheKeysAreWrittenAlone)
{
    PropertySet set;
    WriteMeshModuleDefaults(set);
    ExpectKeysAndTypes(set);
    ExpectNotableDefaults(set);
    Set<Handle<PropertySet>, std::less<Handle<PropertySet>>> parents;
    set.GetParents(parents, false);
    EXPECT_TRUE(parents.empty());
}

TEST(MeshModuleFileTest, TheWrittenFileReadsBackWithTheSameKeysAndDefaults)
{
    TempFolder temp("mesh_module_file");
    Ptr<TestFolderLocation> folder(new TestFolderLocation(temp.mPath, "<mesh module>/"));
    const Ptr<ResourceConcreteLocation> location(folder.Get());
    ChoreRecorderSet parent;
    ASSERT_TRUE(parent.IsHeld());
    ASSERT_TRUE(RegisterMeshModuleProperties(location));
    ASSERT_TRUE(std::filesystem::exists(temp.mPath / "module_renderable.prop"));
    PropertySet read;
    ASSERT_TRUE(ReadPrefsFile(location, String("module_renderable.prop"), read));
    ExpectKeysAndTypes(read);
    ExpectNotableDefaults(read);
    EXPECT_EQ(ParentName(read), Symbol("module_chorecorder.prop"));
}

// The file is dated far back after each write: a write that saves it dates it now.
TEST(MeshModuleFileTest, WritingTwiceLeavesTheFileButAMissingKeyIsMergedBackAndSaved)
{
    TempFolder temp("mesh_module_rewrite");
    Ptr<TestFolderLocation> folder(new TestFolderLocation(temp.mPath, "<mesh module>/"));
    const Ptr<ResourceConcreteLocation> location(folder.Get());
    const std::filesystem::path path = temp.mPath / "module_renderable.prop";
    const auto longAgo = std::filesystem::file_time_type::clock::now() - std::chrono::hours(24 * 400);

    ASSERT_TRUE(RegisterMeshModuleProperties(location));
    const int creates = folder->mCreates;
    std::filesystem::last_write_time(path, longAgo);
    ASSERT_TRUE(RegisterMeshModuleProperties(location));
    EXPECT_EQ(std::filesystem::last_write_time(path), longAgo) << "saved with nothing changed";
    EXPECT_EQ(folder->mCreates, creates);

    // A stored file that lacks a key gets it back, and is saved.
    PropertySet stored;
    ASSERT_TRUE(ReadPrefsFile(location, String("module_renderable.prop"), stored));
    ASSERT_TRUE(stored.RemoveKey(Symbol("Render LightEnv Node")));
    ASSERT_TRUE(WritePrefsFile(location, String("module_renderable.prop"), stored));
    std::filesystem::last_write_time(path, longAgo);
    ASSERT_TRUE(RegisterMeshModuleProperties(location));
    EXPECT_NE(std::filesystem::last_write_time(path), longAgo) << "a changed file was not saved";
    PropertySet read;
    ASSERT_TRUE(ReadPrefsFile(location, String("module_renderable.prop"), read));
    ExpectKeysAndTypes(read);
    EXPECT_EQ(ValueOf<Symbol>(read, "Render LightEnv Node"), Symbol("Head"));
}
} // namespace
