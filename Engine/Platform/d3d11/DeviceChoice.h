#pragma once

// Which implementation `D3D11CreateDevice` makes behind the recorder, and the frame dumps its swap
// chains write. The recording device (memory only) is the default; a program that links another
// implementation installs it before the first device is made. One device lives at a time, so the
// choice and the dumps are process-wide.

#include "d3d11/D3D11.h"

#include <string>
#include <vector>

namespace d3d11choice
{
using HighestLevelFunction = D3D_FEATURE_LEVEL (*)();
using MakeDeviceFunction = HRESULT (*)(D3D_FEATURE_LEVEL level, ID3D11Device1** device, ID3D11DeviceContext1** context,
                                       std::string& missing);
using ReadRgba8Function = bool (*)(ID3D11Texture2D* texture, std::vector<uint8_t>& pixels, UINT& width, UINT& height);
using PresentFunction = HRESULT (*)(ID3D11Texture2D* backBuffer);

struct Implementation
{
    const char* name = "";
    // The highest feature level it grants; 0 when it has no adapter.
    HighestLevelFunction highestLevel = nullptr;
    // Makes a device and its immediate context (one reference each). On failure: the result, and a
    // line in `missing` naming what was not there.
    MakeDeviceFunction makeDevice = nullptr;
    // Reads subresource 0 of a texture this implementation made as RGBA8 rows, top first (the work
    // submitted before it completed); false when it cannot (format, kind, lost device).
    ReadRgba8Function readRgba8 = nullptr;
    // Told of each present of a swap chain over a texture of this implementation (the frame's work
    // goes to the GPU); a failure result is the present's.
    PresentFunction present = nullptr;
};

// Installs the implementation the next devices are made with; null restores the recording device.
void SetImplementation(const Implementation* implementation);
// The one installed, or the recording device's.
const Implementation& CurrentImplementation();

// The recording devices made from now on answer adapter questions as a device of `implementation`
// does: the adapter's description, vendor, device, memory and software flag, the highest feature
// level, the options and each format's support; then runs on both devices make the same calls.
// Makes one device of it to ask; false with the reason when it cannot.
bool AnswerAsAdapterOf(const Implementation& implementation, std::string& error);

// The device log (--device-log): the calls of every device, frame by frame, into `file`, objects
// named by their creation index and the devices' answers included (d3d11/recording/DeviceLog.h).
// False with the reason when the file cannot be written.
bool StartDeviceLog(const std::string& file, std::string& error);
void StopDeviceLog();

struct FrameDump
{
    uint32_t present = 0; // 1 for the first present
    std::string file;
};

// Reads "N:FILE" (N a present of 1 or more, FILE not empty); false when malformed.
bool ParseFrameDump(const std::string& text, FrameDump& dump);
// The dumps swap chains write: at the Nth present (counted over every swap chain of the process), the
// back buffer as a PNG file.
void AddFrameDump(const FrameDump& dump);
void ClearFrameDumps();
// Counts a present and writes the dumps that fall on it; false when one could not be written (the
// reason goes to stderr).
bool NotePresentForDumps(ID3D11Texture2D* backBuffer);
} // namespace d3d11choice
