#pragma once

// What the dialog run-time tests share: the dialog system switched on with a manager and a script
// state, dialogs made in the object cache from chains of nodes, frames run one at a time, and the
// scripts' node and dialog callbacks recorded in a Lua table ("trace").

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DlgTestSupport.h"
#include "dlg/DlgChoicePresentation.h"
#include "dlg/DlgContext.h"
#include "dlg/DlgInstance.h"
#include "dlg/DlgManager.h"
#include "dlg/DlgNodeInstance.h"
#include "dlg/DlgSystemSettings.h"
#include "resources/HandleObjectInfoTable.h"
#include "resources/ObjCacheMgr.h"
#include "script/host/ScriptManager.h"

namespace dlgruntest
{
inline std::string RunLua(const char* text)
{
    DCArray<String> results = ScriptManager::ExecuteForResults(text);
    return results.GetSize() > 0 ? std::string(results[0].c_str()) : std::string();
}

class DlgRunTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnableDlgSystem(true);
        DlgManager::Create();
        ASSERT_NE(DlgManager::Get(), nullptr);
        BootScripting(false, false);
        RunLua("trace = {} "
               "function OnBegin(d, id, inst, n) trace[#trace + 1] = 'begin ' .. id .. ' ' .. n end "
               "function OnEnd(d, id, inst, n) trace[#trace + 1] = 'end ' .. id .. ' ' .. n end "
               "function OnDialogBegin(id) trace[#trace + 1] = 'dialog begin' end "
               "function OnDialogEnd(id) trace[#trace + 1] = 'dialog end' end");
        DlgSetCallbackNodeBegin(22, String("OnBegin"));
        DlgSetCallbackNodeEnd(22, String("OnEnd"));
        GetDlgBeginCallbacks().AddLuaCallback(String("OnDialogBegin"));
        GetDlgEndCallbacks().AddLuaCallback(String("OnDialogEnd"));
    }

    void TearDown() override
    {
        DlgManager::Get()->ClearRuntimeState();
        DlgManager::Destroy();
        ShutdownScripting();
        for (const ResourceAddress& address : mAddresses)
            ObjCacheMgr::Get()->DropObjectByAddress(address);
        // Offered choices look the presentation set up by name; its failed load is forgotten so
        // that a later test that writes the set finds it.
        HandleBase presentation = GetChoicePresentationProps();
        HandleObjectInfoTable::Get()->ReleaseAndRemove(presentation);
    }

    // A dialog of the object cache under the name.
    Handle<Dlg> MakeDialog(const char* name)
    {
        Dlg* dialog = new (std::nothrow) Dlg();
        dialog->mName = name;
        const ResourceAddress address{Symbol(name)};
        mAddresses.push_back(address);
        HandleBase added = ObjCacheMgr::Get()->AddObject(address, dialog, GetMetaClassDescription<Dlg>());
        return Handle<Dlg>(added.GetHandleObjectInfo());
    }

    template <class T>
    static T* Add(const Handle<Dlg>& dialog, const char* name, DlgNode* prev)
    {
        return E2EDialog::AddNode<T>(*dialog.GetObject(), name, prev, nullptr);
    }

    static void Link(DlgNode* from, DlgNode* to) { from->mNext.mDlgObjID = to->mDlgObjID; }

    static int32_t Start(const Handle<Dlg>& dialog, const char* node, int32_t mode = eDlgMode_Execute)
    {
        Ptr<DlgContext> context(new (std::nothrow) DlgContext(dialog, mode));
        return DlgManager::Get()->StartInstance(context, E2EDialog::ID(node), false);
    }

    // The trace since the last call, one entry per callback; node ids by their names.
    std::vector<std::string> TakeTrace()
    {
        std::vector<std::string> out;
        const int count = std::stoi(RunLua("return #trace"));
        for (int i = 1; i <= count; ++i)
            out.push_back(RunLua(("return trace[" + std::to_string(i) + "]").c_str()));
        RunLua("trace = {}");
        for (std::string& line : out)
            for (const auto& [id, name] : mNames)
                if (size_t at = line.find(id); at != std::string::npos)
                    line.replace(at, id.size(), name);
        return out;
    }

    // Names the nodes' ids in the trace.
    void Name(const char* name)
    {
        mNames.emplace_back("dlg_id: " + std::to_string(E2EDialog::ID(name).mID.mCrc64), name);
    }

    static void Frame() { DlgManager::Get()->Update(); }

    std::vector<ResourceAddress> mAddresses;
    std::vector<std::pair<std::string, std::string>> mNames;
};
} // namespace dlgruntest
