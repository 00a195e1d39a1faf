#pragma once

// The engine's cipher for game data: Blowfish (64-bit blocks, an 18-word P array and four 256-word
// S boxes) in a reference-counted context. It obscures data; it does not protect it (the key ships
// with the program). One shared context, keyed once at engine start, reads every enciphered piece
// of game data; a load request may carry a private context keyed with a key of its own.
//
// Blocks are two uint32 halves stored little-endian: left = bytes 0 to 3, right = bytes 4 to 7.
// The buffer routines work on whole 8-byte blocks in place and change nothing at all when the
// length is not a multiple of 8: callers pass their length rounded down, leaving a 1 to 7 byte tail
// plain. They apply the subkeys P[1] to P[4] in the engine's own order (a fixed part of the stored
// data format); the block routines and the key schedule are the published algorithm.

#include "core/object/Ptr.h"

#include <atomic>
#include <cstdint>

class Blowfish
{
public:
    static constexpr uint32_t kKeyBytes = 55;
    // The default of the legacy cipher key setting: 55 bytes, none of them zero.
    static const char kDefaultLegacyKey[kKeyBytes + 1];

    // Tables uninitialised until SetKey.
    Blowfish() = default;
    // Keyed with the text up to its first zero byte.
    explicit Blowfish(const char* key) { SetKey(key); }

    // The published key schedule with the bytes before the first zero byte (none: the initial
    // tables stay as the key state).
    void SetKey(const char* key);

    void EncryptBlock(uint32_t& left, uint32_t& right) const;
    void DecryptBlock(uint32_t& left, uint32_t& right) const;
    void EncryptBuffer(void* buffer, uint32_t length) const;
    void DecryptBuffer(void* buffer, uint32_t length) const;

    void ModifyRefCount(int32_t delta);

    // The shared context, created (once, whichever threads ask first) with its tables unkeyed.
    static Ptr<Blowfish> GetGlobal();
    // Drops the shared context's own reference and clears it; the next GetGlobal makes a new one.
    static void ReleaseGlobal();

    // The key GetLegacyCipher uses: kDefaultLegacyKey unless a caller set another (null restores
    // the default). The text is copied up to its first zero byte, at most kKeyBytes bytes.
    static void SetLegacyKey(const char* key);
    static const char* GetLegacyKey();

    static void* operator new(size_t size) noexcept;
    static void operator delete(void* block) noexcept;

    std::atomic<int32_t> mRefCount{0};
    uint32_t mP[18];
    uint32_t mS[4][256];
};

inline void PtrModifyRefCount(Blowfish* cipher, int delta)
{
    cipher->ModifyRefCount(delta);
}

// Keys the shared context with the legacy key setting and answers it.
Ptr<Blowfish> GetLegacyCipher();
