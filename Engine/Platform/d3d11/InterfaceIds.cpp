// The interface identifiers. The values are this engine's own: every implementation of these
// interfaces compares them by name, never by a number taken from elsewhere.

#include "d3d11/D3D11.h"

namespace
{
constexpr GUID EngineInterfaceId(uint32_t index)
{
    return GUID{0x7e3d1100u + index, 0xd311, 0x4e11, {0x80, 0x00, 0x65, 0x6e, 0x67, 0x69, 0x6e, 0x65}};
}
} // namespace

const IID IID_IUnknown = {0x00000000, 0x0000, 0x0000, {0xc0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
const IID IID_IDXGIObject = EngineInterfaceId(1);
const IID IID_IDXGIAdapter = EngineInterfaceId(2);
const IID IID_IDXGIAdapter1 = EngineInterfaceId(3);
const IID IID_IDXGIDevice = EngineInterfaceId(4);
const IID IID_IDXGIDevice1 = EngineInterfaceId(5);
const IID IID_IDXGIOutput = EngineInterfaceId(6);
const IID IID_IDXGISwapChain = EngineInterfaceId(7);
const IID IID_IDXGISwapChain1 = EngineInterfaceId(8);
const IID IID_IDXGIFactory = EngineInterfaceId(9);
const IID IID_IDXGIFactory2 = EngineInterfaceId(37);
const IID IID_ID3D11DeviceChild = EngineInterfaceId(10);
const IID IID_ID3D11Resource = EngineInterfaceId(11);
const IID IID_ID3D11Buffer = EngineInterfaceId(12);
const IID IID_ID3D11Texture2D = EngineInterfaceId(13);
const IID IID_ID3D11Texture3D = EngineInterfaceId(14);
const IID IID_ID3D11View = EngineInterfaceId(15);
const IID IID_ID3D11ShaderResourceView = EngineInterfaceId(16);
const IID IID_ID3D11UnorderedAccessView = EngineInterfaceId(17);
const IID IID_ID3D11RenderTargetView = EngineInterfaceId(18);
const IID IID_ID3D11DepthStencilView = EngineInterfaceId(19);
const IID IID_ID3D11SamplerState = EngineInterfaceId(20);
const IID IID_ID3D11BlendState = EngineInterfaceId(21);
const IID IID_ID3D11DepthStencilState = EngineInterfaceId(22);
const IID IID_ID3D11RasterizerState = EngineInterfaceId(23);
const IID IID_ID3D11Asynchronous = EngineInterfaceId(24);
const IID IID_ID3D11Query = EngineInterfaceId(25);
const IID IID_ID3D11VertexShader = EngineInterfaceId(26);
const IID IID_ID3D11HullShader = EngineInterfaceId(27);
const IID IID_ID3D11DomainShader = EngineInterfaceId(28);
const IID IID_ID3D11GeometryShader = EngineInterfaceId(29);
const IID IID_ID3D11PixelShader = EngineInterfaceId(30);
const IID IID_ID3D11ComputeShader = EngineInterfaceId(31);
const IID IID_ID3D11InputLayout = EngineInterfaceId(32);
const IID IID_ID3D11DeviceContext = EngineInterfaceId(33);
const IID IID_ID3D11DeviceContext1 = EngineInterfaceId(34);
const IID IID_ID3D11Device = EngineInterfaceId(35);
const IID IID_ID3D11Device1 = EngineInterfaceId(36);
