// libFuzzer target of dialogs played: the bytes are read as a meta stream holding one dialog; a
// dialog that reads is put in the object cache and a run is started at each of its nodes (at most
// 64), executed 60 frames each by the dialog manager, then stopped; an evaluation to the first
// Text node runs from each start too. Sequences shuffle on the engine's generator, seeded from the
// input so that a failing input plays the same way again; whenever a run offers choices, the
// input's bytes, taken in turn, pick the one selected (or none, so that offers also stay open). Nodes that keep
// finishing at once must be ended by the run's transition limit (a hang is a failure), and the manager must hold no run
// afterwards. No script state is booted, so script texts of the input are never run. With DLG_RUN_FUZZ_SEEDS=<folder>
// set, seeds are first written there by the engine's dialog writer: one dialog per node kind, one
// holding every kind, and the sample game's dialog.

#include "FuzzSupport.h"
#include "dlg/DlgChoiceInstance.h"
#include "dlg/DlgChoiceOffers.h"
#include "dlg/DlgConditionInstance.h"
#include "dlg/DlgContext.h"
#include "dlg/DlgInstance.h"
#include "dlg/DlgManager.h"
#include "dlg/DlgNodeCriteria.h"
#include "dlg/DlgStartUp.h"
#include "dlg/DlgSystemSettings.h"
#include "resources/ObjCacheMgr.h"
#include "script/host/ScriptManagerState.h"
#include "support/DlgAllKinds.h"

#include <cstdint>
#include <cstdlib>
#include <new>

namespace
{
constexpr int32_t kDlgRunFuzzStarts = 64;
constexpr int32_t kDlgRunFuzzFrames = 60;

void WriteDlgRunSeeds(const char* folder)
{
    int seed = 0;
    Dlg all;
    DlgTest::BuildAllKinds(all);
    WriteSeedFile(folder, seed++, ".dlog", WriteFuzzObject(all));
    Dlg road;
    E2EDialog::Build(road);
    WriteSeedFile(folder, seed++, ".dlog", WriteFuzzObject(road));
}

// Selects among a run's offered choices with the input's bytes in turn: a byte modulo one more than
// the number offered names the choice, the last value none.
class DlgRunFuzzChooser
{
public:
    DlgRunFuzzChooser(const uint8_t* data, size_t size) : mpData(data), mSize(size) {}

    void Choose(DlgInstance* instance)
    {
        if (instance == nullptr || mSize == 0)
            return;
        DlgChoiceList offered;
        GetDlgChoices(instance, offered);
        if (offered.GetSize() == 0)
            return;
        const int32_t pick = mpData[mNext++ % mSize] % (offered.GetSize() + 1);
        int32_t input = -1;
        if (pick < offered.GetSize() && offered[pick] != nullptr && offered[pick]->FindInputCondition(input))
            SetDlgInputConditionState(input, true);
    }

private:
    const uint8_t* mpData;
    size_t mSize;
    size_t mNext = 0;
};

void PlayEveryStart(const Handle<Dlg>& handle, Dlg& dialog, DlgRunFuzzChooser& chooser)
{
    DlgManager* manager = DlgManager::Get();
    DlgNodeCriteria text;
    text.AddClassID(eDlgNode_Text);
    for (int32_t n = 0; n < dialog.GetNumNodes() && n < kDlgRunFuzzStarts; ++n)
    {
        const DlgObjID start = dialog.GetNode(n)->mDlgObjID;
        Ptr<DlgContext> evaluation(new (std::nothrow) DlgContext(handle, eDlgMode_Evaluate));
        manager->EvaluateToNode(evaluation, Handle<Dlg>(), text, start, false);
        Ptr<DlgContext> context(new (std::nothrow) DlgContext(handle, eDlgMode_Execute));
        const int32_t id = manager->StartInstance(context, start, false);
        for (int32_t frame = 0; frame < kDlgRunFuzzFrames && manager->GetInstance(id) != nullptr; ++frame)
        {
            chooser.Choose(manager->GetInstance(id).Get());
            manager->Update();
        }
        manager->StopInstance(id, true, true);
        if (manager->GetInstanceCount() != 0)
            std::abort();
    }
    manager->ClearRuntimeState();
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartFuzzEngine(&StartUpToDlg);
    EnableDlgSystem(true);
    DlgManager::Create();
    RequireFuzzSetUp(DlgManager::Get() != nullptr, "the dialog manager");
    if (const char* folder = std::getenv("DLG_RUN_FUZZ_SEEDS"))
        WriteDlgRunSeeds(folder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Dlg* dialog = new (std::nothrow) Dlg();
    if (dialog == nullptr)
        return 0;
    if (!ReadFuzzObject(FuzzInputStream(data, size), *dialog))
    {
        delete dialog;
        return 0;
    }
    uint32_t seed = static_cast<uint32_t>(size);
    for (size_t i = 0; i < size; ++i)
        seed = seed * 16777619u ^ data[i];
    GetScriptRandomGenerator().Seed(seed, 0, 0, 0);
    const ResourceAddress address{Symbol("fuzz_run.dlog")};
    HandleBase added = ObjCacheMgr::Get()->AddObject(address, dialog, GetMetaClassDescription<Dlg>());
    const Handle<Dlg> handle(added.GetHandleObjectInfo());
    DlgRunFuzzChooser chooser(data, size);
    if (handle.GetObject() != nullptr)
        PlayEveryStart(handle, *dialog, chooser);
    ObjCacheMgr::Get()->DropObjectByAddress(address);
    return 0;
}
