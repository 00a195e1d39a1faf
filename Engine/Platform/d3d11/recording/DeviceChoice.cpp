// The choice of implementation behind the recorder, and the frame dumps of swap chains.

#include "d3d11/DeviceChoice.h"

#include "d3d11/recording/MemoryDevice.h"
#include "d3d11/recording/MemoryObjects.h"
#include "image/PngFile.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <new>

namespace d3d11choice
{
namespace
{
HRESULT MakeMemoryDevice(D3D_FEATURE_LEVEL level, ID3D11Device1** device, ID3D11DeviceContext1** context,
                         std::string& missing)
{
    d3d11rec::AdapterConfig chosen;
    {
        d3d11rec::State& state = d3d11rec::GetState();
        std::lock_guard<std::mutex> guard(state.lock);
        if (state.adapters.empty())
        {
            missing = "no adapter is configured";
            return DXGI_ERROR_UNSUPPORTED;
        }
        chosen = state.adapters.front();
    }
    d3d11rec::MemoryDevice* memory = new (std::nothrow) d3d11rec::MemoryDevice(chosen, level);
    if (!memory)
        return E_OUTOFMEMORY;
    memory->GetImmediateContext1(context);
    *device = memory;
    return S_OK;
}

// The memory device keeps tight rows; 8-bit RGBA and BGRA surfaces are read, others are not.
bool ReadMemoryRgba8(ID3D11Texture2D* texture, std::vector<uint8_t>& pixels, UINT& width, UINT& height)
{
    d3d11rec::MemoryResource* memory = d3d11rec::AsMemoryResource(texture);
    if (!memory || memory->subresources.empty())
        return false;
    D3D11_TEXTURE2D_DESC desc{};
    texture->GetDesc(&desc);
    const bool rgba = desc.Format == DXGI_FORMAT_R8G8B8A8_UNORM || desc.Format == DXGI_FORMAT_R8G8B8A8_UNORM_SRGB;
    const bool bgra = desc.Format == DXGI_FORMAT_B8G8R8A8_UNORM || desc.Format == DXGI_FORMAT_B8G8R8A8_UNORM_SRGB;
    const d3d11rec::Subresource& top = memory->subresources[0];
    if ((!rgba && !bgra) || top.bytes.Size() != static_cast<size_t>(desc.Width) * desc.Height * 4)
        return false;
    pixels = top.bytes.ToVector();
    if (bgra)
        for (size_t i = 0; i + 3 < pixels.size(); i += 4)
            std::swap(pixels[i], pixels[i + 2]);
    width = desc.Width;
    height = desc.Height;
    return true;
}

D3D_FEATURE_LEVEL MemoryHighestLevel()
{
    d3d11rec::State& state = d3d11rec::GetState();
    std::lock_guard<std::mutex> guard(state.lock);
    return state.adapters.empty() ? D3D_FEATURE_LEVEL{} : state.adapters.front().highestLevel;
}

const Implementation kRecording{"recording", &MemoryHighestLevel, &MakeMemoryDevice, &ReadMemoryRgba8, nullptr};

std::atomic<const Implementation*> gImplementation{nullptr};

struct Dumps
{
    std::mutex lock;
    std::vector<FrameDump> dumps;
    uint32_t presents = 0;
};

Dumps& GetDumps()
{
    static Dumps sDumps;
    return sDumps;
}
} // namespace

bool AnswerAsAdapterOf(const Implementation& implementation, std::string& error)
{
    const D3D_FEATURE_LEVEL level = implementation.highestLevel();
    ID3D11Device1* device = nullptr;
    ID3D11DeviceContext1* context = nullptr;
    std::string missing;
    const HRESULT made =
        level == 0 ? DXGI_ERROR_UNSUPPORTED : implementation.makeDevice(level, &device, &context, missing);
    if (FAILED(made) || !device || !context)
    {
        error = std::string("no ") + implementation.name + " device to take adapter answers from" +
                (missing.empty() ? "" : ": " + missing);
        if (context)
            context->Release();
        if (device)
            device->Release();
        return false;
    }
    d3d11rec::AdapterConfig config;
    config.highestLevel = level;
    IDXGIDevice* dxgi = nullptr;
    IDXGIAdapter* adapter = nullptr;
    IDXGIAdapter1* adapter1 = nullptr;
    DXGI_ADAPTER_DESC1 desc{};
    bool described = SUCCEEDED(device->QueryInterface(IID_IDXGIDevice, reinterpret_cast<void**>(&dxgi))) &&
                     SUCCEEDED(dxgi->GetAdapter(&adapter)) &&
                     SUCCEEDED(adapter->QueryInterface(IID_IDXGIAdapter1, reinterpret_cast<void**>(&adapter1))) &&
                     SUCCEEDED(adapter1->GetDesc1(&desc));
    for (IUnknown* object : std::initializer_list<IUnknown*>{adapter1, adapter, dxgi})
        if (object)
            object->Release();
    if (described)
    {
        config.description.assign(desc.Description);
        config.vendorId = desc.VendorId;
        config.deviceId = desc.DeviceId;
        config.dedicatedVideoMemory = desc.DedicatedVideoMemory;
        config.sharedSystemMemory = desc.SharedSystemMemory;
        config.software = (desc.Flags & DXGI_ADAPTER_FLAG_SOFTWARE) != 0;
    }
    D3D11_FEATURE_DATA_D3D11_OPTIONS options{};
    const bool optionsRead =
        SUCCEEDED(device->CheckFeatureSupport(D3D11_FEATURE_D3D11_OPTIONS, &options, sizeof(options)));
    // Every format the interfaces name, DXGI_FORMAT_UNKNOWN to the last.
    std::vector<uint32_t> support(static_cast<size_t>(DXGI_FORMAT_B4G4R4A4_UNORM) + 1, 0);
    for (size_t format = 0; format < support.size(); ++format)
    {
        UINT bits = 0;
        if (SUCCEEDED(device->CheckFormatSupport(static_cast<DXGI_FORMAT>(format), &bits)))
            support[format] = bits;
    }
    context->Release();
    device->Release();
    if (!described || !optionsRead)
    {
        error = std::string("the ") + implementation.name + " device does not describe its adapter";
        return false;
    }
    d3d11rec::State& state = d3d11rec::GetState();
    std::lock_guard<std::mutex> guard(state.lock);
    state.adapters = {config};
    state.options = options;
    state.formatSupport = std::move(support);
    return true;
}

void SetImplementation(const Implementation* implementation)
{
    gImplementation.store(implementation, std::memory_order_release);
}

const Implementation& CurrentImplementation()
{
    const Implementation* installed = gImplementation.load(std::memory_order_acquire);
    return installed ? *installed : kRecording;
}

bool ParseFrameDump(const std::string& text, FrameDump& dump)
{
    const size_t colon = text.find(':');
    if (colon == std::string::npos || colon == 0 || colon + 1 >= text.size())
        return false;
    const std::string number = text.substr(0, colon);
    if (number.find_first_not_of("0123456789") != std::string::npos || number.size() > 9)
        return false;
    const unsigned long present = std::strtoul(number.c_str(), nullptr, 10);
    if (present == 0)
        return false;
    dump.present = static_cast<uint32_t>(present);
    dump.file = text.substr(colon + 1);
    return true;
}

void AddFrameDump(const FrameDump& dump)
{
    Dumps& dumps = GetDumps();
    std::lock_guard<std::mutex> guard(dumps.lock);
    dumps.dumps.push_back(dump);
}

void ClearFrameDumps()
{
    Dumps& dumps = GetDumps();
    std::lock_guard<std::mutex> guard(dumps.lock);
    dumps.dumps.clear();
    dumps.presents = 0;
}

bool NotePresentForDumps(ID3D11Texture2D* backBuffer)
{
    std::vector<std::string> files;
    {
        Dumps& dumps = GetDumps();
        std::lock_guard<std::mutex> guard(dumps.lock);
        ++dumps.presents;
        for (const FrameDump& dump : dumps.dumps)
            if (dump.present == dumps.presents)
                files.push_back(dump.file);
    }
    if (files.empty())
        return true;
    image::RgbaImage picture;
    const Implementation& implementation = CurrentImplementation();
    if (!backBuffer || !implementation.readRgba8 ||
        !implementation.readRgba8(backBuffer, picture.pixels, picture.width, picture.height))
    {
        std::fprintf(stderr, "engine: the back buffer cannot be read for a frame dump\n");
        return false;
    }
    bool written = true;
    for (const std::string& file : files)
    {
        std::string error;
        // What a screen shows: the colour, whatever alpha the frame left in the back buffer.
        if (!image::WriteRgbPngFile(file, picture, error))
        {
            std::fprintf(stderr, "engine: frame dump: %s\n", error.c_str());
            written = false;
        }
    }
    return written;
}
} // namespace d3d11choice
