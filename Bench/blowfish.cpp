// Blowfish buffer encipherment of the engine beside OpenSSL's Blowfish ECB, 64 KiB at a time.

#include "streams/Blowfish.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/blowfish.h>

namespace
{

constexpr size_t kBytes = 65536;
const char kBlowfishKey[] = "benchmark key of the engine";

void BM_BlowfishEncrypt_Engine(benchmark::State& state)
{
    Blowfish cipher(kBlowfishKey);
    std::vector<uint8_t> buffer(kBytes, 0x5A);
    for (auto _ : state)
    {
        cipher.EncryptBuffer(buffer.data(), kBytes);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kBytes);
}
BENCHMARK(BM_BlowfishEncrypt_Engine);

void BM_BlowfishDecrypt_Engine(benchmark::State& state)
{
    Blowfish cipher(kBlowfishKey);
    std::vector<uint8_t> buffer(kBytes, 0x5A);
    for (auto _ : state)
    {
        cipher.DecryptBuffer(buffer.data(), kBytes);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kBytes);
}
BENCHMARK(BM_BlowfishDecrypt_Engine);

void BM_BlowfishEncrypt_OpenSSL(benchmark::State& state)
{
    BF_KEY key;
    BF_set_key(&key, static_cast<int>(std::strlen(kBlowfishKey)), reinterpret_cast<const unsigned char*>(kBlowfishKey));
    std::vector<uint8_t> buffer(kBytes, 0x5A);
    for (auto _ : state)
    {
        for (size_t i = 0; i < kBytes; i += 8)
            BF_ecb_encrypt(buffer.data() + i, buffer.data() + i, &key, BF_ENCRYPT);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kBytes);
}
BENCHMARK(BM_BlowfishEncrypt_OpenSSL);

} // namespace
