// An overlay text without literal text shows the line its dialog reaches from the named node, read
// at each activation; literal text wins, and a dialog or node that does not resolve shows nothing.

#include "TextTestSupport.h"
#include "core/math/Vector2.h"
#include "dlg/Dlg.h"
#include "dlg/DlgContentNodes.h"
#include "dlg/DlgFlowNodes.h"
#include "dlg/DlgManager.h"
#include "dlg/DlgSystemSettings.h"
#include "language/LanguageDB.h"
#include "language/LanguageResID.h"
#include "render/frame/DebugDraw.h"
#include "resources/ObjCacheMgr.h"
#include "support/E2EDialog.h"
#include "text/OverlayObjects.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
class StringSink final : public OverlayDrawSink
{
public:
    void GetBackBufferSize(int32_t& width, int32_t& height) override
    {
        width = 1280;
        height = 720;
    }
    void DrawScreenQuad(const DebugDrawParams&, bool, bool) override {}
    void DrawBillboard(const DebugDrawParams&, const Vector2&, const Vector2&, float) override {}
    void DrawString(const DebugDrawParams&, const Vector2&, const String& text) override
    {
        mStrings.emplace_back(text.c_str());
    }
    std::vector<std::string> mStrings;
};

class OverlayDialogText : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnableDlgSystem(true);
        DlgManager::Create();
        ASSERT_NE(DlgManager::Get(), nullptr);
        static uint32_t sProject = 1710;
        mDB = std::make_unique<LanguageDB>();
        mDB->mProjectID = ++sProject;
        mDB->miUniqueID = 1;
        mDB->AddToLoadedList();
        mLineID = AddLine("Saving the game.");
        mSecondLineID = AddLine("Nearly there. [sighs]");
        mDialog = CacheDialog(("overlay_text_" + std::to_string(sProject) + ".dlog").c_str());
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

    // Start -> Text "First" -> Marker "Mark" -> Text "Second" -> Marker "Last" -> Exit.
    Handle<Dlg> CacheDialog(const char* name)
    {
        Dlg* dialog = new (std::nothrow) Dlg();
        dialog->mName = name;
        DlgNode* start = E2EDialog::AddNode<DlgNodeStart>(*dialog, "Start", nullptr, nullptr);
        auto* first = E2EDialog::AddNode<DlgNodeText>(*dialog, "First", start, nullptr);
        first->mLangResProxy.mID = mLineID;
        DlgNode* mark = E2EDialog::AddNode<DlgNodeMarker>(*dialog, "Mark", first, nullptr);
        auto* second = E2EDialog::AddNode<DlgNodeText>(*dialog, "Second", mark, nullptr);
        second->mLangResProxy.mID = mSecondLineID;
        DlgNode* last = E2EDialog::AddNode<DlgNodeMarker>(*dialog, "Last", second, nullptr);
        E2EDialog::AddNode<DlgNodeExit>(*dialog, "End", last, nullptr);
        const ResourceAddress address{Symbol(name)};
        mAddresses.push_back(address);
        HandleBase added = ObjCacheMgr::Get()->AddObject(address, dialog, GetMetaClassDescription<Dlg>());
        return Handle<Dlg>(added.GetHandleObjectInfo());
    }

    static QXOverlayTextParams Params(const Handle<Dlg>& dialog, const char* node, const char* text)
    {
        QXOverlayTextParams params;
        params.mhFont = F10();
        params.mhDlg = dialog;
        if (node[0] != '\0')
            params.mDlgNodeName = Symbol(node);
        params.mText = text;
        return params;
    }

    // What the object draws once bound: the strings of one draw.
    static std::vector<std::string> Drawn(QXOverlayObject_Text& object)
    {
        StringSink sink;
        OverlayObjectDrawParams params;
        params.mTargetWidth = 1280;
        params.mTargetHeight = 720;
        object.Draw(sink, params);
        return sink.mStrings;
    }

    std::unique_ptr<LanguageDB> mDB;
    uint32_t mLines = 0;
    uint32_t mLineID = 0;
    uint32_t mSecondLineID = 0;
    Handle<Dlg> mDialog;
    std::vector<ResourceAddress> mAddresses;
};

TEST_F(OverlayDialogText, TheLineTheDialogReachesFromTheNodeIsShown)
{
    struct Case
    {
        const char* mpNode;
        const char* mpText;
        bool mbDialog;
        const char* mpShown; // empty: nothing drawn
    };
    // A marker leads on to the next text node; past the last one, or from a node the dialog lacks,
    // no line is reached. The line is shown as its database holds it, annotations included.
    for (const Case& c : {Case{"First", "", true, "Saving the game."}, Case{"Start", "", true, "Saving the game."},
                          Case{"Mark", "", true, "Nearly there. [sighs]"}, Case{"Last", "", true, ""},
                          Case{"Nowhere", "", true, ""}, Case{"First", "", false, ""}, Case{"", "", true, ""},
                          Case{"First", "Saving", true, "Saving"}, Case{"", "Saving", false, "Saving"}})
    {
        SCOPED_TRACE(std::string(c.mpNode) + "/" + c.mpText + (c.mbDialog ? "" : " without dialog"));
        QXOverlayObject_Text object(Symbol("Caption"),
                                    Params(c.mbDialog ? mDialog : Handle<Dlg>(), c.mpNode, c.mpText));
        object.Bind();
        EXPECT_EQ(std::string(object.mDisplayText.c_str()), c.mpShown);
        const std::vector<std::string> drawn = Drawn(object);
        if (c.mpShown[0] == '\0')
            EXPECT_TRUE(drawn.empty());
        else
            EXPECT_EQ(drawn, std::vector<std::string>{c.mpShown});
        object.Unbind();
    }
}

TEST_F(OverlayDialogText, EachActivationReadsTheLineAgain)
{
    QXOverlayObject_Text object(Symbol("Caption"), Params(mDialog, "First", ""));
    object.Bind();
    EXPECT_EQ(Drawn(object), std::vector<std::string>{"Saving the game."});
    object.Unbind();
    // Unbound, the object draws nothing, whatever it showed.
    EXPECT_TRUE(Drawn(object).empty());

    SetLineText(mLineID, "Saved.");
    object.Bind();
    EXPECT_EQ(Drawn(object), std::vector<std::string>{"Saved."});
    object.Unbind();
}

TEST_F(OverlayDialogText, ALineNoLongerReachedKeepsTheTextShownBefore)
{
    QXOverlayTextParams params = Params(mDialog, "First", "");
    QXOverlayObject_Text object(Symbol("Caption"), params);
    object.Bind();
    object.Unbind();
    // The node now leads nowhere: the next activation keeps the last line rather than blanking it.
    object.mParams.mDlgNodeName = Symbol("Nowhere");
    object.Bind();
    EXPECT_EQ(Drawn(object), std::vector<std::string>{"Saving the game."});
    object.Unbind();
}
} // namespace
