#pragma once

// A texture on the Direct3D 11 device: the device texture (2D, cube, array or 3D, with all or only
// the smaller part of its mip chain), the bind flags it was made with, and caches of the views made
// of it. Views are made on first request and kept until the device texture is released or swapped.
// Locks hand out a CPU copy of one surface (or, for System textures, the mapped surface) and upload
// it when they end. One thread at a time uses a given texture.

#include "containers/DArray.h"
#include "render/d3d11/QXTextureBase.h"

#include <cstdint>

struct ID3D11Device1;
struct ID3D11Resource;
struct ID3D11Texture2D;
struct ID3D11ShaderResourceView;
struct ID3D11UnorderedAccessView;
struct ID3D11RenderTargetView;
struct ID3D11DepthStencilView;

class QXTexture_DX11 : public QXTextureBase
{
public:
    struct SRView
    {
        ID3D11ShaderResourceView* mpView;
        QXTextureViewParams mKey;
        uint32_t mSRGB;
    };
    struct UAView
    {
        ID3D11UnorderedAccessView* mpView;
        QXTextureViewParams mKey;
    };
    struct RTView
    {
        ID3D11RenderTargetView* mpView;
        uint32_t mMip;
        uint32_t mSlice;
        uint32_t mSRGB;
    };
    struct DSView
    {
        ID3D11DepthStencilView* mpView;
        uint32_t mMip;
        uint32_t mSlice;
    };

    QXTexture_DX11() = default;
    ~QXTexture_DX11();

    // Creates the device texture from the description, leaving out the largest `skip` mips; params
    // (or null) only choose the typed format. The old device texture goes in every case. False,
    // with no device texture, for a format or sample count the device lacks, a layout outside 0 to 4,
    // a skip that leaves no mip, or a device refusal.
    bool CreateD3DTexture(const QXTextureCreateParams* params, uint32_t skip);
    // Takes format, usage, sizes, access mode, gamma, multisampling, layout and memory category from
    // the parameters, then creates the whole chain.
    bool CreateFromParams(const QXTextureCreateParams& params);
    // Creates the device texture with the smallest mipCount mips when there is none; whether one
    // exists.
    bool EnsureD3DTexture(uint32_t mipCount);
    // Releases the device texture and every cached view.
    void ReleaseD3DTexture();
    // Releases this texture's device objects, then takes over the other's.
    void SwapD3DTexture(QXTexture_DX11& other);
    // Wraps an existing 2D texture (the back buffer): a render target of its size and format.
    void SetFromD3DTexture(ID3D11Texture2D* texture);
    // Wraps an existing array texture of one mip.
    void SetFromD3DArrayTexture(ID3D11Texture2D* texture, int32_t format, uint32_t width, uint32_t height);
    bool HasD3DTexture() const { return mpTexture != nullptr; }
    // The last creation failed for a reason other than the device running out of memory (a
    // description the device refuses, a format or layout it cannot make): trying again cannot
    // succeed. Cleared by the next creation and by releasing the device texture.
    bool IsRefusedByDevice() const { return mbRefusedByDevice; }
    ID3D11Resource* GetD3DTexture() const { return mpTexture; }
    uint32_t GetBindFlags() const { return mBindFlags; }

    // The view, made on first request; null when the texture lacks the bind flag or the device
    // refuses.
    ID3D11ShaderResourceView* GetShaderResourceView(ID3D11Device1* device, const QXTextureViewParams& key,
                                                    bool allowSRGB);
    ID3D11UnorderedAccessView* GetUnorderedAccessView(ID3D11Device1* device, const QXTextureViewParams& key);
    ID3D11RenderTargetView* GetRenderTargetView(ID3D11Device1* device, uint32_t mip, uint32_t slice, bool allowSRGB);
    ID3D11DepthStencilView* GetDepthStencilView(ID3D11Device1* device, uint32_t mip, uint32_t slice);

    // Locks one surface for a request whose allocator and format are resolved. False for a request
    // the texture cannot have (see ComputeTextureLockLayout) or a level that is not allocated (unless
    // the request skips residency checks). The region's data is null when the mapping or the
    // allocation failed; callers check it.
    bool LockRegion(QXTextureLockedRegion& region, const QXTextureLockParams& request);
    // Ends a lock: unmaps, or uploads when asked, then frees the CPU copy.
    void UploadRegion(QXTextureLockedRegion& region);

    DArray<SRView> mSRViews;
    DArray<UAView> mUAViews;
    DArray<RTView> mRTViews;
    DArray<DSView> mDSViews;

private:
    void ReleaseViews();
    // GetShaderResourceView's making of a view no entry holds yet, apart from the look-up most
    // binds end at.
    ID3D11ShaderResourceView* MakeShaderResourceView(ID3D11Device1* device, const QXTextureViewParams& key, bool srgb);
    // Whether a lock of this region maps the device texture (System textures in their own format).
    bool LockMaps(int32_t format) const;

    ID3D11Resource* mpTexture = nullptr;
    uint32_t mBindFlags = 0;
    // The device subresource of the current mapping, -1 when none.
    int32_t mMappedSubresource = -1;
    bool mbRefusedByDevice = false;
};

// Deletes the texture an owner slot holds and clears the slot.
void DeleteOwnedTexture(QXTexture_DX11*& slot);
