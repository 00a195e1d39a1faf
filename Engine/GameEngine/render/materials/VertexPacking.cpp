#include "render/materials/VertexPacking.h"

#include "core/math/HalfFloat.h"

#include <cstring>

namespace
{

// Scales, clamps to [low, high] and truncates toward zero. A NaN fails the lower comparison and
// becomes `low` before the conversion (converting a NaN to an integer is undefined): the lowest
// value for signed results, 0 for unsigned ones.
template <class Int>
inline Int ScaleClampTruncate(float value, float scale, float low, float high)
{
    float scaled = value * scale;
    scaled = scaled >= low ? scaled : low;
    scaled = scaled > high ? high : scaled;
    return static_cast<Int>(scaled);
}

// Clamps to -1..1, NaN taken as the lowest value as the signed converters take it.
inline float ClampUnitSigned(float value)
{
    value = value >= -1.0f ? value : -1.0f;
    return value > 1.0f ? 1.0f : value;
}

// A signed field: above zero scaled by `positiveScale`, otherwise by `negativeScale` (so -1 reaches
// the field's lowest value), as two's complement in `mask`.
inline uint32_t SignedField(float value, float positiveScale, float negativeScale, uint32_t mask)
{
    const int32_t field =
        value > 0.0f ? static_cast<int32_t>(value * positiveScale) : -static_cast<int32_t>(value * -negativeScale);
    return static_cast<uint32_t>(field) & mask;
}

template <class T>
inline void StoreAt(unsigned char* destination, size_t index, T value)
{
    std::memcpy(destination + index * sizeof(T), &value, sizeof(T));
}

template <class T, T (*Convert)(float)>
inline void ConvertComponents(unsigned char* destination, const float* source, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        StoreAt<T>(destination, i, Convert(source[i]));
}

inline uint16_t HalfOf(float value)
{
    return FloatToHalf(value);
}

inline float FloatOf(float value)
{
    return value;
}

inline uint16_t Swap16(uint16_t v)
{
    return static_cast<uint16_t>((v >> 8) | (v << 8));
}

inline uint32_t Swap32(uint32_t v)
{
    return (v >> 24) | ((v >> 8) & 0xFF00u) | ((v << 8) & 0xFF0000u) | (v << 24);
}

template <class T, T (*Swap)(T)>
void SwapEach(unsigned char* element, uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i)
    {
        T value;
        std::memcpy(&value, element + i * sizeof(T), sizeof(T));
        value = Swap(value);
        std::memcpy(element + i * sizeof(T), &value, sizeof(T));
    }
}

} // namespace

int16_t ClampToS16(float value)
{
    return ScaleClampTruncate<int16_t>(value, 1.0f, -32768.0f, 32767.0f);
}

int8_t ClampToS8(float value)
{
    return ScaleClampTruncate<int8_t>(value, 1.0f, -128.0f, 127.0f);
}

int16_t ToSN16(float value)
{
    return ScaleClampTruncate<int16_t>(value, 32767.0f, -32768.0f, 32767.0f);
}

int8_t ToSN8(float value)
{
    return ScaleClampTruncate<int8_t>(value, 127.0f, -128.0f, 127.0f);
}

uint16_t ClampToU16(float value)
{
    return ScaleClampTruncate<uint16_t>(value, 1.0f, 0.0f, 65535.0f);
}

uint8_t ClampToU8(float value)
{
    return ScaleClampTruncate<uint8_t>(value, 1.0f, 0.0f, 255.0f);
}

uint16_t ToUN16(float value)
{
    return ScaleClampTruncate<uint16_t>(value, 65535.0f, 0.0f, 65535.0f);
}

uint8_t ToUN8(float value)
{
    return ScaleClampTruncate<uint8_t>(value, 255.0f, 0.0f, 255.0f);
}

uint32_t PackSN11SN11SN10(float x, float y, float z)
{
    return SignedField(ClampUnitSigned(x), 1023.0f, 1024.0f, 0x7FFu) |
           (SignedField(ClampUnitSigned(y), 1023.0f, 1024.0f, 0x7FFu) << 11) |
           (SignedField(ClampUnitSigned(z), 511.0f, 512.0f, 0x3FFu) << 22);
}

uint32_t PackSN10x3S2(float x, float y, float z, float w)
{
    const auto field = [](float v) {
        return static_cast<uint32_t>(static_cast<int32_t>(ClampUnitSigned(v) * 511.0f)) & 0x3FFu;
    };
    const uint32_t top = static_cast<uint32_t>(static_cast<int32_t>(ClampUnitSigned(w))) & 0x3u;
    return field(x) | (field(y) << 10) | (field(z) << 20) | (top << 30);
}

namespace
{

// One element writer per kind of format; the strided loop picks the writer once.
template <class T, T (*Convert)(float), uint32_t Count>
struct ComponentWriter
{
    static void Write(unsigned char* out, const float* source) { ConvertComponents<T, Convert>(out, source, Count); }

    // Four-component elements packed back to back are one run of scalars, converted in one loop.
    static bool WriteRun(unsigned char* out, const float* sources, uint32_t count, size_t stride)
    {
        if (Count != 4 || stride != sizeof(T) * 4)
            return false;
        ConvertComponents<T, Convert>(out, sources, static_cast<size_t>(count) * 4);
        return true;
    }
};

struct ElementWriter
{
    static bool WriteRun(unsigned char*, const float*, uint32_t, size_t) { return false; }
};

struct BgraWriter : ElementWriter
{
    static void Write(unsigned char* out, const float* source)
    {
        const float swapped[4] = {source[2], source[1], source[0], source[3]};
        ConvertComponents<uint8_t, &ToUN8>(out, swapped, 4);
    }
};

struct SN11SN11SN10Writer : ElementWriter
{
    static void Write(unsigned char* out, const float* source)
    {
        StoreAt<uint32_t>(out, 0, PackSN11SN11SN10(source[0], source[1], source[2]));
    }
};

struct SN10x3S2Writer : ElementWriter
{
    static void Write(unsigned char* out, const float* source)
    {
        StoreAt<uint32_t>(out, 0, PackSN10x3S2(source[0], source[1], source[2], source[3]));
    }
};

template <class Writer>
void WriteElements(unsigned char* base, const float* sources, uint32_t count, size_t stride)
{
    if (Writer::WriteRun(base, sources, count, stride))
        return;
    for (uint32_t i = 0; i < count; ++i)
        Writer::Write(base + i * stride, sources + static_cast<size_t>(i) * 4);
}

} // namespace

void ConvertToVertexFormatStrided(void* destination, const float* sources, uint32_t count, GFXPlatformFormat format,
                                  uint32_t strideBytes, uint32_t offsetBytes)
{
    unsigned char* base = static_cast<unsigned char*>(destination) + offsetBytes;
    const size_t stride = strideBytes;
    switch (format)
    {
    case eGFXPlatformFormat_F32:
        WriteElements<ComponentWriter<float, &FloatOf, 1>>(base, sources, count, stride);
        break;
    case eGFXPlatformFormat_F32x2:
        WriteElements<ComponentWriter<float, &FloatOf, 2>>(base, sources, count, stride);
        break;
    case eGFXPlatformFormat_F32x3:
        WriteElements<ComponentWriter<float, &FloatOf, 3>>(base, sources, count, stride);
        break;
    case eGFXPlatformFormat_F32x4:
        WriteElements<ComponentWriter<float, &FloatOf, 4>>(base, sources, count, stride);
        break;
    case eGFXPlatformFormat_F16x2:
        WriteElements<ComponentWriter<uint16_t, &HalfOf, 2>>(base, sources, count, stride);
        break;
    case eGFXPlatformFormat_F16x4:
        WriteElements<ComponentWriter<uint16_t, &HalfOf, 4>>(base, sources, count, stride);
        break;
    case eGFXPlatformFormat_S16x2:
        WriteElements<ComponentWriter<int16_t, &ClampToS16, 2>>(base, sources, count, stride);
        break;
    case eGFXPlatformFormat_S16x4:
        WriteElements<ComponentWriter<int16_t, &ClampToS16, 4>>(base, sources, count, stride);
        break;
    case eGFXPlatformFormat_U16x2:
        WriteElements<ComponentWriter<uint16_t, &ClampToU16, 2>>(base, sources, count, stride);
        break;
    case eGFXPlatformFormat_U16x4:
        WriteElements<ComponentWriter<uint16_t, &ClampToU16, 4>>(base, sources, count, stride);
        break;
    case eGFXPlatformFormat_SN16x2:
        WriteElements<ComponentWriter<int16_t, &ToSN16, 2>>(base, sources, count, stride);
        break;
    case eGFXPlatformFormat_SN16x4:
        WriteElements<ComponentWriter<int16_t, &ToSN16, 4>>(base, sources, count, stride);
        break;
    case eGFXPlatformFormat_UN16x2:
        WriteElements<ComponentWriter<uint16_t, &ToUN16, 2>>(base, sources, count, stride);
        break;
    case eGFXPlatformFormat_UN16x4:
        WriteElements<ComponentWriter<uint16_t, &ToUN16, 4>>(base, sources, count, stride);
        break;
    case eGFXPlatformFormat_S8x4:
        WriteElements<ComponentWriter<int8_t, &ClampToS8, 4>>(base, sources, count, stride);
        break;
    case eGFXPlatformFormat_U8x4:
        WriteElements<ComponentWriter<uint8_t, &ClampToU8, 4>>(base, sources, count, stride);
        break;
    case eGFXPlatformFormat_SN8x4:
        WriteElements<ComponentWriter<int8_t, &ToSN8, 4>>(base, sources, count, stride);
        break;
    case eGFXPlatformFormat_UN8x4:
        WriteElements<ComponentWriter<uint8_t, &ToUN8, 4>>(base, sources, count, stride);
        break;
    case eGFXPlatformFormat_UN8x4_BGRA: WriteElements<BgraWriter>(base, sources, count, stride); break;
    case eGFXPlatformFormat_SN11_SN11_SN10: WriteElements<SN11SN11SN10Writer>(base, sources, count, stride); break;
    case eGFXPlatformFormat_SN10x3_S2: WriteElements<SN10x3S2Writer>(base, sources, count, stride); break;
    default: break; // the 32-bit integer formats, the one- and two-component small formats, none
    }
}

void ConvertToVertexFormat(void* destination, const float* source, GFXPlatformFormat format)
{
    ConvertToVertexFormatStrided(destination, source, 1, format, 0, 0);
}

int32_t GetPlatformEndianType(int32_t platform)
{
    switch (platform)
    {
    case 4: // ePlatform_Xbox
        return 2;
    case 3:  // ePlatform_Wii
    case 5:  // ePlatform_PS3
    case 13: // ePlatform_WiiU
        return 1;
    default: return 0;
    }
}

void SwapVertexElementEndian(void* element, uint32_t componentCount, uint32_t scalarSizeLog2, int32_t endianType)
{
    unsigned char* bytes = static_cast<unsigned char*>(element);
    switch (scalarSizeLog2)
    {
    case 0:
        if (endianType == 2 && componentCount == 4)
            SwapEach<uint32_t, &Swap32>(bytes, 1);
        break;
    case 1: SwapEach<uint16_t, &Swap16>(bytes, componentCount); break;
    case 2: SwapEach<uint32_t, &Swap32>(bytes, componentCount); break;
    case 3: SwapEach<uint32_t, &Swap32>(bytes, 1); break;
    default: break;
    }
}
