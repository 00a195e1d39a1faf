// libFuzzer target of legacy dialog resources ("dlg"): the bytes are read as a meta stream holding
// one resource (members, element counts and bodies, then the purge, parent links and rule names of
// every load). A resource that fails to load must hold no element; one that loads has its line
// report built and is saved, then destroyed. With
// DLG_READ_FUZZ_SEEDS=<folder> set, seeds are first written there by the engine's writer: an empty
// resource and the sample game's legacy dialog.

#include "FuzzSupport.h"
#include "dialog/DialogResource.h"
#include "dialog/DialogStartUp.h"
#include "support/E2ELegacyDialog.h"

#include <cstdint>
#include <cstdlib>

namespace
{
size_t DialogFuzzElementCount(const DialogResource& r)
{
    return r.mResDialogs.size() + r.mResBranches.size() + r.mResItems.size() + r.mResExchanges.size() +
           r.mResLines.size() + r.mResTexts.size();
}

void WriteSeeds(const char* folder)
{
    DialogResource empty;
    WriteSeedFile(folder, 0, ".dlg", WriteFuzzObject(empty));
    DialogResource sample;
    E2ELegacyDialog::Build(sample);
    WriteSeedFile(folder, 1, ".dlg", WriteFuzzObject(sample));
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartFuzzEngine(&StartUpToDialog);
    if (const char* folder = std::getenv("DLG_READ_FUZZ_SEEDS"))
        WriteSeeds(folder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    DialogResource resource;
    if (!ReadFuzzObject(FuzzInputStream(data, size), resource))
    {
        if (DialogFuzzElementCount(resource) != 0)
            std::abort();
        return 0;
    }
    DCArray<String> rows;
    LineReportOptions options;
    options.mbListAnnotations = true;
    options.mbStripAnnotations = true;
    options.mbListActCommands = true;
    options.mbStripActCommands = true;
    resource.BuildLineReport(rows, options);
    // Saved as it loaded. Element bodies that read only in part stay as they are (the resource does
    // not examine their results), so a second load may still complete them: no equality is asked.
    WriteFuzzObject(resource);
    return 0;
}
