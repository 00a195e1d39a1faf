// libFuzzer target of legacy dialogs played: the first two bytes give the length of a meta stream
// holding one dialog resource (the sample game's legacy dialog when it does not read), the rest is
// a program of what scripts do to the legacy dialogs in random frames: run a dialog or solo item
// by name, continue, stop, stop all, select a choice, jump, set a branch, advance lines, wait on an
// id, ask what an instance plays and look up exchanges by keys that may name nothing. Against a
// small model: every waiter is called before its instance goes, and once the program ended and
// every dialog stopped, the manager holds nothing and no waiter is left waiting. Deleting an
// instance twice or using one after it went is caught by the address sanitizer. No script state is
// booted, so the resource's scripts never run. With LEGACY_DIALOG_RUN_FUZZ_SEEDS=<folder> set,
// seeds are first written there: the sample game's dialog by the engine's writer, followed by a
// few programs.

#include "FuzzSupport.h"
#include "core/object/FunctionBase.h"
#include "dialog/DialogBranchInstance.h"
#include "dialog/DialogDialogInstance.h"
#include "dialog/DialogInstance.h"
#include "dialog/DialogItemInstance.h"
#include "dialog/DialogManager.h"
#include "dialog/DialogResource.h"
#include "dialog/DialogStartUp.h"
#include "dialog/DialogUI.h"
#include "playback/PlaybackController.h"
#include "resources/ObjCacheMgr.h"
#include "support/E2ELegacyDialog.h"

#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace
{
constexpr size_t kLegacyRunFuzzIDs = 16;
constexpr int32_t kLegacyRunFuzzFrames = 64;

// Waiters by instance id: how many were added, how many calls reached them.
struct LegacyRunFuzzWaiters
{
    std::map<int32_t, int32_t> mAdded;
    std::map<int32_t, int32_t> mCalled;
};
LegacyRunFuzzWaiters gLegacyRunWaiters;

void OnLegacyRunFuzzEnd(int32_t id)
{
    ++gLegacyRunWaiters.mCalled[id];
}

void WriteLegacyRunSeeds(const char* folder)
{
    DialogResource sample;
    E2ELegacyDialog::Build(sample);
    std::vector<uint8_t> resource = StreamBytes(WriteFuzzObject(sample));
    const std::vector<std::vector<uint8_t>> programs = {
        {0, 0, 9, 9, 9, 4, 0, 1, 9, 9, 3, 9},
        {0, 1, 8, 0, 9, 2, 0, 9, 0, 2, 9, 7, 0, 9},
        {0, 0, 9, 5, 0, 2, 9, 6, 0, 1, 2, 1, 0, 0, 0, 9, 10, 7, 9},
    };
    int seed = 0;
    for (const std::vector<uint8_t>& program : programs)
    {
        std::vector<uint8_t> bytes = {static_cast<uint8_t>(resource.size() >> 8),
                                      static_cast<uint8_t>(resource.size() & 0xff)};
        bytes.insert(bytes.end(), resource.begin(), resource.end());
        bytes.insert(bytes.end(), program.begin(), program.end());
        WriteSeedBytes(folder, seed++, ".bin", bytes);
    }
}

// The names a program can pick from: every dialog and solo item, every branch, and names of
// nothing.
struct LegacyRunFuzzNames
{
    explicit LegacyRunFuzzNames(DialogResource& resource)
    {
        for (int32_t i = 0; i < resource.mDialogs.mSize; ++i)
            if (DialogDialog* dialog = resource.GetDialog(i))
            {
                mElements.push_back(dialog->mName);
                mDialogs.push_back(dialog->mName);
                for (int32_t b = 0; b < dialog->mBranches.mSize; ++b)
                    if (DialogBranch* branch = dialog->GetBranch(b))
                        mBranches.push_back(branch->mName);
            }
        for (int32_t i = 0; i < resource.mSoloItems.mSize; ++i)
            if (DialogItem* item = resource.GetSoloItem(i))
                mElements.push_back(item->mName);
        for (std::vector<String>* list : {&mElements, &mDialogs, &mBranches})
        {
            list->push_back(String());
            list->push_back(String("missing"));
        }
    }
    static const String& Pick(const std::vector<String>& list, uint8_t byte) { return list[byte % list.size()]; }

    std::vector<String> mElements;
    std::vector<String> mDialogs;
    std::vector<String> mBranches;
};

// The ids handed out so far, and -1 and 0, picked by a byte.
int32_t PickLegacyRunFuzzID(const std::vector<int32_t>& ids, uint8_t byte)
{
    const size_t choice = byte % (ids.size() + 2);
    return choice < ids.size() ? ids[choice] : static_cast<int32_t>(choice - ids.size()) - 1;
}

void UpdateLegacyRunFuzzFrame()
{
    DialogManager::Get().Update();
    PlaybackController::UpdateAll(0.1f, 0.1f);
    DialogUI::Get().Update();
}

// Asks everything a script can ask of an instance; nothing may fail.
void QueryLegacyRunFuzzInstance(DialogInstance* instance, DialogResource& resource, uint32_t exchangeKey)
{
    (void)resource.GetRes<DialogExchange>(static_cast<int32_t>(exchangeKey));
    if (instance == nullptr)
        return;
    for (int32_t i = 0; i < instance->GetNumChoices(); ++i)
    {
        (void)instance->GetChoiceName(i);
        (void)instance->GetChoiceUserData(i);
        (void)instance->GetChoiceTexture(i);
        (void)instance->GetChoiceDisplayText(i);
        (void)instance->GetChoiceFirstLine(i);
    }
    if (DialogItemInstance* item = instance->GetCurrentItemInstance())
    {
        (void)item->GetController();
        if (DialogItem* element = item->GetItem())
            (void)element->GetExchange(item->GetCurrentExchangeIndex());
    }
}

void RunLegacyRunFuzzProgram(FuzzProgram& program, DialogResource& resource, const Handle<DialogResource>& handle)
{
    DialogManager& manager = DialogManager::Get();
    const LegacyRunFuzzNames names(resource);
    std::vector<int32_t> ids;
    int32_t frames = 0;
    while (program.More() && frames < kLegacyRunFuzzFrames)
    {
        const uint8_t op = program.Byte() % 11;
        const int32_t id = PickLegacyRunFuzzID(ids, program.Byte());
        DialogInstance* instance = manager.GetDialogInstance(id);
        switch (op)
        {
        case 0:
        {
            const int32_t run = manager.RunDialog(handle, LegacyRunFuzzNames::Pick(names.mElements, program.Byte()),
                                                  LegacyRunFuzzNames::Pick(names.mBranches, program.Byte()));
            if (run != -1 && ids.size() < kLegacyRunFuzzIDs)
                ids.push_back(run);
            break;
        }
        case 1:
            manager.ContinueDialog(id, LegacyRunFuzzNames::Pick(names.mDialogs, program.Byte()),
                                   LegacyRunFuzzNames::Pick(names.mBranches, program.Byte()));
            break;
        case 2: manager.StopDialog(id); break;
        case 3: manager.StopAll(); break;
        case 4:
        {
            const int32_t choice = program.Byte() % 4;
            if (instance != nullptr && choice < instance->GetNumChoices())
                instance->SelectChoice(choice);
            break;
        }
        case 5:
        {
            DialogDialogInstance* dialog = instance != nullptr ? instance->GetCurrentDialogInstance() : nullptr;
            DialogBranchInstance* branch = dialog != nullptr ? dialog->GetCurrentBranchInstance() : nullptr;
            const String& name = LegacyRunFuzzNames::Pick(names.mBranches, program.Byte());
            if (branch != nullptr && !name.empty())
                branch->RequestBranch(name);
            break;
        }
        case 6:
            if (instance != nullptr)
                instance->SetActiveBranch(LegacyRunFuzzNames::Pick(names.mDialogs, program.Byte()),
                                          LegacyRunFuzzNames::Pick(names.mBranches, program.Byte()));
            break;
        case 7:
            if (id == -1)
                manager.AdvanceAllCurrentLines();
            else
                manager.AdvanceCurrentLine(id);
            break;
        case 8:
            // As a script waits: not on an instance that stopped already.
            if (instance != nullptr && !instance->IsStopped())
            {
                instance->GetEndCallbacks().AddCallback(new FunctionImpl<int32_t>(&OnLegacyRunFuzzEnd));
                ++gLegacyRunWaiters.mAdded[id];
            }
            break;
        case 9:
            UpdateLegacyRunFuzzFrame();
            ++frames;
            break;
        default: QueryLegacyRunFuzzInstance(instance, resource, program.Word()); break;
        }
    }
}

// Every waiter was called before its instance went.
void CheckLegacyRunFuzzWaiters()
{
    for (const auto& [id, added] : gLegacyRunWaiters.mAdded)
        if (added > 0 && gLegacyRunWaiters.mCalled[id] == 0)
            std::abort();
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartFuzzEngine(&StartUpToDialog);
    if (const char* folder = std::getenv("LEGACY_DIALOG_RUN_FUZZ_SEEDS"))
        WriteLegacyRunSeeds(folder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzProgram program{data, size};
    const size_t length = static_cast<size_t>(program.Byte()) << 8 | program.Byte();
    const size_t resourceSize = length < size - program.at ? length : size - program.at;
    auto* resource = static_cast<DialogResource*>(GetMetaClassDescription<DialogResource>()->New());
    if (!ReadFuzzObject(FuzzInputStream(data + program.at, resourceSize), *resource))
    {
        GetMetaClassDescription<DialogResource>()->Delete(resource);
        resource = static_cast<DialogResource*>(GetMetaClassDescription<DialogResource>()->New());
        E2ELegacyDialog::Build(*resource);
    }
    program.at += resourceSize;
    const ResourceAddress address(Symbol("legacy_dialog_run_fuzz.dlg"), ResourceAddress::eScheme_Locator);
    ObjCacheMgr::Get()->AddObject(address, resource, GetMetaClassDescription<DialogResource>());
    {
        const Handle<DialogResource> handle(address);
        gLegacyRunWaiters = LegacyRunFuzzWaiters();
        RunLegacyRunFuzzProgram(program, *resource, handle);
        DialogManager& manager = DialogManager::Get();
        manager.StopAll();
        // Stopped instances go at the next update, which may start nothing new.
        UpdateLegacyRunFuzzFrame();
        if (manager.IsRunning())
            std::abort();
        CheckLegacyRunFuzzWaiters();
        manager.Clear();
        DialogUI::Get().ClearTimedTexts();
        DialogManager::ClearRuntimeState();
    }
    ObjCacheMgr::Get()->DropObjectByAddress(address);
    return 0;
}
