#pragma once

// DXBC containers, the form Direct3D shader bytecode travels in: a 32-byte header ("DXBC", the
// checksum of os/ContainerChecksum.h, version 1, total size, chunk count), the chunk offsets, then
// the chunks, each a four-character code, a byte size and its data. Written for tests and sample
// data, and read back by the tests of what writes them through the devices' own reader
// (d3d11/DxbcReader.h), so that what is written and what a device accepts cannot drift apart.

#include "d3d11/DxbcReader.h"

#include <cstdint>
#include <string>
#include <vector>

namespace dxbcasm
{

using dxbc::FourCC;
using dxbc::kChecksumEnd;
using dxbc::kContainerMagic;
using dxbc::kHeaderSize;
using dxbc::kInputSignature;
using dxbc::kOutputSignature;
using dxbc::kShaderModel4;
using dxbc::kShaderModel5;

struct Chunk
{
    uint32_t fourCC = 0;
    std::vector<uint8_t> data;
};

// The whole container, checksum filled in. Chunk data is padded to whole 32-bit words.
std::vector<uint8_t> WriteContainer(const std::vector<Chunk>& chunks);

// The checksum a container of these bytes should carry (bytes 20 to the end; size at least 20).
void ComputeChecksum(const uint8_t* container, uint32_t size, uint32_t checksum[4]);

// A container read back: its chunks in order (data copied), or the first fault found.
struct ParsedContainer
{
    uint32_t checksum[4] = {};
    uint32_t version = 0;
    uint32_t totalSize = 0;
    std::vector<uint32_t> offsets;
    std::vector<Chunk> chunks;
};

// Checks magic, version, total size against the bytes, every offset and chunk size within them, and
// the checksum. False with the reason in error (when given) on the first fault.
bool ReadContainer(const uint8_t* bytes, size_t size, ParsedContainer* out, std::string* error = nullptr);

// The data of the first chunk of that code, or null.
const Chunk* FindChunk(const ParsedContainer& container, uint32_t fourCC);

} // namespace dxbcasm
