#pragma once

// A recording Direct3D 11 device for the shader fuzz targets, made once and kept for the whole run
// (calls counted, not logged): shaders and input layouts are created from fuzzed bytecode, and after
// each input every object made must be gone and every refusal must have left exactly one
// validation message. Needs the recording control (cmake/Fuzz.cmake defines it for these targets).

#include "FuzzSupport.h"
#include "d3d11/D3D11.h"
#include "d3d11/DxbcReader.h"
#include "d3d11/recording/RecordingControl.h"

#include <cstdio>
#include <cstdlib>

struct FuzzShaderOutcomes
{
    uint64_t created = 0;
    uint64_t refused = 0;
};

inline FuzzShaderOutcomes& GetFuzzShaderOutcomes()
{
    static FuzzShaderOutcomes outcomes;
    return outcomes;
}

inline ID3D11Device* GetFuzzRecordingDevice()
{
    static ID3D11Device* device = [] {
        d3d11rec::ResetRecording();
        d3d11rec::SetLogMode(d3d11rec::LogMode::CountOnly);
        ID3D11Device* made = nullptr;
        const D3D_FEATURE_LEVEL level = D3D_FEATURE_LEVEL_11_1;
        RequireFuzzSetUp(SUCCEEDED(D3D11CreateDevice(nullptr, D3D_DRIVER_TYPE_HARDWARE, nullptr, 0, &level, 1,
                                                     D3D11_SDK_VERSION, &made, nullptr, nullptr)),
                         "recording device");
        return made;
    }();
    return device;
}

// The live objects of the device alone, counted once it exists.
inline size_t FuzzDeviceBaseline()
{
    static const size_t baseline = (GetFuzzRecordingDevice(), d3d11rec::Census().size());
    return baseline;
}

// Counts an answer of the device: made (and released at once) or refused with one message. Any
// other answer, or a refusal without its message, is a fault.
inline void NoteFuzzCreation(HRESULT result, ID3D11DeviceChild* made)
{
    if (result == S_OK && made)
    {
        made->Release();
        ++GetFuzzShaderOutcomes().created;
    }
    else if (result == E_INVALIDARG && !made && d3d11rec::Messages().size() == 1)
        ++GetFuzzShaderOutcomes().refused;
    else
        std::abort();
    d3d11rec::ClearMessages();
}

inline void CreateFuzzShader(dxbc::ProgramType stage, const void* bytecode, size_t size)
{
    ID3D11Device* device = GetFuzzRecordingDevice();
    ID3D11DeviceChild* made = nullptr;
    HRESULT result = E_FAIL;
    switch (stage)
    {
    case dxbc::ProgramType::Vertex:
        result = device->CreateVertexShader(bytecode, size, nullptr, reinterpret_cast<ID3D11VertexShader**>(&made));
        break;
    case dxbc::ProgramType::Pixel:
        result = device->CreatePixelShader(bytecode, size, nullptr, reinterpret_cast<ID3D11PixelShader**>(&made));
        break;
    case dxbc::ProgramType::Compute:
        result = device->CreateComputeShader(bytecode, size, nullptr, reinterpret_cast<ID3D11ComputeShader**>(&made));
        break;
    default:
        result = device->CreateGeometryShader(bytecode, size, nullptr, reinterpret_cast<ID3D11GeometryShader**>(&made));
        break;
    }
    NoteFuzzCreation(result, made);
}

// After an input: nothing the input made may still be alive.
inline void CheckFuzzDeviceEmpty()
{
    if (d3d11rec::Census().size() != FuzzDeviceBaseline())
        std::abort();
}

inline void PrintFuzzShaderOutcomes()
{
    const FuzzShaderOutcomes& outcomes = GetFuzzShaderOutcomes();
    std::fprintf(stderr, "device creations: %llu made, %llu refused\n", (unsigned long long)outcomes.created,
                 (unsigned long long)outcomes.refused);
}
