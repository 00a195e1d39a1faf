#pragma once

// The named bits of a localised line's mFlags, shared by both line types; the older
// LanguageResource names all but eFlag_NoAnim.

#include <cstdint>

namespace LineFlags
{
enum Bit : uint32_t
{
    eFlag_Synthesized = 1,
    eFlag_LipsyncIgnoreText = 2,
    eFlag_HideSubtitles = 4,
    eFlag_IsVoiced = 8,
    eFlag_IsSilent = 16,
    eFlag_NoAnim = 32,
};
} // namespace LineFlags
