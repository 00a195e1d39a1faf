#pragma once

// Decoded float samples made safe to mix: a file of float samples may hold NaNs and infinities, and
// one would poison the whole mix (and the filters' state after it), so they are heard as silence.

#include <cstddef>

namespace fmodstandin
{
// Replaces every NaN and infinity among `count` samples with 0 and leaves every other sample as it
// is. Samples that are all finite, as nearly every file's are, are only read.
void SilenceNonFiniteSamples(float* samples, size_t count);
} // namespace fmodstandin
