// libFuzzer target of script-side operations on input mappers during dispatch: four mappers whose
// mappings' engine delegates run the next operations of the input (activate, deactivate, queue an
// event, delete a mapping, clear, add a mapping, set a callback text up to 999 characters and
// beyond), frames of queued events in between. Dispatch must end (the per-pass cap), and nothing
// may touch a released mapping or mapper (run under the address sanitizer).

#include "FuzzSupport.h"
#include "app/input/InputMapper.h"
#include "app/input/PlatformInputMapper.h"
#include "core/object/FunctionBase.h"
#include "movement/MovementStartUp.h"

#include <memory>
#include <string>

namespace
{

constexpr int kFuzzedMappers = 4;

FuzzProgram* gpOpsProgram = nullptr;
std::unique_ptr<InputMapper> gOpsMappers[kFuzzedMappers];

void RunOneOperation();

void OnFuzzedMapping(const InputRawEvent&)
{
    // Each delegate call runs at most two operations of the input.
    RunOneOperation();
    RunOneOperation();
}

int32_t AddFuzzedMapping(InputMapper& mapper, FuzzProgram& program)
{
    const int32_t code = 13 + (program.Byte() & 3);
    const int32_t event = program.Byte() & 1;
    return mapper.AddEventCallback(code, event, new FunctionImpl<const InputRawEvent&>(&OnFuzzedMapping), -1);
}

void RunOneOperation()
{
    FuzzProgram& program = *gpOpsProgram;
    if (!program.More())
        return;
    const uint8_t op = program.Byte();
    InputMapper& mapper = *gOpsMappers[(op >> 4) % kFuzzedMappers];
    switch (op & 0x0F)
    {
    case 0: InputMapper::SetActive(&mapper, true); break;
    case 1: InputMapper::SetActive(&mapper, false); break;
    case 2:
    case 3:
    {
        InputMapper* target = (op & 1) ? &mapper : nullptr;
        InputMapper::QueueEvent(13 + (program.Byte() & 3), program.Byte() & 1, 0.5f, 0.5f, nullptr, -1, &target);
        break;
    }
    case 4: mapper.DeleteEvent(program.Byte() % 8); break;
    case 5: mapper.Clear(); break;
    case 6: AddFuzzedMapping(mapper, program); break;
    case 7: mapper.SetMappingCallback(program.Byte() % 8, std::string(program.Byte() * 8u, '(').c_str()); break;
    case 8: InputMapper::DeactivateAll(); break;
    case 9: InputMapper::QueueEvent(4224, program.Byte() & 1, 0.0f, 0.0f, nullptr, -1, nullptr); break;
    default: mapper.SetMappingInput(program.Byte() % 8, 13 + (program.Byte() & 3)); break;
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartFuzzEngine(&StartUpToMovement);
    PlatformInputMapper::BuildPCMappings();
    InputMapper::SetInputEnabled(true);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzProgram program{data, size};
    gpOpsProgram = &program;
    for (std::unique_ptr<InputMapper>& mapper : gOpsMappers)
    {
        mapper = std::make_unique<InputMapper>();
        AddFuzzedMapping(*mapper, program);
        AddFuzzedMapping(*mapper, program);
    }
    while (program.More())
    {
        RunOneOperation();
        if (program.Byte() % 4 == 0)
            InputMapper::ProcessEvents();
    }
    InputMapper::ProcessEvents();
    for (std::unique_ptr<InputMapper>& mapper : gOpsMappers)
        mapper.reset();
    InputMapper::ShutdownAll();
    gpOpsProgram = nullptr;
    return 0;
}
