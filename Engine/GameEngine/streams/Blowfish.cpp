#include "streams/Blowfish.h"

#include "core/memory/MainHeap.h"
#include "core/thread/ScopedLock.h"
#include "os/CriticalSection.h"
#include "streams/BlowfishTables.h"

#include <cstring>

const char Blowfish::kDefaultLegacyKey[Blowfish::kKeyBytes + 1] = {
    '\x25', '\xDB', '\x9E', '\x69', '\x33', '\x96', '\xDE', '\xD2', '\x6C', '\xA5', '\x7C', '\x50', '\x9E', '\xC9',
    '\xC4', '\xCF', '\x59', '\x39', '\xE1', '\xBC', '\x69', '\x95', '\xA3', '\xA4', '\x9A', '\xFA', '\x66', '\x66',
    '\x75', '\xE7', '\x9F', '\xF4', '\x56', '\x3A', '\xD1', '\x0F', '\x59', '\x9A', '\xCC', '\xE3', '\xC0', '\x43',
    '\xC2', '\x48', '\x25', '\x9E', '\xCD', '\xA6', '\x3F', '\x0D', '\x60', '\x41', '\xA1', '\xBF', '\x9B', '\0'};

namespace
{

// Rounds 2 to 5 of the buffer routines take these subkeys in place of P[1], P[2], P[3], P[4].
constexpr int kBufferSubkey1 = 3;
constexpr int kBufferSubkey2 = 1;
constexpr int kBufferSubkey3 = 4;
constexpr int kBufferSubkey4 = 2;

inline uint32_t F(const uint32_t (&s)[4][256], uint32_t x)
{
    return ((s[0][x >> 24] + s[1][(x >> 16) & 0xFF]) ^ s[2][(x >> 8) & 0xFF]) + s[3][x & 0xFF];
}

inline uint32_t LoadLE(const uint8_t* p)
{
    uint32_t v;
    std::memcpy(&v, p, 4);
#if __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    v = __builtin_bswap32(v);
#endif
    return v;
}

inline void StoreLE(uint8_t* p, uint32_t v)
{
#if __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    v = __builtin_bswap32(v);
#endif
    std::memcpy(p, &v, 4);
}

// Two rounds of the network without the swap: l takes subkey a, r takes subkey b.
#define BF_ROUND_PAIR(l, r, ka, kb) \
    l ^= (ka);                      \
    r ^= F(s, l);                   \
    r ^= (kb);                      \
    l ^= F(s, r);

char sLegacyKey[Blowfish::kKeyBytes + 1];
bool sLegacyKeySet = false;

CriticalSection& GlobalLock()
{
    static CriticalSection lock;
    return lock;
}

std::atomic<Blowfish*> gBlowfish{nullptr};

} // namespace

void* Blowfish::operator new(size_t size) noexcept
{
    return MainHeapAlloc(size, AllocParams{});
}

void Blowfish::operator delete(void* block) noexcept
{
    MainHeapFree(block);
}

void Blowfish::ModifyRefCount(int32_t delta)
{
    if (mRefCount.fetch_add(delta, std::memory_order_acq_rel) + delta == 0)
        delete this;
}

void Blowfish::SetKey(const char* key)
{
    std::memcpy(mP, kBlowfishInitP, sizeof(mP));
    std::memcpy(mS, kBlowfishInitS, sizeof(mS));
    const size_t length = key != nullptr ? std::strlen(key) : 0;
    if (length == 0)
        return;
    const auto* bytes = reinterpret_cast<const uint8_t*>(key);
    size_t j = 0;
    for (int i = 0; i < 18; ++i)
    {
        uint32_t word = 0;
        for (int k = 0; k < 4; ++k)
        {
            word = (word << 8) | bytes[j];
            j = (j + 1) % length;
        }
        mP[i] ^= word;
    }
    uint32_t left = 0;
    uint32_t right = 0;
    for (int i = 0; i < 18; i += 2)
    {
        EncryptBlock(left, right);
        mP[i] = left;
        mP[i + 1] = right;
    }
    for (int box = 0; box < 4; ++box)
    {
        for (int i = 0; i < 256; i += 2)
        {
            EncryptBlock(left, right);
            mS[box][i] = left;
            mS[box][i + 1] = right;
        }
    }
}

void Blowfish::EncryptBlock(uint32_t& left, uint32_t& right) const
{
    const auto& s = mS;
    uint32_t l = left;
    uint32_t r = right;
    for (int i = 0; i < 16; i += 2)
    {
        BF_ROUND_PAIR(l, r, mP[i], mP[i + 1])
    }
    left = r ^ mP[17];
    right = l ^ mP[16];
}

void Blowfish::DecryptBlock(uint32_t& left, uint32_t& right) const
{
    const auto& s = mS;
    uint32_t l = left;
    uint32_t r = right;
    for (int i = 17; i > 1; i -= 2)
    {
        BF_ROUND_PAIR(l, r, mP[i], mP[i - 1])
    }
    left = r ^ mP[0];
    right = l ^ mP[1];
}

void Blowfish::EncryptBuffer(void* buffer, uint32_t length) const
{
    if ((length & 7) != 0)
        return;
    const auto& s = mS;
    const uint32_t* p = mP;
    uint8_t* block = static_cast<uint8_t*>(buffer);
    for (uint32_t n = length >> 3; n != 0; --n, block += 8)
    {
        uint32_t l = LoadLE(block);
        uint32_t r = LoadLE(block + 4);
        BF_ROUND_PAIR(l, r, p[0], p[kBufferSubkey1])
        BF_ROUND_PAIR(l, r, p[kBufferSubkey2], p[kBufferSubkey3])
        BF_ROUND_PAIR(l, r, p[kBufferSubkey4], p[5])
        BF_ROUND_PAIR(l, r, p[6], p[7])
        BF_ROUND_PAIR(l, r, p[8], p[9])
        BF_ROUND_PAIR(l, r, p[10], p[11])
        BF_ROUND_PAIR(l, r, p[12], p[13])
        BF_ROUND_PAIR(l, r, p[14], p[15])
        StoreLE(block, r ^ p[17]);
        StoreLE(block + 4, l ^ p[16]);
    }
}

void Blowfish::DecryptBuffer(void* buffer, uint32_t length) const
{
    if ((length & 7) != 0)
        return;
    const auto& s = mS;
    const uint32_t* p = mP;
    uint8_t* block = static_cast<uint8_t*>(buffer);
    for (uint32_t n = length >> 3; n != 0; --n, block += 8)
    {
        uint32_t l = LoadLE(block);
        uint32_t r = LoadLE(block + 4);
        BF_ROUND_PAIR(l, r, p[17], p[16])
        BF_ROUND_PAIR(l, r, p[15], p[14])
        BF_ROUND_PAIR(l, r, p[13], p[12])
        BF_ROUND_PAIR(l, r, p[11], p[10])
        BF_ROUND_PAIR(l, r, p[9], p[8])
        BF_ROUND_PAIR(l, r, p[7], p[6])
        BF_ROUND_PAIR(l, r, p[5], p[kBufferSubkey4])
        BF_ROUND_PAIR(l, r, p[kBufferSubkey3], p[kBufferSubkey2])
        StoreLE(block, r ^ p[0]);
        StoreLE(block + 4, l ^ p[kBufferSubkey1]);
    }
}

Ptr<Blowfish> Blowfish::GetGlobal()
{
    if (Blowfish* existing = gBlowfish.load(std::memory_order_acquire))
        return Ptr<Blowfish>(existing);
    CriticalSection& lock = GlobalLock();
    lock.Enter();
    ScopedLock guard(&lock);
    Blowfish* cipher = gBlowfish.load(std::memory_order_acquire);
    if (cipher == nullptr)
    {
        cipher = new Blowfish();
        if (cipher == nullptr)
            return nullptr;
        cipher->mRefCount.store(1, std::memory_order_relaxed); // the shared context's own reference
        gBlowfish.store(cipher, std::memory_order_release);
    }
    return Ptr<Blowfish>(cipher);
}

void Blowfish::ReleaseGlobal()
{
    CriticalSection& lock = GlobalLock();
    lock.Enter();
    ScopedLock guard(&lock);
    if (Blowfish* cipher = gBlowfish.exchange(nullptr, std::memory_order_acq_rel))
        cipher->ModifyRefCount(-1);
}

void Blowfish::SetLegacyKey(const char* key)
{
    CriticalSection& lock = GlobalLock();
    lock.Enter();
    ScopedLock guard(&lock);
    sLegacyKeySet = key != nullptr;
    if (key != nullptr)
    {
        std::strncpy(sLegacyKey, key, kKeyBytes);
        sLegacyKey[kKeyBytes] = '\0';
    }
}

const char* Blowfish::GetLegacyKey()
{
    return sLegacyKeySet ? sLegacyKey : kDefaultLegacyKey;
}

Ptr<Blowfish> GetLegacyCipher()
{
    Ptr<Blowfish> cipher = Blowfish::GetGlobal();
    if (cipher)
        cipher->SetKey(Blowfish::GetLegacyKey());
    return cipher;
}
