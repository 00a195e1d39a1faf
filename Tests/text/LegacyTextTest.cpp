// The legacy text object and its "Text" module: the module file's 36 keys, one object per agent
// inheriting it, each key's effect on the object, the operations scripts and subtitles call, and the
// lines it takes from a legacy dialog resource or from a newer dialog's text node.

#include "../scene/SceneTestSupport.h"
#include "TextTestSupport.h"
#include "dialog/DialogResource.h"
#include "dialog/DialogText.h"
#include "dlg/Dlg.h"
#include "dlg/DlgContentNodes.h"
#include "dlg/DlgFlowNodes.h"
#include "dlg/DlgManager.h"
#include "dlg/DlgSystemSettings.h"
#include "language/LanguageDB.h"
#include "language/LanguageDatabase.h"
#include "language/LanguageResID.h"
#include "language/Subtitle.h"
#include "playback/PlaybackController.h"
#include "properties/ModulePropertyFiles.h"
#include "properties/PropertyFileIO.h"
#include "resources/ObjCacheMgr.h"
#include "scene/agent/AgentModules.h"
#include "support/E2EDialog.h"
#include "support/ModulePropertySetsSupport.h"
#include "support/TestFolderLocation.h"
#include "text/LegacyText.h"
#include "text/LegacyTextModule.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace
{
using namespace LegacyTextFlags;

uint32_t Bits(float value)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

class LegacyTextTest : public ModulePropertySetsTest
{
protected:
    void SetUp() override
    {
        ModulePropertySetsTest::SetUp();
        PropertySet* module = ModuleSet(ModuleId::Text);
        ASSERT_NE(module, nullptr);
        // The module's defaults, through its own writer.
        TempFolder temp("legacy_text_module");
        Ptr<TestFolderLocation> folder(new TestFolderLocation(temp.mPath, "<legacy text module>/"));
        const Ptr<ResourceConcreteLocation> location(folder.Get());
        ASSERT_TRUE(RenderObject_Text::CreateModuleProps(location));
        ASSERT_TRUE(ReadPrefsFile(location, String("module_text.prop"), *module));
        mScene = mScenes.Make(scenetest::PerTestSceneName("legacytext").c_str());
    }
    void TearDown() override
    {
        mScenes = scenetest::SceneHolder();
        ModulePropertySetsTest::TearDown();
    }
    Agent* AddAgent(const char* name, bool withModule = true)
    {
        const std::string className = std::string("legacytext_") + name + ".prop";
        Handle<PropertySet> classSet = scenetest::MakeClassSet(className.c_str());
        classSet.GetObject()->ClearParents(0);
        if (withModule && !AddModule(*classSet.GetObject(), ModuleId::Text))
            return nullptr;
        Agent* agent = scenetest::SceneHolder::AddAgent(mScene, name, classSet);
        if (agent != nullptr)
            SetupAllAgentModules(agent);
        return agent;
    }
    template <class T>
    static void SetKey(Agent* agent, const char* key, const T& value)
    {
        PropertySet* props = agent->GetAgentProps();
        props->SetKeyValue(Symbol(key), value);
        props->CallPendingKeyCallbacks(true);
    }
    RenderObject_Text* TextAgent(const char* name)
    {
        Agent* agent = AddAgent(name);
        return agent != nullptr ? RenderObject_Text::Find(agent) : nullptr;
    }

    scenetest::SceneHolder mScenes;
    Scene* mScene = nullptr;
};

TEST_F(LegacyTextTest, TheModuleFileHoldsThirtySixKeysWithTheirDefaults)
{
    PropertySet* module = ModuleSet(ModuleId::Text);
    EXPECT_EQ(module->GetNumKeys(false), 36);
    const Color* background = module->GetKeyValue<Color>(Symbol("Text Background Color"));
    ASSERT_NE(background, nullptr);
    EXPECT_EQ(Bits(background->r), 0x3E8C8C93u);
    EXPECT_EQ(Bits(background->g), 0x3EE4E4EBu);
    EXPECT_EQ(Bits(background->b), 0x3F57D7D4u);
    EXPECT_EQ(Bits(background->a), 0x3F800000u);
    const auto* horizontal = module->GetKeyValue<EnumHTextAlignmentType>(Symbol("Text Alignment Horizontal"));
    ASSERT_NE(horizontal, nullptr);
    EXPECT_EQ(horizontal->mVal, 2);
    const Vector2* reference = module->GetKeyValue<Vector2>(Symbol("Text Reference Screen Size"));
    ASSERT_NE(reference, nullptr);
    EXPECT_EQ(reference->x, 800.0f);
    EXPECT_EQ(reference->y, 600.0f);
    for (const char* key :
         {"Text Key Agent Name", "Text Key Name", "Text Key Format String", "Text Dialog 2.0 Node Name"})
        EXPECT_NE(module->GetKeyValue<String>(Symbol(key)), nullptr) << key;
    EXPECT_NE(module->GetKeyValue<Handle<Font>>(Symbol("Text Font")), nullptr);
    ASSERT_NE(module->GetKeyValue<float>(Symbol("Text Playback Speed")), nullptr);
    EXPECT_EQ(*module->GetKeyValue<float>(Symbol("Text Playback Speed")), 5.0f);
}

TEST_F(LegacyTextTest, OnlyAnAgentInheritingTheModuleGetsOneObject)
{
    Agent* plain = AddAgent("plain", false);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(RenderObject_Text::Find(plain), nullptr);
    Agent* agent = AddAgent("caption");
    ASSERT_NE(agent, nullptr);
    RenderObject_Text* text = RenderObject_Text::Find(agent);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->mpAgent.Get(), agent);
    EXPECT_EQ(text->mName, agent->GetNameSymbol());
    EXPECT_EQ(RenderObject_Text::OnSetupAgent(agent, GetModulePropertyHandle(ModuleId::Text)), nullptr);
    EXPECT_EQ(RenderObject_Text::Find(agent), text);
    // The module's values, applied once at set-up.
    EXPECT_EQ(text->mLayout.mFlags, kCentred | kShadow);
    EXPECT_EQ(text->mReferenceScreenSize.x, 800.0f);
    EXPECT_EQ(text->mReferenceScreenSize.y, 600.0f);
    EXPECT_EQ(text->mExtrudeX, 2.0f);
    EXPECT_EQ(text->mLayout.mMaxLines, 0);
    EXPECT_EQ(text->mLayout.mPlaybackSpeed, 5.0f);
    EXPECT_EQ(text->mShadowHeight, 1.0f);
    EXPECT_EQ(text->mBackgroundColor.b, 0.843137f);
    // The type is the object's key on the node; only the set-up makes one.
    MetaClassDescription* type = GetMetaClassDescription<RenderObject_Text>();
    EXPECT_EQ(text->GetMetaClassDescription(), type);
    EXPECT_STREQ(type->mpTypeInfoName, "RenderObject_Text");
    EXPECT_EQ(type->New(), nullptr);
    void* concrete = static_cast<RenderObjectInterface*>(text);
    MetaClassDescription* found = nullptr;
    type->CastToConcreteObject(&concrete, &found);
    EXPECT_EQ(concrete, static_cast<void*>(text));
    EXPECT_EQ(found, type);
    std::vector<std::string> members;
    for (MetaMemberDescription* member = type->mpFirstMember; member != nullptr; member = member->mpNextMember)
        members.emplace_back(member->mpName);
    EXPECT_EQ(members, (std::vector<std::string>{"mFlags", "mpAgent", "mhFont", "mbDraw", "mTextValue", "mScale",
                                                 "mScaleNonProportional", "mColor", "mShadowColor", "mbWorldSpaceZ",
                                                 "mTextAlphaScale", "mBackgroundAlphaScale"}));
}

TEST_F(LegacyTextTest, KeysAreScaledClampedAndFlaggedAsTheModuleSays)
{
    Agent* agent = AddAgent("keys");
    RenderObject_Text* text = RenderObject_Text::Find(agent);
    ASSERT_NE(text, nullptr);
    SetKey(agent, "Text Width", 0.1f);
    EXPECT_EQ(text->mLayout.mFlags & kWrap, 0u);
    SetKey(agent, "Text Width", 0.11f);
    EXPECT_NE(text->mLayout.mFlags & kWrap, 0u);
    EXPECT_FLOAT_EQ(text->mLayout.mWrapWidth, 11.0f);
    SetKey(agent, "Text Shadow Height", 0.09f);
    EXPECT_EQ(text->mLayout.mFlags & kShadow, 0u);
    SetKey(agent, "Text Shadow Height", 0.1f);
    EXPECT_NE(text->mLayout.mFlags & kShadow, 0u);
    SetKey(agent, "Text Extrude X", -3.0f);
    EXPECT_EQ(text->mExtrudeX, 0.0f);
    SetKey(agent, "Text Min Width", 0.5f);
    EXPECT_FLOAT_EQ(text->mMinWidth, 50.0f);
    SetKey(agent, "Text Background", true);
    EXPECT_NE(text->mLayout.mFlags & kBackground, 0u);
    SetKey(agent, "Text Confine", true);
    EXPECT_NE(text->mLayout.mFlags & kConfine, 0u);
    SetKey(agent, "Text Render Layer", int32_t{7});
    EXPECT_EQ(text->mRenderLayer, 7);
    SetKey(agent, "Runtime: Visible", false);
    EXPECT_FALSE(text->HasCategory(RenderObjectInterface::kCategoryVisible));
    SetKey(agent, "Runtime: Visible", true);
    EXPECT_TRUE(text->HasCategory(RenderObjectInterface::kCategoryVisible));
    // A NaN is never stored by a key that stores on difference.
    SetKey(agent, "Text Kerning", std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(text->mLayout.mKerning, 1.0f);
}

TEST_F(LegacyTextTest, AlignmentsOutsideOneToThreeClearTheirAxis)
{
    Agent* agent = AddAgent("align");
    RenderObject_Text* text = RenderObject_Text::Find(agent);
    ASSERT_NE(text, nullptr);
    struct Case
    {
        int32_t horizontal, vertical;
        uint32_t flags;
    };
    const Case cases[] = {
        {1, 1, kLeft | kTop}, {2, 2, kCentred | kMiddle}, {3, 3, kRight | kBottom}, {0, 0, 0}, {4, -1, 0},
        {3, 7, kRight},
    };
    for (const Case& c : cases)
    {
        SetKey(agent, "Text Alignment Horizontal", EnumHTextAlignmentType{{}, c.horizontal});
        SetKey(agent, "Text Alignment Vertical", EnumVTextAlignmentType{{}, c.vertical});
        EXPECT_EQ(text->mLayout.mFlags & (kHorizontal | kVertical), c.flags) << c.horizontal << " " << c.vertical;
    }
}

TEST_F(LegacyTextTest, ANewStringResetsThePageAndTheSameStringKeepsIt)
{
    Agent* agent = AddAgent("pages");
    RenderObject_Text* text = RenderObject_Text::Find(agent);
    ASSERT_NE(text, nullptr);
    SetKey(agent, "Text Font", F10());
    SetKey(agent, "Text Alignment Horizontal", EnumHTextAlignmentType{{}, 1});
    SetKey(agent, "Text Width", 0.25f);
    SetKey(agent, "Text Max Lines To Display", int32_t{2});
    SetKey(agent, "Text String", String("aa bb cc dd ee"));
    EXPECT_EQ(text->GetNumPages(), 3);
    text->SetCurPage(-1);
    text->SetCurPage(3);
    EXPECT_EQ(text->GetCurPage(), 0);
    text->SetCurPage(2);
    EXPECT_EQ(text->GetCurPage(), 2);
    text->mLayout.mbLayoutDirty = false;
    SetKey(agent, "Text String", String("aa bb cc dd ee"));
    EXPECT_EQ(text->GetCurPage(), 2);
    EXPECT_FALSE(text->mLayout.mbLayoutDirty);
    SetKey(agent, "Text String", String("aa bb"));
    EXPECT_EQ(text->GetCurPage(), 0);
    EXPECT_TRUE(text->mLayout.mbLayoutDirty);
    // "Text Key" keys are not followed.
    text->mLayout.mbLayoutDirty = false;
    SetKey(agent, "Text Key Name", String("elsewhere"));
    SetKey(agent, "Text Key Format String", String("%s"));
    SetKey(agent, "Text Key Agent Name", String("other"));
    EXPECT_FALSE(text->mLayout.mbLayoutDirty);
    EXPECT_EQ(std::string(text->ResolveText().c_str()), "aa bb");
}

TEST_F(LegacyTextTest, MeasuresUseTheFontAndTheHeightIsTheBlockOffset)
{
    Agent* agent = AddAgent("measures");
    RenderObject_Text* text = RenderObject_Text::Find(agent);
    ASSERT_NE(text, nullptr);
    SetKey(agent, "Text String", String("abc def"));
    // No font: nothing to measure.
    EXPECT_EQ(text->GetLineHeight(), 0.0f);
    EXPECT_EQ(text->GetWidth(), 0.0f);
    EXPECT_EQ(text->GetNumLines(), 0);
    SetKey(agent, "Text Font", F10());
    SetKey(agent, "Text Leading", 1.5f);
    EXPECT_FLOAT_EQ(text->GetLineHeight(), 30.0f);
    // Centred: the line starts at minus half its width, the width query answers the full width.
    EXPECT_FLOAT_EQ(text->GetWidth(), 70.0f);
    SetKey(agent, "Text Alignment Horizontal", EnumHTextAlignmentType{{}, 1});
    SetKey(agent, "Text Width", 0.5f);
    EXPECT_EQ(text->GetNumLines(), 2);
    std::vector<String> lines;
    EXPECT_EQ(text->GetLines(lines), 2);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(std::string(lines[1].c_str()), "def");
    EXPECT_FLOAT_EQ(text->GetHeight(), 0.0f);
    EXPECT_FLOAT_EQ(text->GetHeight(String("abc")), -20.0f);
    EXPECT_FLOAT_EQ(text->GetHeight(String("abc def ghi")), 20.0f);
    // The line measure stops at the character whose following word passes the width, before that
    // character's own advance.
    EXPECT_FLOAT_EQ(text->GetWidth(String("abc def")), 20.0f);
}

TEST_F(LegacyTextTest, ASubtitleHandsItsControllerToTheAgentsLegacyText)
{
    Agent* agent = AddAgent("subtitled");
    RenderObject_Text* text = RenderObject_Text::Find(agent);
    ASSERT_NE(text, nullptr);
    Ptr<PlaybackController> line(new PlaybackController(Symbol("line")));
    SetSubtitleTextController(agent, line.Get());
    EXPECT_EQ(text->GetPlaybackController(), line.Get());
    EXPECT_EQ(text->mLayout.mpController, line.Get());
    SetSubtitleTextController(agent, nullptr);
    EXPECT_EQ(text->GetPlaybackController(), nullptr);
    EXPECT_EQ(text->mLayout.mpController, nullptr);
}
} // namespace

namespace
{
// A legacy dialog resource of the object cache with the texts "Note" and "Other".
Handle<DialogResource> CacheDialog(const char* name)
{
    auto* resource = static_cast<DialogResource*>(GetMetaClassDescription<DialogResource>()->New());
    resource->CreateText()->mName = String("Note");
    resource->CreateText()->mName = String("Other");
    resource->FindText(String("Note"))->GetLangResProxy().mCache.mText = String("[smiles] Hello  {wave} there. ");
    resource->FindText(String("Other"))->GetLangResProxy().mCache.mText = String("Second {sighs} line");
    resource->mResourceName = String(name);
    const ResourceAddress address(Symbol(name), ResourceAddress::eScheme_Locator);
    ObjCacheMgr::Get()->AddObject(address, resource, GetMetaClassDescription<DialogResource>());
    return Handle<DialogResource>(address);
}

TEST_F(LegacyTextTest, ALegacyDialogLineIsShownWithoutItsAnnotationsAndResolvedOnKeyChangesOnly)
{
    ClearLanguageDatabase();
    Agent* agent = AddAgent("dialogline");
    RenderObject_Text* text = RenderObject_Text::Find(agent);
    ASSERT_NE(text, nullptr);
    SetKey(agent, "Text String", String("fallback"));
    // Empty dialog keys never resolve.
    EXPECT_FALSE(text->mbDialogTextDirty);
    EXPECT_STREQ(text->ResolveText().c_str(), "fallback");

    const Handle<DialogResource> dialog = CacheDialog("legacy_text_line.dlg");
    SetKey(agent, "Text Dialog File", dialog);
    SetKey(agent, "Text Dialog Text Resource", String("note"));
    EXPECT_TRUE(text->mbDialogTextDirty);
    EXPECT_TRUE(text->mLayout.mbLayoutDirty);
    EXPECT_STREQ(text->ResolveText().c_str(), "Hello there.");
    EXPECT_FALSE(text->mbDialogTextDirty);
    // Only the dialog keys resolve again: a changed line or string shows nothing new.
    dialog.GetObject()->FindText(String("Note"))->GetLangResProxy().mCache.mText = String("Changed");
    SetKey(agent, "Text String", String("another fallback"));
    EXPECT_STREQ(text->ResolveText().c_str(), "Hello there.");
    SetKey(agent, "Text Dialog Text Resource", String("Other"));
    EXPECT_STREQ(text->ResolveText().c_str(), "Second line");
    // A name the loaded resource lacks shows the string; the newer dialog keys are not asked.
    SetKey(agent, "Text Dialog 2.0 Node Name", String("T"));
    SetKey(agent, "Text Dialog Text Resource", String("Nobody"));
    EXPECT_STREQ(text->ResolveText().c_str(), "another fallback");
    EXPECT_TRUE(text->mDialogText.empty());
    // A resource that cannot be had: the same.
    SetKey(agent, "Text Dialog File", Handle<DialogResource>::HandleFromName(Symbol("legacy_text_none.dlg")));
    SetKey(agent, "Text Dialog Text Resource", String("Note"));
    EXPECT_STREQ(text->ResolveText().c_str(), "another fallback");
}
} // namespace

namespace
{
// The newer dialog path: a dialog of the object cache whose text nodes name lines of a loaded
// language database, looked up through the engine's dialog manager.
class LegacyTextDlgNodeTest : public LegacyTextTest
{
protected:
    void SetUp() override
    {
        LegacyTextTest::SetUp();
        ClearLanguageDatabase();
        EnableDlgSystem(true);
        DlgManager::Create();
        ASSERT_NE(DlgManager::Get(), nullptr);
        // A project of its own each run: loaded databases are found by project.
        static uint32_t sProject = 1940;
        mDB = std::make_unique<LanguageDB>();
        mDB->mProjectID = ++sProject;
        mDB->miUniqueID = 1;
        mDB->AddToLoadedList();
        mLineID = AddLine("[nods] Hello {sighs} there.");
        mEmptyLineID = AddLine("");
    }
    void TearDown() override
    {
        DlgManager::Get()->ClearRuntimeState();
        DlgManager::Destroy();
        for (const ResourceAddress& address : mAddresses)
            ObjCacheMgr::Get()->DropObjectByAddress(address);
        mDB.reset();
        LegacyTextTest::TearDown();
    }

    uint32_t AddLine(const char* text)
    {
        const uint32_t id = MakeLanguageResID(mDB->mProjectID, mDB->miUniqueID, ++mLines);
        LanguageRes& line = mDB->mLanguageResources[static_cast<ulong32>(id)];
        line.mID = id;
        line.GetOrCreateLocalData(mDB->GetLanguageSelector(), true)->mText = text;
        return id;
    }

    // Start -> Text "Line" (the annotated line) -> Text "Silent" (the empty line) -> Marker "Mark"
    // -> Exit "End".
    Handle<Dlg> CacheDlg(const char* name)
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
        const ResourceAddress address{Symbol(name)};
        mAddresses.push_back(address);
        HandleBase added = ObjCacheMgr::Get()->AddObject(address, dialog, GetMetaClassDescription<Dlg>());
        return Handle<Dlg>(added.GetHandleObjectInfo());
    }

    std::unique_ptr<LanguageDB> mDB;
    uint32_t mLines = 0;
    uint32_t mLineID = 0;
    uint32_t mEmptyLineID = 0;
    std::vector<ResourceAddress> mAddresses;
};

TEST_F(LegacyTextDlgNodeTest, TheNodeTheDialogWouldReachGivesTheLineWithoutItsAnnotations)
{
    const Handle<Dlg> dialog = CacheDlg("legacy_text_nodes.dlog");
    Agent* agent = AddAgent("dlgline");
    RenderObject_Text* text = RenderObject_Text::Find(agent);
    ASSERT_NE(text, nullptr);
    SetKey(agent, "Text String", String("fallback"));
    SetKey(agent, "Text Dialog 2.0 File", dialog);
    const int32_t locks = dialog.GetHandleObjectInfo()->GetLockCount();
    struct Case
    {
        const char* mpNode;
        const char* mpShown;
    };
    // The start evaluates on to its first text node; a marker to the first text node after it,
    // whose empty line leaves the string, as do a missing node and no name at all.
    for (const Case& c : {Case{"Line", "Hello there."}, Case{"Start", "Hello there."}, Case{"Silent", "fallback"},
                          Case{"Mark", "fallback"}, Case{"Nowhere", "fallback"}, Case{"", "fallback"}})
    {
        SCOPED_TRACE(c.mpNode);
        SetKey(agent, "Text Dialog 2.0 Node Name", String(c.mpNode));
        EXPECT_STREQ(text->ResolveText().c_str(), c.mpShown);
        EXPECT_FALSE(text->mbDialogTextDirty);
        EXPECT_EQ(dialog.GetHandleObjectInfo()->GetLockCount(), locks) << "the lock is held only while resolving";
    }
}

TEST_F(LegacyTextDlgNodeTest, TheLineIsResolvedAgainOnlyWhenADialogKeyChanges)
{
    const Handle<Dlg> dialog = CacheDlg("legacy_text_again.dlog");
    Agent* agent = AddAgent("dlgagain");
    RenderObject_Text* text = RenderObject_Text::Find(agent);
    ASSERT_NE(text, nullptr);
    SetKey(agent, "Text String", String("fallback"));
    SetKey(agent, "Text Dialog 2.0 File", dialog);
    SetKey(agent, "Text Dialog 2.0 Node Name", String("Line"));
    EXPECT_TRUE(text->mLayout.mbLayoutDirty);
    EXPECT_STREQ(text->ResolveText().c_str(), "Hello there.");
    // A changed line, or a new string, shows nothing new until a dialog key changes.
    mDB->mLanguageResources[static_cast<ulong32>(mLineID)]
        .GetOrCreateLocalData(mDB->GetLanguageSelector(), true)
        ->mText = "Changed";
    SetKey(agent, "Text String", String("another"));
    EXPECT_STREQ(text->ResolveText().c_str(), "Hello there.");
    SetKey(agent, "Text Dialog 2.0 Node Name", String("Start"));
    EXPECT_STREQ(text->ResolveText().c_str(), "Changed");
    // Without a dialog, a node name resolves nothing.
    SetKey(agent, "Text Dialog 2.0 File", Handle<Dlg>());
    EXPECT_STREQ(text->ResolveText().c_str(), "another");
    // A dialog that cannot be had: the same.
    SetKey(agent, "Text Dialog 2.0 File", Handle<Dlg>::HandleFromName(Symbol("legacy_text_none.dlog")));
    EXPECT_STREQ(text->ResolveText().c_str(), "another");
}

TEST_F(LegacyTextDlgNodeTest, ALoadedLegacyDialogWinsEvenWithoutTheNamedText)
{
    const Handle<Dlg> dialog = CacheDlg("legacy_text_both.dlog");
    const Handle<DialogResource> legacy = CacheDialog("legacy_text_both.dlg");
    Agent* agent = AddAgent("dlgboth");
    RenderObject_Text* text = RenderObject_Text::Find(agent);
    ASSERT_NE(text, nullptr);
    SetKey(agent, "Text String", String("fallback"));
    SetKey(agent, "Text Dialog 2.0 File", dialog);
    SetKey(agent, "Text Dialog 2.0 Node Name", String("Line"));
    SetKey(agent, "Text Dialog File", legacy);
    SetKey(agent, "Text Dialog Text Resource", String("Other"));
    EXPECT_STREQ(text->ResolveText().c_str(), "Second line");
    SetKey(agent, "Text Dialog Text Resource", String("Nobody"));
    EXPECT_STREQ(text->ResolveText().c_str(), "fallback");
    // Once the legacy resource cannot be had, the node's line shows.
    SetKey(agent, "Text Dialog File", Handle<DialogResource>::HandleFromName(Symbol("legacy_text_gone.dlg")));
    EXPECT_STREQ(text->ResolveText().c_str(), "Hello there.");
    ObjCacheMgr::Get()->DropObjectByAddress(
        ResourceAddress(Symbol("legacy_text_both.dlg"), ResourceAddress::eScheme_Locator));
}
} // namespace
