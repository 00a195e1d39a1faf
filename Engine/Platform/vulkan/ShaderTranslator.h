#pragma once

// Shader bytecode (DXBC containers of shader model 4 and 5) translated to SPIR-V for the Vulkan
// device, through vkd3d-shader, and kept by the blob's bytes: creating a shader from bytes already
// seen costs a lookup and a compare, not a translation.
//
// Where a shader finds what is bound to it (the device's descriptor set layouts follow this):
// - One descriptor set per stage: vertex 0, hull 1, domain 2, geometry 3, pixel 4 (a graphics
//   pipeline layout holds the five); compute uses set 0, the only stage of its pipeline.
// - Inside a set, bindings by register class, so that cb0, t0 and s0 never share one:
//     constant buffers b0-b13  -> bindings   0-13   uniform buffers, bound as dynamic uniform
//                                                   buffers (a bind's first constant and a
//                                                   WRITE_DISCARD map's place are the offset)
//     shader resources t0-t127 -> bindings  14-141  sampled images, or uniform texel buffers for
//                                                   buffer views
//     samplers s0-s15          -> bindings 142-157  samplers (separate from the images)
//     UAVs u0-u63              -> bindings 158-221  storage images, or storage texel buffers for
//                                                   buffer views
//     UAV counters of u0-u63   -> bindings 222-285  storage texel buffers of one R32_UINT
// - Input locations are the registers of the vertex shader's input signature: an input layout's
//   element goes to the location of the signature element of its semantic name and index.
//
// A blob is refused (E_INVALIDARG, and one line on stderr naming the first fault) when its
// container, checksum, program stage or signatures do not read, when vkd3d-shader cannot translate
// it, or when it loads from a typed UAV: such loads need the view's format in the shader, which the
// bytecode does not carry. Nothing is kept of a refused blob.

#include "d3d11/D3DCommon.h"
#include "d3d11/DxbcReader.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace vkshader
{

enum class RegisterClass : uint8_t
{
    ConstantBuffer,
    ShaderResource,
    Sampler,
    UnorderedAccess,
    UavCounter,
};

// The Vulkan descriptor type a binding takes (the device maps these to VkDescriptorType).
enum class DescriptorKind : uint8_t
{
    DynamicUniformBuffer,
    SampledImage,
    UniformTexelBuffer,
    Sampler,
    StorageImage,
    StorageTexelBuffer,
};

constexpr uint32_t kConstantBufferSlots = 14;
constexpr uint32_t kShaderResourceSlots = 128;
constexpr uint32_t kSamplerSlots = 16;
constexpr uint32_t kUavSlots = 64;

constexpr uint32_t kConstantBufferBindingBase = 0;
constexpr uint32_t kShaderResourceBindingBase = kConstantBufferBindingBase + kConstantBufferSlots;
constexpr uint32_t kSamplerBindingBase = kShaderResourceBindingBase + kShaderResourceSlots;
constexpr uint32_t kUavBindingBase = kSamplerBindingBase + kSamplerSlots;
constexpr uint32_t kUavCounterBindingBase = kUavBindingBase + kUavSlots;
constexpr uint32_t kBindingsPerSet = kUavCounterBindingBase + kUavSlots;
constexpr uint32_t kGraphicsDescriptorSets = 5;

// The descriptor set of a stage's bindings.
uint32_t DescriptorSetOf(dxbc::ProgramType stage);
// The binding of a register of a class inside its stage's set (reg below the class's slot count).
uint32_t BindingOf(RegisterClass registerClass, uint32_t reg);

struct ShaderBinding
{
    RegisterClass registerClass = RegisterClass::ConstantBuffer;
    uint32_t reg = 0;
    uint32_t binding = 0;
    DescriptorKind kind = DescriptorKind::DynamicUniformBuffer;
    // Constant buffers: the bytes the shader declares (16 per constant), the least range a bind
    // must cover.
    uint32_t constantBufferBytes = 0;
};

// An input signature element (as the vertex shader reads it).
struct SignatureInput
{
    std::string semantic;
    uint32_t semanticIndex = 0;
    uint32_t reg = 0; // the input's location
    uint32_t systemValue = 0;
    uint32_t componentType = 0; // 1 uint, 2 int, 3 float
    uint8_t mask = 0;
    uint8_t usedMask = 0;
};

struct TranslatedShader
{
    dxbc::ProgramType stage = dxbc::ProgramType::Vertex;
    uint32_t descriptorSet = 0;
    std::vector<uint32_t> spirv;         // entry point "main"
    std::vector<ShaderBinding> bindings; // in binding order
    std::vector<SignatureInput> inputs;  // the input signature, for vertex shaders
};

// The input signature of a vertex shader's bytecode (what CreateInputLayout receives), read by
// vkd3d-shader. False with the reason when the container or signature does not read.
bool ParseInputSignature(const void* bytecode, size_t length, std::vector<SignatureInput>* out,
                         std::string* why = nullptr);

class ShaderTranslator
{
public:
    ShaderTranslator();
    ~ShaderTranslator();
    ShaderTranslator(const ShaderTranslator&) = delete;
    ShaderTranslator& operator=(const ShaderTranslator&) = delete;

    // The translation of a blob created as a shader of the stage: S_OK with *out pointing at the
    // kept translation (valid as long as the translator), or E_INVALIDARG with *out null, the reason
    // in why (when given) and one line on stderr. Safe from any thread.
    HRESULT Translate(dxbc::ProgramType stage, const void* bytecode, size_t length, const TranslatedShader** out,
                      std::string* why = nullptr);

    size_t CachedCount() const;
    // Blobs checked and translated (or refused) anew so far; hits are not counted.
    uint64_t TranslationCount() const;

private:
    struct Entry;

    mutable std::mutex m_lock;
    // Keyed by the container's own checksum (a digest of every byte after it); an entry matches only
    // when all its bytes do.
    std::unordered_multimap<uint64_t, std::unique_ptr<Entry>> m_entries;
    uint64_t m_translations = 0;
};

} // namespace vkshader
