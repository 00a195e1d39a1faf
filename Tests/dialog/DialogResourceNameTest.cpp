// A legacy dialog read through the resource system carries the name of its file: the name its
// missing-chore report and rule names start with, and the one it finds its own record by.

#include <gtest/gtest.h>

#include <memory>

#include "DialogTestSupport.h"
#include "dialog/DialogItem.h"

#include "resources/HandleObjectInfo.h"
#include "resources/HandleObjectInfoTable.h"
#include "scene/logic/Rules.h"
#include "support/TestFolderLocation.h"

using namespace DialogTest;

namespace
{
// Drops a record read from a test folder from the handle table, so that a later run reads it again.
void ForgetLoadedDialogRecord(Handle<DialogResource>* loaded)
{
    if (HandleObjectInfo* record = loaded->GetHandleObjectInfo())
    {
        record->Unload();
        HandleObjectInfoTable::Get()->Unlink(record);
    }
}
} // namespace

TEST(DialogResourceNameTest, ADialogReadFromItsFileCarriesTheFilesName)
{
    DialogResource written;
    SmallDialog d(written);
    d.mpItem->GetRule()->mConditions.FindItem(String("cond"), true);
    TempFolder temp("legacy_named_dialog");
    WriteBytesFile(temp.mPath / "Named_Legacy.dlg", WriteObject(written));
    Ptr<ResourceConcreteLocation> folder(new TestFolderLocation(temp.mPath));

    Handle<DialogResource> handle = Handle<DialogResource>::HandleFromName(Symbol("named_legacy.dlg"));
    const std::unique_ptr<Handle<DialogResource>, void (*)(Handle<DialogResource>*)> forget(&handle,
                                                                                            &ForgetLoadedDialogRecord);
    DialogResource* loaded = handle.GetObject();
    ASSERT_NE(loaded, nullptr);
    // The name as the folder keeps it, not a path.
    EXPECT_STREQ(loaded->mResourceName.c_str(), "Named_Legacy.dlg");
    const DialogItem* item = loaded->GetRes<DialogItem>(d.mpItem->GetID());
    ASSERT_NE(item, nullptr);
    ASSERT_NE(item->mpRule, nullptr);
    EXPECT_EQ(std::string(item->mpRule->mName.c_str()).rfind("Named_Legacy.dlg:", 0), 0u)
        << item->mpRule->mName.c_str();
    // The element finds its resource's record in the cache by that name.
    EXPECT_EQ(item->GetResourceHandle().GetHandleObjectInfo(), handle.GetHandleObjectInfo());
}
