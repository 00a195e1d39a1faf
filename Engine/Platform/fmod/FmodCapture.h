#pragma once

// The capture of what the stand-in's output plays: while one is open, every block an output mixes
// (headless or a device of SDL's) is appended to a RIFF WAVE file of 32-bit float frames, at the
// rate and channel count of the first block; the sizes in its header are written when the capture
// is finished. One capture per process; any thread may mix into it.

#include <cstdint>
#include <string>

namespace fmodstandin
{

// Opens (truncates) the file; false with the reason when it cannot be written or one is open.
bool StartOutputCapture(const std::string& path, std::string& error);
// Completes the header and closes the file; false when none was open or a write failed. Blocks
// mixed afterwards are not kept.
bool FinishOutputCapture();
bool IsOutputCaptureOpen();
// What the outputs call with each block they mixed: `frames` interleaved frames of `channels`. A
// block whose rate or channel count differs from the first one's is left out (the debug callback
// hears of it once).
void CaptureOutputBlock(const float* samples, uint32_t frames, int32_t channels, int32_t sampleRate);

} // namespace fmodstandin
