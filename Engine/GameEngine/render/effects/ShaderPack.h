#pragma once

// Shader packs ("*.qxfxpack"): the precompiled shaders of one platform and the programs built from
// them. A pack is read through a container stream; all its fields are little-endian. A 20-byte
// header (magic, version, program count, shader count, tables end) is followed by the shader table
// (28-byte records: stage, four parameter-mask words, offset and size of the compiled shader) and
// the program table. A program record holds its effect type, three feature words (features 0-45
// static, 46-72 dynamic), material key, quality, pass count P, sampler override count S, S 12-byte
// overrides, then P passes: 16 bytes for compute effect types (group size x, y, z; shader index),
// 36 bytes for the others (three render state values, three masks, three shader indices for the
// vertex, pixel and geometry slots). A shader index outside the shader table names no shader. The
// compiled shaders themselves are read only when a program that uses them is first created.

#include "core/object/Ptr.h"

#include <cstdint>

class DataStream;

constexpr uint32_t kShaderPackMagic = 0x844FF3C8u;
constexpr uint32_t kShaderPackHeaderSize = 20;
constexpr uint32_t kShaderPackShaderRecordSize = 28;
constexpr uint32_t kShaderPackProgramFixedSize = 36;
constexpr uint32_t kShaderPackOverrideSize = 12;
constexpr uint32_t kShaderPackGraphicsPassSize = 36;
constexpr uint32_t kShaderPackComputePassSize = 16;
// Counts and slots a program record may hold: the in-memory counts are 8 bits wide, and sampler
// overrides name one of the 79 texture parameters.
constexpr uint32_t kShaderPackMaxPasses = 255;
constexpr uint32_t kShaderPackMaxOverrides = 255;
constexpr uint32_t kShaderPackMaxTextureSlot = 78;

// The pack version of a platform id: 117 for PC (2) and Mac (6), 116 for Xbox (4) and XBOne (12),
// 133 for iPhone (7), 132 for Android (8), 120 for PS4 (11), 115 for any other.
uint32_t GetShaderPackVersion(int32_t platform);

struct ShaderPackHeader
{
    uint32_t mProgramCount = 0;
    uint32_t mShaderCount = 0;
    uint32_t mTablesEnd = 0;
};

// Reads the header from the stream's start. A wrong magic logs "Shader magic mismatch, found %d
// expected %d"; when checking, a version other than this build's logs "Shader pack version mismatch,
// found %d expected %d" (no line end on either). False on either, or when the stream ends early.
bool ReadShaderPackHeader(const Ptr<DataStream>& stream, bool checkVersion, ShaderPackHeader& header);

// Loads one pack into the effect cache: every program no earlier pack provided is registered,
// Released, holding the pack's container stream for its shaders' bytes. A pack that is not a
// container, has a bad header or whose tables are malformed (ending below the header or past the
// stream, a record running past the tables, more than 255 passes or overrides, an effect type or
// quality out of range, an override slot above 78) is refused whole with a message; what earlier
// packs registered stays. False without a cache.
bool LoadShaderPack(const Ptr<DataStream>& packStream);
