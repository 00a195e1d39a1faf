#include "core/hashing/SHA2.h"
#include "core/hashing/SHA2Kernels.h"

#include <cstring>

#if defined(__x86_64__)
#include <cpuid.h>
#include <immintrin.h>
#endif

namespace
{

constexpr uint32_t kSha256RoundConstants[64] = {
    0x428a2f98u, 0x71374491u, 0xb5c0fbcfu, 0xe9b5dba5u, 0x3956c25bu, 0x59f111f1u, 0x923f82a4u, 0xab1c5ed5u,
    0xd807aa98u, 0x12835b01u, 0x243185beu, 0x550c7dc3u, 0x72be5d74u, 0x80deb1feu, 0x9bdc06a7u, 0xc19bf174u,
    0xe49b69c1u, 0xefbe4786u, 0x0fc19dc6u, 0x240ca1ccu, 0x2de92c6fu, 0x4a7484aau, 0x5cb0a9dcu, 0x76f988dau,
    0x983e5152u, 0xa831c66du, 0xb00327c8u, 0xbf597fc7u, 0xc6e00bf3u, 0xd5a79147u, 0x06ca6351u, 0x14292967u,
    0x27b70a85u, 0x2e1b2138u, 0x4d2c6dfcu, 0x53380d13u, 0x650a7354u, 0x766a0abbu, 0x81c2c92eu, 0x92722c85u,
    0xa2bfe8a1u, 0xa81a664bu, 0xc24b8b70u, 0xc76c51a3u, 0xd192e819u, 0xd6990624u, 0xf40e3585u, 0x106aa070u,
    0x19a4c116u, 0x1e376c08u, 0x2748774cu, 0x34b0bcb5u, 0x391c0cb3u, 0x4ed8aa4au, 0x5b9cca4fu, 0x682e6ff3u,
    0x748f82eeu, 0x78a5636fu, 0x84c87814u, 0x8cc70208u, 0x90befffau, 0xa4506cebu, 0xbef9a3f7u, 0xc67178f2u,
};

constexpr uint64_t kSha512RoundConstants[80] = {
    0x428a2f98d728ae22ull, 0x7137449123ef65cdull, 0xb5c0fbcfec4d3b2full, 0xe9b5dba58189dbbcull, 0x3956c25bf348b538ull,
    0x59f111f1b605d019ull, 0x923f82a4af194f9bull, 0xab1c5ed5da6d8118ull, 0xd807aa98a3030242ull, 0x12835b0145706fbeull,
    0x243185be4ee4b28cull, 0x550c7dc3d5ffb4e2ull, 0x72be5d74f27b896full, 0x80deb1fe3b1696b1ull, 0x9bdc06a725c71235ull,
    0xc19bf174cf692694ull, 0xe49b69c19ef14ad2ull, 0xefbe4786384f25e3ull, 0x0fc19dc68b8cd5b5ull, 0x240ca1cc77ac9c65ull,
    0x2de92c6f592b0275ull, 0x4a7484aa6ea6e483ull, 0x5cb0a9dcbd41fbd4ull, 0x76f988da831153b5ull, 0x983e5152ee66dfabull,
    0xa831c66d2db43210ull, 0xb00327c898fb213full, 0xbf597fc7beef0ee4ull, 0xc6e00bf33da88fc2ull, 0xd5a79147930aa725ull,
    0x06ca6351e003826full, 0x142929670a0e6e70ull, 0x27b70a8546d22ffcull, 0x2e1b21385c26c926ull, 0x4d2c6dfc5ac42aedull,
    0x53380d139d95b3dfull, 0x650a73548baf63deull, 0x766a0abb3c77b2a8ull, 0x81c2c92e47edaee6ull, 0x92722c851482353bull,
    0xa2bfe8a14cf10364ull, 0xa81a664bbc423001ull, 0xc24b8b70d0f89791ull, 0xc76c51a30654be30ull, 0xd192e819d6ef5218ull,
    0xd69906245565a910ull, 0xf40e35855771202aull, 0x106aa07032bbd1b8ull, 0x19a4c116b8d2d0c8ull, 0x1e376c085141ab53ull,
    0x2748774cdf8eeb99ull, 0x34b0bcb5e19b48a8ull, 0x391c0cb3c5c95a63ull, 0x4ed8aa4ae3418acbull, 0x5b9cca4f7763e373ull,
    0x682e6ff3d6b2b8a3ull, 0x748f82ee5defb2fcull, 0x78a5636f43172f60ull, 0x84c87814a1f0ab72ull, 0x8cc702081a6439ecull,
    0x90befffa23631e28ull, 0xa4506cebde82bde9ull, 0xbef9a3f7b2c67915ull, 0xc67178f2e372532bull, 0xca273eceea26619cull,
    0xd186b8c721c0c207ull, 0xeada7dd6cde0eb1eull, 0xf57d4f7fee6ed178ull, 0x06f067aa72176fbaull, 0x0a637dc5a2c898a6ull,
    0x113f9804bef90daeull, 0x1b710b35131c471bull, 0x28db77f523047d84ull, 0x32caab7b40c72493ull, 0x3c9ebe0a15c9bebcull,
    0x431d67c49c100d4cull, 0x4cc5d4becb3e42b6ull, 0x597f299cfc657e2aull, 0x5fcb6fab3ad6faecull, 0x6c44198c4a475817ull,
};

inline uint32_t LoadBE32(const uint8_t* p)
{
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

inline uint64_t LoadBE64(const uint8_t* p)
{
    return (uint64_t(LoadBE32(p)) << 32) | LoadBE32(p + 4);
}

inline void StoreBE32(uint8_t* p, uint32_t v)
{
    p[0] = uint8_t(v >> 24);
    p[1] = uint8_t(v >> 16);
    p[2] = uint8_t(v >> 8);
    p[3] = uint8_t(v);
}

inline void StoreBE64(uint8_t* p, uint64_t v)
{
    StoreBE32(p, uint32_t(v >> 32));
    StoreBE32(p + 4, uint32_t(v));
}

inline uint32_t Rotr32(uint32_t x, unsigned n)
{
    return (x >> n) | (x << (32 - n));
}
inline uint64_t Rotr64(uint64_t x, unsigned n)
{
    return (x >> n) | (x << (64 - n));
}

// ---- SHA-256 compressors --------------------------------------------------------------------------

bool DetectSha256Hardware()
{
#if defined(__x86_64__)
    unsigned int eax = 0, ebx = 0, ecx = 0, edx = 0;
    if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx))
        return false;
    const bool sse41 = (ecx & (1u << 19)) != 0;
    const bool ssse3 = (ecx & (1u << 9)) != 0;
    if (!__get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx))
        return false;
    const bool sha = (ebx & (1u << 29)) != 0;
    return sha && sse41 && ssse3;
#else
    return false;
#endif
}

using Sha256Compressor = void (*)(uint32_t*, const uint8_t*, uint32_t);

Sha256Compressor ChooseSha256Compressor()
{
    return Sha256HardwareAvailable() ? &Sha256CompressHardware : &Sha256CompressPortable;
}

// ---- SHA-512 compressor ---------------------------------------------------------------------------

void Sha512Compress(uint64_t state[8], const uint8_t* blocks, uint32_t blockCount)
{
    for (uint32_t b = 0; b < blockCount; ++b, blocks += SHA512_BLOCK_SIZE)
    {
        uint64_t w[80];
        for (int i = 0; i < 16; ++i)
            w[i] = LoadBE64(blocks + 8 * i);
        for (int i = 16; i < 80; ++i)
        {
            const uint64_t s0 = Rotr64(w[i - 15], 1) ^ Rotr64(w[i - 15], 8) ^ (w[i - 15] >> 7);
            const uint64_t s1 = Rotr64(w[i - 2], 19) ^ Rotr64(w[i - 2], 61) ^ (w[i - 2] >> 6);
            w[i] = w[i - 16] + s0 + w[i - 7] + s1;
        }

        uint64_t a = state[0], bb = state[1], c = state[2], d = state[3];
        uint64_t e = state[4], f = state[5], g = state[6], h = state[7];
        for (int i = 0; i < 80; ++i)
        {
            const uint64_t s1 = Rotr64(e, 14) ^ Rotr64(e, 18) ^ Rotr64(e, 41);
            const uint64_t ch = (e & f) ^ (~e & g);
            const uint64_t t1 = h + s1 + ch + kSha512RoundConstants[i] + w[i];
            const uint64_t s0 = Rotr64(a, 28) ^ Rotr64(a, 34) ^ Rotr64(a, 39);
            const uint64_t maj = (a & bb) ^ (a & c) ^ (bb & c);
            const uint64_t t2 = s0 + maj;
            h = g;
            g = f;
            f = e;
            e = d + t1;
            d = c;
            c = bb;
            bb = a;
            a = t1 + t2;
        }
        state[0] += a;
        state[1] += bb;
        state[2] += c;
        state[3] += d;
        state[4] += e;
        state[5] += f;
        state[6] += g;
        state[7] += h;
    }
}

// ---- Shared streaming steps -----------------------------------------------------------------------

// Buffers the message in whole blocks; the caller's data is compressed in place whenever whole
// blocks of it are available.
template <uint32_t BlockSize, typename Context, typename Transform>
void UpdateBlocks(Context* context, const void* message, uint32_t length, Transform transform)
{
    if (length == 0)
        return;
    const uint8_t* data = static_cast<const uint8_t*>(message);

    const uint32_t room = BlockSize - context->pending;
    const uint32_t head = length < room ? length : room;
    std::memcpy(context->block + context->pending, data, head);
    if (length < room)
    {
        context->pending += length;
        return;
    }

    const uint32_t rest = length - head;
    const uint32_t wholeBlocks = rest / BlockSize;
    const uint32_t tail = rest % BlockSize;
    transform(context, context->block, 1);
    if (wholeBlocks != 0)
        transform(context, data + head, wholeBlocks);
    if (tail != 0)
        std::memcpy(context->block, data + head + uint64_t(wholeBlocks) * BlockSize, tail);
    context->pending = tail;
    context->total += (uint64_t(wholeBlocks) + 1) * BlockSize;
}

// Pads the pending bytes: 0x80, zeros, then the message length in bits in the standard's
// big-endian length field (LengthFieldSize bytes). The padding spills into the second buffer block
// when the length field no longer fits behind the pending bytes.
template <uint32_t BlockSize, uint32_t LengthFieldSize, typename Context, typename Transform>
void PadAndCompress(Context* context, Transform transform)
{
    const uint32_t pending = context->pending;
    const uint32_t blocks = pending <= BlockSize - LengthFieldSize - 1 ? 1 : 2;
    const uint32_t padded = blocks * BlockSize;
    std::memset(context->block + pending, 0, padded - pending);
    context->block[pending] = 0x80;

    const uint64_t bytes = context->total + pending;
    // The low 64 bits of the bit count, and for 128-bit length fields the bits shifted out above.
    StoreBE64(context->block + padded - 8, bytes << 3);
    if (LengthFieldSize == 16)
        StoreBE64(context->block + padded - 16, bytes >> 61);

    transform(context, context->block, blocks);
}

template <typename Context, typename Word>
void Begin(Context* context, const Word (&initial)[8])
{
    static_assert(sizeof(context->hash) == sizeof(initial), "one initial value per chaining word");
    context->total = 0;
    context->pending = 0;
    std::memcpy(context->hash, initial, sizeof(context->hash));
}

// Pads and compresses the last block(s), then writes the first `words` chaining words big-endian.
template <uint32_t BlockSize, uint32_t LengthFieldSize, typename Context, typename Transform>
void Finish(Context* context, uint8_t* digest, uint32_t words, Transform transform)
{
    PadAndCompress<BlockSize, LengthFieldSize>(context, transform);
    constexpr uint32_t wordBytes = sizeof(context->hash[0]);
    for (uint32_t i = 0; i < words; ++i)
    {
        if constexpr (wordBytes == 4)
            StoreBE32(digest + wordBytes * i, context->hash[i]);
        else
            StoreBE64(digest + wordBytes * i, context->hash[i]);
    }
}

// The whole message in one call: Init, one Update, Final on a context of the stack.
template <typename Context, void (*Init)(Context*), void (*Update)(Context*, const void*, uint32_t),
          void (*Final)(Context*, uint8_t*)>
void DigestOf(const void* message, uint32_t length, uint8_t* digest)
{
    Context context;
    Init(&context);
    Update(&context, message, length);
    Final(&context, digest);
}

constexpr uint32_t kSha224Initial[8] = {
    0xc1059ed8u, 0x367cd507u, 0x3070dd17u, 0xf70e5939u, 0xffc00b31u, 0x68581511u, 0x64f98fa7u, 0xbefa4fa4u,
};
constexpr uint32_t kSha256Initial[8] = {
    0x6a09e667u, 0xbb67ae85u, 0x3c6ef372u, 0xa54ff53au, 0x510e527fu, 0x9b05688cu, 0x1f83d9abu, 0x5be0cd19u,
};
constexpr uint64_t kSha384Initial[8] = {
    0xcbbb9d5dc1059ed8ull, 0x629a292a367cd507ull, 0x9159015a3070dd17ull, 0x152fecd8f70e5939ull,
    0x67332667ffc00b31ull, 0x8eb44a8768581511ull, 0xdb0c2e0d64f98fa7ull, 0x47b5481dbefa4fa4ull,
};
constexpr uint64_t kSha512Initial[8] = {
    0x6a09e667f3bcc908ull, 0xbb67ae8584caa73bull, 0x3c6ef372fe94f82bull, 0xa54ff53a5f1d36f1ull,
    0x510e527fade682d1ull, 0x9b05688c2b3e6c1full, 0x1f83d9abfb41bd6bull, 0x5be0cd19137e2179ull,
};

} // namespace

// ---- SHA-256 block compressors ----------------------------------------------------------------------

void Sha256CompressPortable(uint32_t state[8], const uint8_t* blocks, uint32_t blockCount)
{
    for (uint32_t b = 0; b < blockCount; ++b, blocks += SHA256_BLOCK_SIZE)
    {
        uint32_t w[64];
        for (int i = 0; i < 16; ++i)
            w[i] = LoadBE32(blocks + 4 * i);
        for (int i = 16; i < 64; ++i)
        {
            const uint32_t s0 = Rotr32(w[i - 15], 7) ^ Rotr32(w[i - 15], 18) ^ (w[i - 15] >> 3);
            const uint32_t s1 = Rotr32(w[i - 2], 17) ^ Rotr32(w[i - 2], 19) ^ (w[i - 2] >> 10);
            w[i] = w[i - 16] + s0 + w[i - 7] + s1;
        }

        uint32_t a = state[0], bb = state[1], c = state[2], d = state[3];
        uint32_t e = state[4], f = state[5], g = state[6], h = state[7];
        for (int i = 0; i < 64; ++i)
        {
            const uint32_t s1 = Rotr32(e, 6) ^ Rotr32(e, 11) ^ Rotr32(e, 25);
            const uint32_t ch = g ^ (e & (f ^ g));
            const uint32_t t1 = h + s1 + ch + kSha256RoundConstants[i] + w[i];
            const uint32_t s0 = Rotr32(a, 2) ^ Rotr32(a, 13) ^ Rotr32(a, 22);
            const uint32_t maj = (a & bb) | (c & (a | bb));
            const uint32_t t2 = s0 + maj;
            h = g;
            g = f;
            f = e;
            e = d + t1;
            d = c;
            c = bb;
            bb = a;
            a = t1 + t2;
        }
        state[0] += a;
        state[1] += bb;
        state[2] += c;
        state[3] += d;
        state[4] += e;
        state[5] += f;
        state[6] += g;
        state[7] += h;
    }
}

bool Sha256HardwareAvailable()
{
    static const bool available = DetectSha256Hardware();
    return available;
}

#if defined(__x86_64__)

// The x86 SHA extensions keep the working variables as the pairs ABEF and CDGH; each
// sha256rnds2 performs two rounds, so every four-word group of the schedule takes two of them.
__attribute__((target("sha,ssse3,sse4.1"))) void Sha256CompressHardware(uint32_t state[8], const uint8_t* blocks,
                                                                        uint32_t blockCount)
{
    const __m128i byteSwap = _mm_set_epi64x(0x0c0d0e0f08090a0bll, 0x0405060700010203ll);

    __m128i tmp = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&state[0]));    // DCBA
    __m128i state1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&state[4])); // HGFE
    tmp = _mm_shuffle_epi32(tmp, 0xB1);                                            // CDAB
    state1 = _mm_shuffle_epi32(state1, 0x1B);                                      // EFGH
    __m128i state0 = _mm_alignr_epi8(tmp, state1, 8);                              // ABEF
    state1 = _mm_blend_epi16(state1, tmp, 0xF0);                                   // CDGH

    for (uint32_t b = 0; b < blockCount; ++b, blocks += SHA256_BLOCK_SIZE)
    {
        const __m128i savedAbef = state0;
        const __m128i savedCdgh = state1;
        __m128i m[4];

#pragma GCC unroll 16
        for (int g = 0; g < 16; ++g)
        {
            if (g < 4)
                m[g] = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(blocks + 16 * g)), byteSwap);

            __m128i msg = _mm_add_epi32(
                m[g & 3], _mm_loadu_si128(reinterpret_cast<const __m128i*>(&kSha256RoundConstants[4 * g])));
            state1 = _mm_sha256rnds2_epu32(state1, state0, msg);
            if (g >= 3 && g <= 14)
            {
                // Finish the schedule words of the next group.
                const __m128i carry = _mm_alignr_epi8(m[g & 3], m[(g + 3) & 3], 4);
                m[(g + 1) & 3] = _mm_add_epi32(m[(g + 1) & 3], carry);
                m[(g + 1) & 3] = _mm_sha256msg2_epu32(m[(g + 1) & 3], m[g & 3]);
            }
            msg = _mm_shuffle_epi32(msg, 0x0E);
            state0 = _mm_sha256rnds2_epu32(state0, state1, msg);
            if (g >= 1 && g <= 12)
                m[(g + 3) & 3] = _mm_sha256msg1_epu32(m[(g + 3) & 3], m[g & 3]);
        }

        state0 = _mm_add_epi32(state0, savedAbef);
        state1 = _mm_add_epi32(state1, savedCdgh);
    }

    tmp = _mm_shuffle_epi32(state0, 0x1B);       // FEBA
    state1 = _mm_shuffle_epi32(state1, 0xB1);    // DCHG
    state0 = _mm_blend_epi16(tmp, state1, 0xF0); // DCBA
    state1 = _mm_alignr_epi8(state1, tmp, 8);    // HGFE
    _mm_storeu_si128(reinterpret_cast<__m128i*>(&state[0]), state0);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(&state[4]), state1);
}

#else

void Sha256CompressHardware(uint32_t state[8], const uint8_t* blocks, uint32_t blockCount)
{
    Sha256CompressPortable(state, blocks, blockCount);
}

#endif

// ---- Public interface -------------------------------------------------------------------------------

void Sha256Transform(Sha256Context* context, const uint8_t* blocks, uint32_t blockCount)
{
    static const Sha256Compressor compress = ChooseSha256Compressor();
    compress(context->hash, blocks, blockCount);
}

void Sha512Transform(Sha512Context* context, const uint8_t* blocks, uint32_t blockCount)
{
    Sha512Compress(context->hash, blocks, blockCount);
}

void Sha224Init(Sha224Context* context)
{
    Begin(context, kSha224Initial);
}
void Sha256Init(Sha256Context* context)
{
    Begin(context, kSha256Initial);
}
void Sha384Init(Sha384Context* context)
{
    Begin(context, kSha384Initial);
}
void Sha512Init(Sha512Context* context)
{
    Begin(context, kSha512Initial);
}

void Sha224Update(Sha224Context* context, const void* message, uint32_t length)
{
    UpdateBlocks<SHA256_BLOCK_SIZE>(context, message, length, &Sha256Transform);
}

void Sha256Update(Sha256Context* context, const void* message, uint32_t length)
{
    UpdateBlocks<SHA256_BLOCK_SIZE>(context, message, length, &Sha256Transform);
}

void Sha384Update(Sha384Context* context, const void* message, uint32_t length)
{
    UpdateBlocks<SHA512_BLOCK_SIZE>(context, message, length, &Sha512Transform);
}

void Sha512Update(Sha512Context* context, const void* message, uint32_t length)
{
    UpdateBlocks<SHA512_BLOCK_SIZE>(context, message, length, &Sha512Transform);
}

void Sha224Final(Sha224Context* context, uint8_t* digest)
{
    Finish<SHA256_BLOCK_SIZE, 8>(context, digest, SHA224_DIGEST_SIZE / 4, &Sha256Transform);
}

void Sha256Final(Sha256Context* context, uint8_t* digest)
{
    Finish<SHA256_BLOCK_SIZE, 8>(context, digest, SHA256_DIGEST_SIZE / 4, &Sha256Transform);
}

void Sha384Final(Sha384Context* context, uint8_t* digest)
{
    Finish<SHA512_BLOCK_SIZE, 16>(context, digest, SHA384_DIGEST_SIZE / 8, &Sha512Transform);
}

void Sha512Final(Sha512Context* context, uint8_t* digest)
{
    Finish<SHA512_BLOCK_SIZE, 16>(context, digest, SHA512_DIGEST_SIZE / 8, &Sha512Transform);
}

void Sha224(const void* message, uint32_t length, uint8_t* digest)
{
    DigestOf<Sha224Context, Sha224Init, Sha224Update, Sha224Final>(message, length, digest);
}

void Sha256(const void* message, uint32_t length, uint8_t* digest)
{
    DigestOf<Sha256Context, Sha256Init, Sha256Update, Sha256Final>(message, length, digest);
}

void Sha384(const void* message, uint32_t length, uint8_t* digest)
{
    DigestOf<Sha384Context, Sha384Init, Sha384Update, Sha384Final>(message, length, digest);
}

void Sha512(const void* message, uint32_t length, uint8_t* digest)
{
    DigestOf<Sha512Context, Sha512Init, Sha512Update, Sha512Final>(message, length, digest);
}
