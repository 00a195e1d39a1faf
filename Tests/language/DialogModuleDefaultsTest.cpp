// The legacy dialog module's default property file.

#include <gtest/gtest.h>

#include "dlg/Dlg.h"
#include "language/DialogModuleDefaults.h"
#include "properties/ModulePropertyFiles.h"
#include "properties/PropertyFileIO.h"
#include "properties/PropertySet.h"
#include "support/TestFolderLocation.h"

namespace
{
TEST(DialogModuleDefaultsTest, TheModuleFileHoldsTheThreeKeysAtTheirDefaults)
{
    TempFolder temp("dialog_module");
    Ptr<ResourceConcreteLocation> folder(new TestFolderLocation(temp.mPath));
    const String fileName(GetModulePropertyFileRow(ModuleId::Dialog).mpFileName);
    EXPECT_STREQ(fileName.c_str(), "module_dialog.prop");
    ASSERT_TRUE(RegisterDialogModule(folder));

    PropertySet written;
    ASSERT_TRUE(ReadPrefsFile(folder, fileName, written));
    EXPECT_EQ(written.GetNumKeys(false), 3);
    const Handle<Dlg>* resource = written.GetKeyValue<Handle<Dlg>>(Symbol("Dialog Resource"));
    ASSERT_NE(resource, nullptr);
    EXPECT_TRUE(resource->IsEmpty());
    const String* name = written.GetKeyValue<String>(Symbol("Dialog Name"));
    ASSERT_NE(name, nullptr);
    EXPECT_STREQ(name->c_str(), "default");
    const String* branch = written.GetKeyValue<String>(Symbol("Dialog Branch"));
    ASSERT_NE(branch, nullptr);
    EXPECT_TRUE(branch->empty());
    EXPECT_TRUE(written.GetParentList().empty());
}

TEST(DialogModuleDefaultsTest, WithoutALocationNothingIsWritten)
{
    EXPECT_FALSE(RegisterDialogModule(Ptr<ResourceConcreteLocation>()));
}
} // namespace
