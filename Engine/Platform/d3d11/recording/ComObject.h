#pragma once

// The reference counting, interface queries and private data of the memory device's objects. An
// object answers the identifiers of its interface chain (listed by InterfaceChain) and a private
// identifier that yields the implementation itself; it is deleted at its last Release, when the
// interfaces kept as private data are released too.

#include "d3d11/D3D11.h"

#include <atomic>
#include <utility>
#include <vector>

namespace d3d11rec
{
// Identifiers compared as their 16 bytes at once (they have no padding): every query of a memory
// object compares several, and the field-by-field comparison costs more than the query's other work.
inline bool SameId(REFIID a, REFIID b)
{
    static_assert(sizeof(IID) == 16, "an identifier is 16 bytes with no padding");
    return __builtin_memcmp(&a, &b, sizeof(IID)) == 0;
}

template <class Interface>
struct InterfaceChain;

#define D3D11REC_CHAIN(Interface, ...)                         \
    template <>                                                \
    struct InterfaceChain<Interface>                           \
    {                                                          \
        static bool Answers(REFIID riid)                       \
        {                                                      \
            for (const IID* id : {&IID_IUnknown, __VA_ARGS__}) \
                if (SameId(*id, riid))                         \
                    return true;                               \
            return false;                                      \
        }                                                      \
    };

D3D11REC_CHAIN(ID3D11Buffer, &IID_ID3D11DeviceChild, &IID_ID3D11Resource, &IID_ID3D11Buffer)
D3D11REC_CHAIN(ID3D11Texture2D, &IID_ID3D11DeviceChild, &IID_ID3D11Resource, &IID_ID3D11Texture2D)
D3D11REC_CHAIN(ID3D11Texture3D, &IID_ID3D11DeviceChild, &IID_ID3D11Resource, &IID_ID3D11Texture3D)
D3D11REC_CHAIN(ID3D11ShaderResourceView, &IID_ID3D11DeviceChild, &IID_ID3D11View, &IID_ID3D11ShaderResourceView)
D3D11REC_CHAIN(ID3D11UnorderedAccessView, &IID_ID3D11DeviceChild, &IID_ID3D11View, &IID_ID3D11UnorderedAccessView)
D3D11REC_CHAIN(ID3D11RenderTargetView, &IID_ID3D11DeviceChild, &IID_ID3D11View, &IID_ID3D11RenderTargetView)
D3D11REC_CHAIN(ID3D11DepthStencilView, &IID_ID3D11DeviceChild, &IID_ID3D11View, &IID_ID3D11DepthStencilView)
D3D11REC_CHAIN(ID3D11SamplerState, &IID_ID3D11DeviceChild, &IID_ID3D11SamplerState)
D3D11REC_CHAIN(ID3D11BlendState, &IID_ID3D11DeviceChild, &IID_ID3D11BlendState)
D3D11REC_CHAIN(ID3D11DepthStencilState, &IID_ID3D11DeviceChild, &IID_ID3D11DepthStencilState)
D3D11REC_CHAIN(ID3D11RasterizerState, &IID_ID3D11DeviceChild, &IID_ID3D11RasterizerState)
D3D11REC_CHAIN(ID3D11Query, &IID_ID3D11DeviceChild, &IID_ID3D11Asynchronous, &IID_ID3D11Query)
D3D11REC_CHAIN(ID3D11VertexShader, &IID_ID3D11DeviceChild, &IID_ID3D11VertexShader)
D3D11REC_CHAIN(ID3D11HullShader, &IID_ID3D11DeviceChild, &IID_ID3D11HullShader)
D3D11REC_CHAIN(ID3D11DomainShader, &IID_ID3D11DeviceChild, &IID_ID3D11DomainShader)
D3D11REC_CHAIN(ID3D11GeometryShader, &IID_ID3D11DeviceChild, &IID_ID3D11GeometryShader)
D3D11REC_CHAIN(ID3D11PixelShader, &IID_ID3D11DeviceChild, &IID_ID3D11PixelShader)
D3D11REC_CHAIN(ID3D11ComputeShader, &IID_ID3D11DeviceChild, &IID_ID3D11ComputeShader)
D3D11REC_CHAIN(ID3D11InputLayout, &IID_ID3D11DeviceChild, &IID_ID3D11InputLayout)
D3D11REC_CHAIN(IDXGIAdapter1, &IID_IDXGIObject, &IID_IDXGIAdapter, &IID_IDXGIAdapter1)
D3D11REC_CHAIN(IDXGIFactory2, &IID_IDXGIObject, &IID_IDXGIFactory, &IID_IDXGIFactory2)
D3D11REC_CHAIN(IDXGISwapChain1, &IID_IDXGIObject, &IID_IDXGISwapChain, &IID_IDXGISwapChain1)
D3D11REC_CHAIN(IDXGIOutput, &IID_IDXGIObject, &IID_IDXGIOutput)
#undef D3D11REC_CHAIN

// The identifier under which a memory object answers with its implementation (no reference added).
extern const IID kMemoryObjectId;

// Interface private data: each kept interface holds one reference until replaced or the owner goes.
class PrivateInterfaces
{
public:
    ~PrivateInterfaces()
    {
        for (auto& [name, data] : mEntries)
            if (data)
                data->Release();
    }
    HRESULT Set(REFGUID name, const IUnknown* data)
    {
        IUnknown* kept = const_cast<IUnknown*>(data);
        if (kept)
            kept->AddRef();
        for (auto& [existing, old] : mEntries)
            if (existing == name)
            {
                if (old)
                    old->Release();
                old = kept;
                return S_OK;
            }
        mEntries.emplace_back(name, kept);
        return S_OK;
    }

private:
    std::vector<std::pair<GUID, IUnknown*>> mEntries;
};

template <class Interface>
class ComObject : public Interface
{
public:
    HRESULT QueryInterface(REFIID riid, void** object) override
    {
        if (!object)
            return E_POINTER;
        if (SameId(riid, kMemoryObjectId))
        {
            *object = Implementation();
            return *object ? S_OK : E_NOINTERFACE;
        }
        if (!InterfaceChain<Interface>::Answers(riid))
        {
            *object = nullptr;
            return E_NOINTERFACE;
        }
        AddRef();
        *object = static_cast<Interface*>(this);
        return S_OK;
    }
    ULONG AddRef() override { return ++mReferences; }
    ULONG Release() override
    {
        ULONG left = --mReferences;
        if (left == 0)
            delete this;
        return left;
    }
    HRESULT SetPrivateDataInterface(REFGUID name, const IUnknown* data) override { return mPrivate.Set(name, data); }
    virtual ~ComObject() = default;

protected:
    // What the private identifier yields: null unless the object has an implementation to show.
    virtual void* Implementation() { return nullptr; }

private:
    std::atomic<ULONG> mReferences{1};
    PrivateInterfaces mPrivate;
};
} // namespace d3d11rec
