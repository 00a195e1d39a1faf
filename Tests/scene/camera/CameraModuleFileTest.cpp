// What generic code sees of cameras: the camera module's default property file written into a
// location (and merged into one already there), and the members of the camera's description.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "properties/ModulePropertyFiles.h"
#include "properties/PropertyFileIO.h"
#include "properties/PropertySet.h"
#include "scene/SceneEnumWrappers.h"
#include "scene/camera/Camera.h"
#include "support/TestFolderLocation.h"

namespace
{
const char* CameraModuleFileName()
{
    return GetModulePropertyFileRow(ModuleId::Camera).mpFileName;
}

Ptr<ResourceConcreteLocation> CameraModuleFolder(const TempFolder& folder)
{
    return Ptr<ResourceConcreteLocation>(new TestFolderLocation(folder.mPath));
}

TEST(CameraModuleFile, RegisteringWritesEveryCameraKeyWithItsDefault)
{
    TempFolder temp("camera_module");
    Ptr<ResourceConcreteLocation> folder = CameraModuleFolder(temp);
    ASSERT_TRUE(folder);
    EXPECT_STREQ(CameraModuleFileName(), "module_camera.prop");
    ASSERT_TRUE(RegisterCameraModule(folder));

    PropertySet expected;
    WriteCameraModuleDefaults(expected);
    PropertySet written;
    ASSERT_TRUE(ReadPrefsFile(folder, String(CameraModuleFileName()), written));
    EXPECT_GT(written.GetNumKeys(false), 0);
    EXPECT_EQ(written.GetNumKeys(false), expected.GetNumKeys(false));
    EXPECT_TRUE(written.Equals(expected));
}

TEST(CameraModuleFile, AFileAlreadyThereKeepsItsKeysAndGainsTheMissingDefaults)
{
    TempFolder temp("camera_module_merge");
    Ptr<ResourceConcreteLocation> folder = CameraModuleFolder(temp);
    ASSERT_TRUE(folder);
    PropertySet stored;
    stored.SetKeyValue(Symbol("Camera Test Own Key"), 7.0f);
    stored.SetKeyValue(Symbol("Clip Plane - Far"), 12.0f);
    ASSERT_TRUE(WritePrefsFile(folder, String(CameraModuleFileName()), stored));

    ASSERT_TRUE(RegisterCameraModule(folder));
    PropertySet merged;
    ASSERT_TRUE(ReadPrefsFile(folder, String(CameraModuleFileName()), merged));
    ASSERT_NE(merged.GetKeyValue<float>(Symbol("Camera Test Own Key")), nullptr);
    EXPECT_EQ(*merged.GetKeyValue<float>(Symbol("Camera Test Own Key")), 7.0f);
    PropertySet defaults;
    WriteCameraModuleDefaults(defaults);
    // A key the file has already keeps the file's value.
    ASSERT_NE(merged.GetKeyValue<float>(Symbol("Clip Plane - Far")), nullptr);
    EXPECT_EQ(*merged.GetKeyValue<float>(Symbol("Clip Plane - Far")), 12.0f);
    EXPECT_NE(*defaults.GetKeyValue<float>(Symbol("Clip Plane - Far")), 12.0f);
    EXPECT_TRUE(merged.HasAllKeysOf(defaults));

    EXPECT_FALSE(RegisterCameraModule(Ptr<ResourceConcreteLocation>()));
}

// Every described member reads the camera's own value through its offset, in the described type.
TEST(CameraDescription, MembersReadTheCamerasSettings)
{
    MetaClassDescription* d = GetMetaClassDescription<Camera>();
    ASSERT_NE(d, nullptr);
    std::vector<std::string> names;
    for (MetaMemberDescription* m = d->mpFirstMember; m; m = m->mpNextMember)
    {
        names.push_back(m->mpName);
        EXPECT_EQ(m->mFlags, 0u) << m->mpName;
    }
    ASSERT_GE(names.size(), 2u);
    EXPECT_EQ(names.front(), "mpAgent");
    EXPECT_EQ(names.back(), "mAmbientHBAOColor");

    Camera camera;
    camera.SetFOVScale(1.25f);
    camera.mFXRadialBlurTint = Color(0.1f, 0.2f, 0.3f, 0.4f);
    camera.mHBAOBlurQuality = 3;
    camera.mbHBAODebug = true;
    camera.mBokehAberrationOffsetsY = Vector3(1.0f, -2.0f, 3.0f);
    struct Case
    {
        const char* member;
        MetaClassDescription* type;
        const void* value;
        size_t size;
    };
    const Case cases[] = {
        {"mHFOVScale", GetMetaClassDescription<float>(), &camera.mHFOVScale, sizeof(float)},
        {"mFXRadialBlurTint", GetMetaClassDescription<Color>(), &camera.mFXRadialBlurTint, sizeof(Color)},
        {"mHBAOBlurQuality", GetMetaClassDescription<EnumHBAOBlurQuality>(), &camera.mHBAOBlurQuality, sizeof(int32_t)},
        {"mbHBAODebug", GetMetaClassDescription<bool>(), &camera.mbHBAODebug, sizeof(bool)},
        {"mBokehAberrationOffsetsY", GetMetaClassDescription<Vector3>(), &camera.mBokehAberrationOffsetsY,
         sizeof(Vector3)},
    };
    for (const Case& c : cases)
    {
        MetaMemberDescription* member = d->mpFirstMember;
        while (member && std::strcmp(member->mpName, c.member) != 0)
            member = member->mpNextMember;
        ASSERT_NE(member, nullptr) << c.member;
        EXPECT_EQ(member->mpMemberDesc, c.type) << c.member;
        const char* base = reinterpret_cast<const char*>(&camera);
        EXPECT_EQ(std::memcmp(base + member->mOffset, c.value, c.size), 0) << c.member;
    }
}
} // namespace
