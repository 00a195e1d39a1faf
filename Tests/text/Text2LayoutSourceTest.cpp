// The text a markup layout shows: the line of its dialog's text node in the database's language
// when it resolves, else the plain text; the line resolved again only when the dialog or the node
// name changes, and a dialog that is not loaded yet looked for again until it is.

#include "TextTestSupport.h"
#include "dlg/Dlg.h"
#include "dlg/DlgContentNodes.h"
#include "dlg/DlgFlowNodes.h"
#include "dlg/DlgManager.h"
#include "dlg/DlgSystemSettings.h"
#include "language/LanguageDB.h"
#include "language/LanguageResID.h"
#include "resources/ObjCacheMgr.h"
#include "support/E2EDialog.h"
#include "text/Text2Layout.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{

class Text2LayoutSource : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnableDlgSystem(true);
        DlgManager::Create();
        ASSERT_NE(DlgManager::Get(), nullptr);
        static uint32_t sProject = 940;
        mDB = std::make_unique<LanguageDB>();
        mDB->mProjectID = ++sProject;
        mDB->miUniqueID = 1;
        mDB->AddToLoadedList();
        mLineID = AddLine("Hello there.");
        mEmptyLineID = AddLine("");
    }

    void TearDown() override
    {
        DlgManager::Get()->ClearRuntimeState();
        DlgManager::Destroy();
        for (const ResourceAddress& address : mAddresses)
            ObjCacheMgr::Get()->DropObjectByAddress(address);
        mDB.reset();
    }

    uint32_t AddLine(const char* text)
    {
        const uint32_t id = MakeLanguageResID(mDB->mProjectID, mDB->miUniqueID, ++mLines);
        LanguageRes& line = mDB->mLanguageResources[static_cast<ulong32>(id)];
        line.mID = id;
        line.GetOrCreateLocalData(mDB->GetLanguageSelector(), true)->mText = text;
        return id;
    }

    void SetLineText(uint32_t id, const char* text)
    {
        mDB->mLanguageResources[static_cast<ulong32>(id)]
            .GetOrCreateLocalData(mDB->GetLanguageSelector(), true)
            ->mText = text;
    }

    // A dialog "<name>": Start -> Text "Line" (the line) -> Text "Silent" (the empty line) ->
    // Marker "Mark" -> Exit.
    Dlg* MakeDialogObject(const char* name)
    {
        Dlg* dialog = new (std::nothrow) Dlg();
        dialog->mName = name;
        DlgNode* start = E2EDialog::AddNode<DlgNodeStart>(*dialog, "Start", nullptr, nullptr);
        auto* line = E2EDialog::AddNode<DlgNodeText>(*dialog, "Line", start, nullptr);
        line->mLangResProxy.mID = mLineID;
        auto* silent = E2EDialog::AddNode<DlgNodeText>(*dialog, "Silent", line, nullptr);
        silent->mLangResProxy.mID = mEmptyLineID;
        DlgNode* mark = E2EDialog::AddNode<DlgNodeMarker>(*dialog, "Mark", silent, nullptr);
        E2EDialog::AddNode<DlgNodeExit>(*dialog, "End", mark, nullptr);
        return dialog;
    }

    Handle<Dlg> CacheDialog(const char* name, Dlg* dialog)
    {
        const ResourceAddress address{Symbol(name)};
        mAddresses.push_back(address);
        HandleBase added = ObjCacheMgr::Get()->AddObject(address, dialog, GetMetaClassDescription<Dlg>());
        return Handle<Dlg>(added.GetHandleObjectInfo());
    }

    static Text2Layout Layout(const Handle<Dlg>& dialog, const char* node)
    {
        Text2Layout layout;
        layout.SetFont(F10());
        layout.SetText(String("plain"));
        layout.SetDialog(dialog);
        layout.SetDialogNodeName(String(node));
        return layout;
    }

    static std::string Shown(Text2Layout& layout)
    {
        DCArray<String> lines;
        layout.GetLines(lines);
        return lines.GetSize() == 1 ? std::string(lines[0].c_str()) : std::string("<lines>");
    }

    std::unique_ptr<LanguageDB> mDB;
    uint32_t mLines = 0;
    uint32_t mLineID = 0;
    uint32_t mEmptyLineID = 0;
    std::vector<ResourceAddress> mAddresses;
};

TEST_F(Text2LayoutSource, TheNodesLineReplacesThePlainTextWhenItResolves)
{
    const Handle<Dlg> dialog = CacheDialog("text2_source.dlog", MakeDialogObject("text2_source.dlog"));
    struct Case
    {
        const char* mpNode;
        const char* mpShown;
    };
    // A marker finds the first text node after it; an empty line, a missing node or no name
    // leave the plain text.
    for (const Case& c : {Case{"Line", "Hello there."}, Case{"Mark", "plain"}, Case{"Silent", "plain"},
                          Case{"Start", "Hello there."}, Case{"Nowhere", "plain"}, Case{"", "plain"}})
    {
        SCOPED_TRACE(c.mpNode);
        Text2Layout layout = Layout(dialog, c.mpNode);
        EXPECT_EQ(Shown(layout), c.mpShown);
        EXPECT_FALSE(layout.mbDialogTextStale);
        EXPECT_EQ(std::string(layout.GetSourceText().c_str()), c.mpShown);
    }

    // Without a dialog, the plain text.
    Text2Layout none = Layout(Handle<Dlg>(), "Line");
    EXPECT_EQ(Shown(none), "plain");
    EXPECT_FALSE(none.mbDialogTextStale);
}

TEST_F(Text2LayoutSource, TheLineIsResolvedAgainOnlyWhenTheSourceChanges)
{
    const Handle<Dlg> dialog = CacheDialog("text2_source_again.dlog", MakeDialogObject("text2_source_again.dlog"));
    Text2Layout layout = Layout(dialog, "Line");
    EXPECT_EQ(Shown(layout), "Hello there.");

    // A new text for the line (a language switch) is not seen while the source stays ...
    SetLineText(mLineID, "Bonjour.");
    layout.Invalidate();
    EXPECT_EQ(Shown(layout), "Hello there.");
    // ... but is once the node name changes.
    layout.SetDialogNodeName(String("Silent"));
    EXPECT_EQ(Shown(layout), "plain");
    layout.SetDialogNodeName(String("Line"));
    EXPECT_EQ(Shown(layout), "Bonjour.");

    // Dropping the dialog shows the plain text again.
    EXPECT_TRUE(layout.SetDialog(Handle<Dlg>()));
    EXPECT_EQ(Shown(layout), "plain");
}

TEST_F(Text2LayoutSource, ADialogNotYetLoadedIsLookedForAgainUntilItIs)
{
    const ResourceAddress address{Symbol("text2_source_later.dlog")};
    const Handle<Dlg> later(address);
    Text2Layout layout = Layout(later, "Line");
    EXPECT_EQ(Shown(layout), "plain");
    EXPECT_TRUE(layout.mbDialogTextStale);
    EXPECT_EQ(Shown(layout), "plain");

    // The dialog arrives: the next query finds its line with no setting changed.
    CacheDialog("text2_source_later.dlog", MakeDialogObject("text2_source_later.dlog"));
    ASSERT_NE(later.GetObject(), nullptr);
    EXPECT_EQ(Shown(layout), "Hello there.");
    EXPECT_FALSE(layout.mbDialogTextStale);
    EXPECT_TRUE(layout.mbValid);
}

} // namespace
