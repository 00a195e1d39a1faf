// The engine's digests and base64 decoding beside OpenSSL's on the same buffers.

#include "core/hashing/HMAC.h"
#include "core/hashing/SHA2.h"
#include "core/hashing/SHA2Kernels.h"
#include "core/text/Base64.h"
#include "os/MD5.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

#if __has_include(<openssl/evp.h>)
#define DIGESTS_BENCH_HAVE_OPENSSL 1
#include <openssl/evp.h>
#include <openssl/hmac.h>
#endif

namespace
{

const std::vector<uint8_t>& Data(size_t n)
{
    static std::vector<uint8_t> data;
    if (data.size() < n)
    {
        std::mt19937 rng(1);
        data.resize(n);
        for (uint8_t& b : data)
            b = uint8_t(rng());
    }
    return data;
}

void Sizes(benchmark::internal::Benchmark* b)
{
    b->Arg(64)->Arg(1024)->Arg(64 * 1024)->Arg(1024 * 1024);
}

void BM_Sha256_Engine(benchmark::State& state)
{
    const size_t n = size_t(state.range(0));
    const uint8_t* data = Data(n).data();
    uint8_t digest[SHA256_DIGEST_SIZE];
    for (auto _ : state)
    {
        Sha256(data, uint32_t(n), digest);
        benchmark::DoNotOptimize(digest);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(n));
}
BENCHMARK(BM_Sha256_Engine)->Apply(Sizes);

// The compressor taken on processors without the SHA extensions, over whole blocks.
void BM_Sha256Portable_Engine(benchmark::State& state)
{
    const size_t n = size_t(state.range(0));
    const uint8_t* data = Data(n).data();
    uint32_t hash[8] = {};
    for (auto _ : state)
    {
        Sha256CompressPortable(hash, data, uint32_t(n / SHA256_BLOCK_SIZE));
        benchmark::DoNotOptimize(hash);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(n));
}
BENCHMARK(BM_Sha256Portable_Engine)->Arg(64 * 1024);

void BM_Sha512_Engine(benchmark::State& state)
{
    const size_t n = size_t(state.range(0));
    const uint8_t* data = Data(n).data();
    uint8_t digest[SHA512_DIGEST_SIZE];
    for (auto _ : state)
    {
        Sha512(data, uint32_t(n), digest);
        benchmark::DoNotOptimize(digest);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(n));
}
BENCHMARK(BM_Sha512_Engine)->Apply(Sizes);

void BM_MD5_Engine(benchmark::State& state)
{
    const size_t n = size_t(state.range(0));
    const uint8_t* data = Data(n).data();
    uint8_t digest[MD5_DIGEST_SIZE];
    for (auto _ : state)
    {
        MD5Context context;
        MD5Init(&context);
        MD5Update(&context, data, uint32_t(n));
        MD5Final(digest, &context);
        benchmark::DoNotOptimize(digest);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(n));
}
BENCHMARK(BM_MD5_Engine)->Apply(Sizes);

// The script host's use: a keyed hash of a short text under a 64-byte key.
void BM_HmacSha256_Engine(benchmark::State& state)
{
    const size_t n = size_t(state.range(0));
    const uint8_t* data = Data(n + 64).data();
    uint8_t mac[SHA256_DIGEST_SIZE];
    for (auto _ : state)
    {
        HmacSha256(data + n, 64, data, uint32_t(n), mac, sizeof(mac));
        benchmark::DoNotOptimize(mac);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(n));
}
BENCHMARK(BM_HmacSha256_Engine)->Arg(32)->Arg(1024);

std::vector<char> Base64Text(size_t bytes)
{
    char* text = Base64Encode(Data(bytes).data(), uint32_t(bytes));
    std::vector<char> result(text, text + (bytes + 2) / 3 * 4);
    delete[] text;
    return result;
}

void BM_Base64Decode_Engine(benchmark::State& state)
{
    const std::vector<char> text = Base64Text(size_t(state.range(0)));
    for (auto _ : state)
    {
        uint32_t length = 0;
        uint8_t* block = Base64Decode(text.data(), uint32_t(text.size()), &length);
        benchmark::DoNotOptimize(block);
        delete[] block;
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_Base64Decode_Engine)->Arg(12)->Arg(64 * 1024);

#ifdef DIGESTS_BENCH_HAVE_OPENSSL

void OpenSSLDigest(benchmark::State& state, const EVP_MD* md)
{
    const size_t n = size_t(state.range(0));
    const uint8_t* data = Data(n).data();
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    uint8_t digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    for (auto _ : state)
    {
        EVP_DigestInit_ex(context, md, nullptr);
        EVP_DigestUpdate(context, data, n);
        EVP_DigestFinal_ex(context, digest, &size);
        benchmark::DoNotOptimize(digest);
    }
    EVP_MD_CTX_free(context);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(n));
}

void BM_Sha256_OpenSSL(benchmark::State& state)
{
    OpenSSLDigest(state, EVP_sha256());
}
void BM_Sha512_OpenSSL(benchmark::State& state)
{
    OpenSSLDigest(state, EVP_sha512());
}
void BM_MD5_OpenSSL(benchmark::State& state)
{
    OpenSSLDigest(state, EVP_md5());
}
BENCHMARK(BM_Sha256_OpenSSL)->Apply(Sizes);
BENCHMARK(BM_Sha512_OpenSSL)->Apply(Sizes);
BENCHMARK(BM_MD5_OpenSSL)->Apply(Sizes);

void BM_HmacSha256_OpenSSL(benchmark::State& state)
{
    const size_t n = size_t(state.range(0));
    const uint8_t* data = Data(n + 64).data();
    uint8_t mac[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    for (auto _ : state)
    {
        HMAC(EVP_sha256(), data + n, 64, data, n, mac, &size);
        benchmark::DoNotOptimize(mac);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(n));
}
BENCHMARK(BM_HmacSha256_OpenSSL)->Arg(32)->Arg(1024);

void BM_Base64Decode_OpenSSL(benchmark::State& state)
{
    const std::vector<char> text = Base64Text(size_t(state.range(0)));
    for (auto _ : state)
    {
        // Same work as the engine: a fresh output block per text.
        uint8_t* block = new uint8_t[text.size() / 4 * 3];
        const int n = EVP_DecodeBlock(block, reinterpret_cast<const unsigned char*>(text.data()), int(text.size()));
        benchmark::DoNotOptimize(n);
        delete[] block;
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_Base64Decode_OpenSSL)->Arg(12)->Arg(64 * 1024);

#endif

} // namespace
