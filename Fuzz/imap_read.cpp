// libFuzzer target of input mappers ("imap"): the input is read as a binary meta stream into an
// InputMapper. A mapper that loads is activated and every mapping's code is queued with its event
// type over an agent whose name needs substituting ("<AGENT>" in the texts), twice, so that the
// mappings dispatch to the script functions their texts name (globals of a booted script state,
// some of which exist; texts of any length and bytes) and their cached references are reused; then
// it is deactivated and must write, read back and write the same bytes. With IMAP_READ_FUZZ_SEEDS=
// <folder> set, mappers written by the engine's writer go there first: empty, the end-to-end
// mapper, a 999-character callback text and odd codes, events and overrides.

#include "FuzzSupport.h"
#include "app/input/InputCodes.h"
#include "app/input/InputMapper.h"
#include "app/input/PlatformInputMapper.h"
#include "movement/MovementStartUp.h"
#include "scene/Scene.h"
#include "script/host/ScriptManager.h"

#include <cstdlib>
#include <string>

namespace
{

// The functions the seeds' texts name; what they are called with is the event table.
constexpr const char* kImapFuzzScript = "gCalls = 0 "
                                        "function OnReturn(e) gCalls = gCalls + 1 end "
                                        "function OnClick_Big_Door(e) gCalls = gCalls + e.code end";

// The scene of the agent lives as long as the process: destroying it at exit would reach the
// script objects' map, which may already be gone.
Scene* gpImapScene = nullptr;
Agent* gpImapAgent = nullptr;

void WriteImapSeeds(const char* folder)
{
    int seed = 0;
    {
        InputMapper empty;
        WriteSeedFile(folder, seed++, ".imap", WriteFuzzObject(empty));
    }
    {
        InputMapper e2e;
        e2e.SetName("e2e.imap");
        e2e.AddEvent(13, eInputEvent_Begin, String("OnReturn"), -1);
        e2e.AddEvent(768, eInputEvent_Begin, String("OnClick_<AGENT>"), -1);
        WriteSeedFile(folder, seed++, ".imap", WriteFuzzObject(e2e));
    }
    {
        InputMapper odd;
        odd.SetName("odd.imap");
        odd.AddEvent(784, eInputEvent_End, String(std::string(999, 'f').c_str()), 3);
        odd.AddEvent(-7, 2, String("A(B(C))"), 0);
        odd.AddEvent(0x7FFFFFFF, -2147483647 - 1, String("<AGENT><AGENT>"), 7);
        WriteSeedFile(folder, seed++, ".imap", WriteFuzzObject(odd));
    }
}

void DispatchEveryMapping(InputMapper& mapper)
{
    InputMapper::SetActive(&mapper, true);
    for (int pass = 0; pass < 2; ++pass)
    {
        for (int32_t i = 0; i < mapper.GetMappingCount(); ++i)
        {
            const InputMapper::EventMapping* mapping = mapper.GetMapping(i);
            InputMapper::QueueEvent(mapping->mInputCode, mapping->mEvent, 0.5f, 0.5f, gpImapAgent,
                                    mapping->mControllerIndexOverride, nullptr);
        }
        InputMapper::ProcessEvents();
    }
    InputMapper::SetActive(&mapper, false);
    InputMapper::ProcessEvents();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartFuzzEngine(&StartUpToMovement);
    RegisterInputMapperTypes();
    PlatformInputMapper::BuildPCMappings();
    InputMapper::SetInputEnabled(true);
    BootScripting(false, false);
    ScriptManager::ExecuteForResults(kImapFuzzScript);
    gpImapScene = new Scene();
    gpImapScene->SetName("imap_fuzz_scene");
    Scene::AgentInfo* info = gpImapScene->AddAgentInfo("Big Door", Handle<PropertySet>());
    gpImapAgent = info != nullptr ? gpImapScene->CreateAgentFromInfo(info, false) : nullptr;
    RequireFuzzSetUp(gpImapAgent != nullptr, "an agent");
    if (const char* folder = std::getenv("IMAP_READ_FUZZ_SEEDS"))
        WriteImapSeeds(folder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ReadWriteAndCompareFuzzObject<InputMapper>(data, size, [](InputMapper& mapper) { DispatchEveryMapping(mapper); });
    return 0;
}
