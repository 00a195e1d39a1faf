// libFuzzer target of hostile dialog state ("all_dlg_state.prop"): the bytes are read as a meta
// stream holding one property set, which becomes the state set of runs of a dialog whose nodes die
// off, count their visits and test visibility: execution counts are read, counted, cleared and the
// runs played 20 frames each; keys of the wrong type must be replaced or ignored, never trusted. A
// sequence's saved state (an element array of the wrong size or naming removed elements, a cursor
// out of range) must be rebuilt, never followed.
// With DLG_STATE_FUZZ_SEEDS=<folder> set, seeds are first written there: the state a played run
// leaves.

#include "FuzzSupport.h"
#include "dlg/DlgContext.h"
#include "dlg/DlgInstance.h"
#include "dlg/DlgManager.h"
#include "dlg/DlgStartUp.h"
#include "dlg/DlgSystemSettings.h"
#include "resources/ObjCacheMgr.h"
#include "support/DlgAllKinds.h"

#include <cstdint>
#include <cstdlib>
#include <new>
#include <string>

namespace
{
constexpr int32_t kDlgStateFuzzFrames = 20;

Handle<Dlg>& DlgStateFuzzDialog()
{
    static Handle<Dlg> sDialog;
    return sDialog;
}

// Start S -> Sequence Q (three shuffled elements, one of them dying off) -> Marker M (dies off)
// -> Notes N -> Exit X: the state holds the sequence's keys ("elem data", "cur elem index"...).
void AddDlgStateFuzzSequence(Dlg& dialog, DlgNodeSequence* sequence)
{
    sequence->mPlaybackMode = DlgNodeSequence::eShuffle;
    sequence->mLifetimeMode = DlgNodeSequence::eLooping;
    for (int32_t i = 0; i < 3; ++i)
    {
        auto* element = new (std::nothrow) DlgNodeSequence::Element();
        RequireFuzzSetUp(element != nullptr, "a sequence element");
        const std::string name = "Q" + std::to_string(i);
        element->mDlgObjID = E2EDialog::ID(name.c_str());
        element->mRepeat = DlgNodeSequence::Element::eOne + i;
        element->mVisCond.mbDiesOff = i == 1;
        element->mParent = DlgNodeLink(sequence->mDlgObjID, eDlgChainContext_Unspecified);
        sequence->mElements.AddChild(element);
        E2EDialog::AddNode<DlgNodeMarker>(dialog, (name + "m").c_str(), nullptr, element);
    }
}

void MakeDlgStateFuzzDialog()
{
    Dlg* dialog = new (std::nothrow) Dlg();
    RequireFuzzSetUp(dialog != nullptr, "the dialog");
    dialog->mName = "fuzz_state.dlog";
    DlgNode* s = E2EDialog::AddNode<DlgNodeStart>(*dialog, "S", nullptr, nullptr);
    auto* q = E2EDialog::AddNode<DlgNodeSequence>(*dialog, "Q", s, nullptr);
    AddDlgStateFuzzSequence(*dialog, q);
    DlgNode* m = E2EDialog::AddNode<DlgNodeMarker>(*dialog, "M", q, nullptr);
    m->mVisCond.mbDiesOff = true;
    DlgNode* n = E2EDialog::AddNode<DlgNodeNotes>(*dialog, "N", m, nullptr);
    E2EDialog::AddNode<DlgNodeExit>(*dialog, "X", n, nullptr);
    HandleBase added = ObjCacheMgr::Get()->AddObject(ResourceAddress(Symbol("fuzz_state.dlog")), dialog,
                                                     GetMetaClassDescription<Dlg>());
    DlgStateFuzzDialog() = Handle<Dlg>(added.GetHandleObjectInfo());
}

void PlayOnState(PropertySet& state)
{
    DlgManager* manager = DlgManager::Get();
    for (int32_t run = 0; run < 4; ++run)
    {
        Ptr<DlgContext> context(new (std::nothrow) DlgContext(DlgStateFuzzDialog(), eDlgMode_Execute, nullptr, &state));
        const int32_t id = manager->StartInstance(context, E2EDialog::ID("S"), false);
        for (int32_t frame = 0; frame < kDlgStateFuzzFrames && manager->GetInstance(id) != nullptr; ++frame)
            manager->Update();
        manager->StopInstance(id, true, false);
    }
    for (const char* node : {"S", "Q", "M", "N", "X"})
    {
        if (DlgGetExecutionCount(&state, E2EDialog::ID(node)) < 0)
            std::abort();
        DlgClearExecutionCount(&state, E2EDialog::ID(node));
    }
}

void WriteDlgStateSeeds(const char* folder)
{
    PropertySet state;
    state.mPropertyFlags.Set(PropertySet::ePropFlag_RunTime);
    PlayOnState(state);
    WriteSeedFile(folder, 0, ".prop", WriteFuzzObject(state));
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartFuzzEngine(&StartUpToDlg);
    EnableDlgSystem(true);
    DlgManager::Create();
    RequireFuzzSetUp(DlgManager::Get() != nullptr, "the dialog manager");
    MakeDlgStateFuzzDialog();
    if (const char* folder = std::getenv("DLG_STATE_FUZZ_SEEDS"))
        WriteDlgStateSeeds(folder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    PropertySet state;
    if (!ReadFuzzObject(FuzzInputStream(data, size), state))
        return 0;
    state.mPropertyFlags.Set(PropertySet::ePropFlag_RunTime);
    PlayOnState(state);
    return 0;
}
