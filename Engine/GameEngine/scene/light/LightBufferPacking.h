#pragma once

// Writes frame lights into the light tables of the uniform blocks: "BufferLightEnvData_High" (128
// lights) and "BufferLightEnvData_Medium" (64) in their compact form of halves, bytes and 16-bit
// positions, and "BufferLightEnvData_Medium2" (one object's four lights) at full precision. The
// entries are four 32-bit words; the array places come from the blocks' layouts.

#include <cstdint>

#include "core/math/Matrix4.h"
#include "core/math/Vector3.h"

struct FrameLightRecord;

// Light-environment modes: 0 clusters on the GPU and quantises positions, 1 keeps float positions.
enum : int32_t
{
    eLightEnvMode_Gpu = 0,
    eLightEnvMode_Cpu = 1,
};

struct LightEnvDataArrays
{
    uint32_t* mpPosition = nullptr;
    uint32_t* mpDirection = nullptr;
    uint32_t* mpColor = nullptr;
    uint32_t* mpShadowViewport = nullptr;
    uint32_t* mpShadowMatrix = nullptr;
    uint32_t mPositionCount = 0; // entries; the colour and viewport arrays have as many
    uint32_t mDirectionCount = 0;
    uint32_t mShadowMatrixCount = 0;
};

// The arrays of a block of the named type ("BufferLightEnvData_High" or "BufferLightEnvData_Medium");
// false, with the arrays left null, for any other name.
bool GetLightEnvDataArrays(LightEnvDataArrays& out, uint32_t* block, const char* bufferName);

// Mode 0 maps positions into 0..1 (p x scale + bias) before they are stored as 16-bit fractions.
struct LightPositionQuantisation
{
    Vector3 mScale = Vector3(1.0f, 1.0f, 1.0f);
    Vector3 mBias;
};

// The position, colour and (spot lights) direction entries of the light at slot. False, writing
// nothing, when the slot lies beyond the position array or a spot light's slot beyond the direction
// array.
bool PackLightEnvData(const LightEnvDataArrays& arrays, uint32_t slot, const FrameLightRecord& light, int32_t mode,
                      const LightPositionQuantisation& quantisation);

// A light's shadow as the tables see it: its atlas rectangle (fractions of the atlas), its array
// index (-1: none) and its matrices (a spot light's one, or a point light's four tetrahedral faces).
struct LightShadowRecord
{
    int32_t mArrayIndex = -1;
    float mSize = 0.0f;
    float mX = 0.0f;
    float mY = 0.0f;
    Matrix4 mMatrices[4];
};

// The three 8-bit shadow indices the light manager gives each light (-1: none); d counts only for a
// stationary light in mode 1.
struct LightShadowIndices
{
    int32_t mC = -1;
    int32_t mD = -1;
    int32_t mE = -1;
};

// The shadow viewport entry and the two shadow matrix entries of the light at slot (shadow may be
// null). False, writing nothing, when the slot lies beyond the arrays.
bool PackLightEnvShadowData(const LightEnvDataArrays& arrays, uint32_t slot, const FrameLightRecord& light,
                            const LightShadowRecord* shadow, int32_t mode, const LightShadowIndices& indices);

// One of an object's four lights (index 0..3) into a "BufferLightEnvData_Medium2" block (120 floats);
// the component of the shadow layer row named by shadowChannel (0..3) is set to 1, none for a light
// without a channel (-1). The count, the shadow array indices and the shadow matrices are the
// caller's. False for an index beyond 3 or a channel outside -1..3.
bool PackLightParameters(float* block, uint32_t index, const FrameLightRecord& light, int32_t shadowChannel);
