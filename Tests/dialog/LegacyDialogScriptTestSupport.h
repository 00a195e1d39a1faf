#pragma once

// A booted script state over the process's dialog manager and one dialog resource in the object
// cache, for the tests of the legacy dialog script functions. The resource holds the dialogs
// "Intro" and "Outro" (each offering one choice), the solo items "Hello" (a cutscene) and "Greeting" (not spoken), each
// solo item with one exchange, the name "Both" as a dialog and a solo item, and the text "Note". Scripts name it by the
// global "res".

#include <string>

#include "DialogUITestSupport.h"
#include "address/ResourceAddress.h"
#include "chore/Chore.h"
#include "dialog/DialogManager.h"
#include "dialog/DialogResource.h"
#include "language/LanguageDatabase.h"
#include "properties/GlobalPrefs.h"
#include "resources/ObjCacheMgr.h"

// A chore of the object cache under the name.
inline Handle<Chore> AddLegacyScriptChore(const char* name)
{
    const ResourceAddress address(Symbol(name), ResourceAddress::eScheme_Locator);
    if (!Handle<Chore>(address).IsLoaded())
        ObjCacheMgr::Get()->AddObject(address, GetMetaClassDescription<Chore>()->New(),
                                      GetMetaClassDescription<Chore>());
    return Handle<Chore>(address);
}

class LegacyDialogScriptFixture : public DialogUIScriptFixture
{
protected:
    void SetUp() override
    {
        DialogUIScriptFixture::SetUp();
        ClearLanguageDatabase();
        mpResource = static_cast<DialogResource*>(GetMetaClassDescription<DialogResource>()->New());
        ASSERT_NE(mpResource, nullptr);
        // Each dialog offers one choice in its start branch, so it runs until a choice is made.
        for (const char* name : {"Intro", "Outro"})
        {
            DialogDialog* dialog = mpResource->CreateDialog();
            dialog->mName = String(name);
            dialog->GetStartBranch()->AddItem()->mName = String(name) + String(" choice");
        }
        mpResource->CreateDialog()->mName = String("Both");
        mpResource->CreateSoloItem()->mName = String("Both");
        mpHello = mpResource->CreateSoloItem();
        mpHello->mName = String("Hello");
        mpHello->mbCutscene = true;
        DialogItem* greeting = mpResource->CreateSoloItem();
        greeting->mName = String("Greeting");
        greeting->mbSpoken = false;
        // Each solo item plays an exchange as timed text, which these tests never advance: the items
        // keep running until they are stopped.
        for (int32_t i = 0; i < mpResource->mSoloItems.mSize; ++i)
            mpResource->GetSoloItem(i)->AddExchange();
        mpResource->CreateText()->mName = String("Note");
        static int sResourceCount = 0;
        mName = "legacy_script_" + std::to_string(++sResourceCount) + ".dlg";
        mpResource->mResourceName = String(mName.c_str());
        ObjCacheMgr::Get()->AddObject(ResourceAddress(Symbol(mName.c_str()), ResourceAddress::eScheme_Locator),
                                      mpResource, GetMetaClassDescription<DialogResource>());
        Run(("res = '" + mName + "'").c_str());
    }
    void TearDown() override
    {
        DialogManager::Get().Clear();
        DialogUI::Get().ClearTimedTexts();
        DialogManager::Get().SetChoreAgentRemap(Map<String, String>());
        DialogManager::Get().SetExchangeRepeatedCallback(String());
        SetGlobalPrefsGetter(nullptr);
        DialogUIScriptFixture::TearDown();
    }
    static DialogManager& Manager() { return DialogManager::Get(); }

public:
    using DialogUIScriptFixture::Run;
    static std::string Run(const std::string& chunk) { return DialogUIScriptFixture::Run(chunk.c_str()); }
    // The number the expression gives.
    static int32_t RunID(const std::string& expression) { return std::stoi(Run("return " + expression)); }

protected:
    DialogResource* mpResource = nullptr;
    DialogItem* mpHello = nullptr;
    std::string mName;
};
