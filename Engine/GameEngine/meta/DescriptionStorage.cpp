#include "meta/DescriptionStorage.h"

#include "os/PagePopulate.h"

// The bounds of the gathered region, defined by the optimised link's script; null in other builds.
extern "C" char engine_first_run_bss_begin[] __attribute__((weak));
extern "C" char engine_first_run_bss_end[] __attribute__((weak));

namespace
{
bool gPrepared = false;
} // namespace

void PrepareDescriptionStorage()
{
    if (gPrepared)
        return;
    gPrepared = true;
    char* begin = engine_first_run_bss_begin;
    char* end = engine_first_run_bss_end;
    if (begin == nullptr || end == nullptr || end <= begin)
        return;
    // Whole pages: the first may hold the end of the initialised data before the region, which a
    // write populate copies as its first write would. A failure (an older kernel) leaves the pages
    // to fault in as they are touched.
    os::PopulatePagesForWrite(begin, static_cast<size_t>(end - begin));
}
