// The device log's handed-over work: what a thread runs for a job when the job ends lands among the
// thread's own calls where the scheduler puts it, so each piece is written whole after the thread's
// own calls, the pieces sorted by their text; the log reads the same whichever piece ran first.

#include "RecordingDeviceFixture.h"

#include "d3d11/DeviceChoice.h"
#include "d3d11/HandedOverWork.h"
#include "d3d11/recording/DeviceLog.h"
#include "d3d11/recording/SubresourceRows.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace
{
using d3d11test::Ref;

std::string ReadAndRemove(const std::string& file)
{
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    in.close();
    std::remove(file.c_str());
    return text.str();
}

class RecordingDeviceLogTest : public d3d11test::RecordingDeviceTest
{
protected:
    // One frame: two textures made, then the thread's own calls with the pieces run between them in
    // the order given; the log's text.
    std::string LogFrame(const std::vector<int>& order)
    {
        const std::string file = testing::TempDir() + "recording_device_log_" + std::to_string(::getpid()) + ".txt";
        std::string error;
        EXPECT_TRUE(d3d11choice::StartDeviceLog(file, error)) << error;
        const D3D11_TEXTURE2D_DESC desc =
            Texture2D(4, 4, DXGI_FORMAT_R8G8B8A8_UNORM, D3D11_USAGE_DEFAULT, D3D11_BIND_SHADER_RESOURCE, 0);
        Ref<ID3D11Texture2D> first;
        Ref<ID3D11Texture2D> second;
        EXPECT_EQ(S_OK, mDevice->CreateTexture2D(&desc, nullptr, first.Out()));
        EXPECT_EQ(S_OK, mDevice->CreateTexture2D(&desc, nullptr, second.Out()));
        // Four rows of the longer pitch.
        const uint32_t pixels[32] = {};
        auto upload = [&](ID3D11Texture2D* texture, UINT rowPitch) {
            mContext->UpdateSubresource(texture, 0, nullptr, pixels, rowPitch, sizeof(pixels));
        };
        // Two pieces equal but for their texture, one of two calls, and one that nests.
        const std::vector<std::function<void()>> pieces = {
            [&] { upload(first.Get(), 16); },
            [&] { upload(second.Get(), 16); },
            [&] {
                mContext->CopyResource(second.Get(), first.Get());
                upload(second.Get(), 32);
            },
            [&] {
                const d3d11choice::HandedOverWork inner;
                upload(first.Get(), 32);
            },
        };
        mContext->ClearState();
        for (int piece : order)
        {
            {
                const d3d11choice::HandedOverWork handedOver;
                pieces[static_cast<size_t>(piece)]();
            }
            mContext->Flush();
        }
        d3d11rec::DeviceLogPresent();
        d3d11choice::StopDeviceLog();
        return ReadAndRemove(file);
    }
};

// The log of one frame of calls.
std::string LogOf(const std::function<void()>& calls)
{
    const std::string file = testing::TempDir() + "recording_device_log_data_" + std::to_string(::getpid()) + ".txt";
    std::string error;
    EXPECT_TRUE(d3d11choice::StartDeviceLog(file, error)) << error;
    calls();
    d3d11rec::DeviceLogPresent();
    d3d11choice::StopDeviceLog();
    return ReadAndRemove(file);
}

// Updates, maps (at their unmap) and copies log a checksum of the bytes they wrote, so that equal
// logs mean equal data: each case runs with one value in its bytes, the same value with other bytes
// in the padding of its rows (which no device reads, and whose pitch a map's device chooses), and
// another value.
TEST_F(RecordingDeviceLogTest, WhatUpdatesMapsAndCopiesWroteIsInTheLog)
{
    const D3D11_TEXTURE2D_DESC plain =
        Texture2D(4, 4, DXGI_FORMAT_R8G8B8A8_UNORM, D3D11_USAGE_DEFAULT, D3D11_BIND_SHADER_RESOURCE, 0);
    const D3D11_TEXTURE2D_DESC staging =
        Texture2D(4, 4, DXGI_FORMAT_R8G8B8A8_UNORM, D3D11_USAGE_STAGING, 0, D3D11_CPU_ACCESS_WRITE);
    // Rows of 16 bytes of `value` at `pitch`, the padding of each row `padding`.
    const auto rows = [](uint8_t value, uint8_t padding, UINT pitch, UINT count) {
        std::vector<uint8_t> bytes(size_t(pitch) * count, padding);
        for (UINT row = 0; row < count; ++row)
            std::fill_n(bytes.begin() + row * pitch, 16, value);
        return bytes;
    };
    // Fills a staging texture through a map, at whatever pitch the device gives.
    const auto fillStaging = [&](ID3D11Texture2D* texture, uint8_t value, uint8_t padding) {
        D3D11_MAPPED_SUBRESOURCE mapped{};
        ASSERT_EQ(S_OK, mContext->Map(texture, 0, D3D11_MAP_WRITE, 0, &mapped));
        for (UINT row = 0; row < 4; ++row)
        {
            uint8_t* at = static_cast<uint8_t*>(mapped.pData) + row * mapped.RowPitch;
            std::fill_n(at, mapped.RowPitch, padding);
            std::fill_n(at, 16, value);
        }
        mContext->Unmap(texture, 0);
    };
    const struct
    {
        const char* name;
        std::function<void(uint8_t value, bool padded)> run;
    } kCases[] = {
        {"a buffer updated",
         [&](uint8_t value, bool) {
             Ref<ID3D11Buffer> buffer = MakeBuffer(64, D3D11_USAGE_DEFAULT, D3D11_BIND_VERTEX_BUFFER, 0);
             const std::vector<uint8_t> bytes(64, value);
             mContext->UpdateSubresource(buffer.Get(), 0, nullptr, bytes.data(), 0, 0);
         }},
        {"a box of a texture updated",
         [&](uint8_t value, bool padded) {
             Ref<ID3D11Texture2D> texture;
             ASSERT_EQ(S_OK, mDevice->CreateTexture2D(&plain, nullptr, texture.Out()));
             const UINT pitch = 24;
             const std::vector<uint8_t> bytes = rows(value, padded ? 0x55 : 0xaa, pitch, 2);
             const D3D11_BOX box{0, 1, 0, 4, 3, 1};
             mContext->UpdateSubresource(texture.Get(), 0, &box, bytes.data(), pitch, pitch * 2);
         }},
        {"part of a discarded constant buffer written",
         [&](uint8_t value, bool) {
             Ref<ID3D11Buffer> buffer =
                 MakeBuffer(256, D3D11_USAGE_DYNAMIC, D3D11_BIND_CONSTANT_BUFFER, D3D11_CPU_ACCESS_WRITE);
             D3D11_MAPPED_SUBRESOURCE mapped{};
             ASSERT_EQ(S_OK, mContext->Map(buffer.Get(), 0, D3D11_MAP_WRITE_DISCARD, 0, &mapped));
             std::memset(mapped.pData, value, 16);
             mContext->Unmap(buffer.Get(), 0);
         }},
        {"a staging texture written and copied whole",
         [&](uint8_t value, bool padded) {
             Ref<ID3D11Texture2D> source;
             Ref<ID3D11Texture2D> destination;
             ASSERT_EQ(S_OK, mDevice->CreateTexture2D(&staging, nullptr, source.Out()));
             ASSERT_EQ(S_OK, mDevice->CreateTexture2D(&plain, nullptr, destination.Out()));
             fillStaging(source.Get(), value, padded ? 0x55 : 0xaa);
             mContext->CopyResource(destination.Get(), source.Get());
             mContext->CopySubresourceRegion(destination.Get(), 0, 0, 0, 0, source.Get(), 0, nullptr);
         }},
    };
    for (const auto& row : kCases)
    {
        const std::string one = LogOf([&] { row.run(1, false); });
        EXPECT_NE(std::string::npos, one.find("  wrote ")) << row.name << ":\n" << one;
        EXPECT_EQ(one, LogOf([&] { row.run(1, true); })) << row.name << ": the same rows, other padding";
        EXPECT_NE(one, LogOf([&] { row.run(2, false); })) << row.name << ": other bytes";
    }
}

// The line a call's log writes after it (its first line after the call), or empty.
std::string LineAfter(const std::string& log, const std::string& call)
{
    const size_t at = log.find(call);
    if (at == std::string::npos)
        return {};
    const size_t start = log.find('\n', at) + 1;
    return log.substr(start, log.find('\n', start) - start);
}

// A copy writes the checksum its source is known by: every write of the host since it was written
// whole (a box updated later changes it), or "part of" it for a copy of a part.
TEST_F(RecordingDeviceLogTest, ACopyCarriesEveryWriteOfItsSource)
{
    const D3D11_TEXTURE2D_DESC desc =
        Texture2D(4, 4, DXGI_FORMAT_R8G8B8A8_UNORM, D3D11_USAGE_DEFAULT, D3D11_BIND_SHADER_RESOURCE, 0);
    const auto run = [&](uint8_t boxValue, const D3D11_BOX* copied) {
        return LogOf([&] {
            Ref<ID3D11Texture2D> source;
            Ref<ID3D11Texture2D> destination;
            ASSERT_EQ(S_OK, mDevice->CreateTexture2D(&desc, nullptr, source.Out()));
            ASSERT_EQ(S_OK, mDevice->CreateTexture2D(&desc, nullptr, destination.Out()));
            const std::vector<uint8_t> whole(64, 9);
            mContext->UpdateSubresource(source.Get(), 0, nullptr, whole.data(), 16, 64);
            const std::vector<uint8_t> part(4, boxValue);
            const D3D11_BOX box{1, 1, 0, 2, 2, 1};
            mContext->UpdateSubresource(source.Get(), 0, &box, part.data(), 4, 4);
            mContext->CopySubresourceRegion(destination.Get(), 0, 0, 0, 0, source.Get(), 0, copied);
        });
    };
    const std::string one = LineAfter(run(1, nullptr), "CopySubresourceRegion");
    EXPECT_EQ(0u, one.rfind("  wrote ", 0)) << one;
    EXPECT_EQ(one, LineAfter(run(1, nullptr), "CopySubresourceRegion"));
    EXPECT_NE(one, LineAfter(run(2, nullptr), "CopySubresourceRegion")) << "the box's bytes reach the copy";
    const D3D11_BOX half{0, 0, 0, 2, 4, 1};
    const std::string part = LineAfter(run(1, &half), "CopySubresourceRegion");
    EXPECT_EQ("  wrote part of " + one.substr(std::string("  wrote ").size()), part);
}

// A copy of what a draw or a clear made writes no checksum (the recording device draws nothing, so
// no two devices need agree on those bytes): the log says what it copies is the device's.
TEST_F(RecordingDeviceLogTest, ACopyOfWhatTheDeviceMadeSaysSo)
{
    const D3D11_TEXTURE2D_DESC desc = Texture2D(4, 4, DXGI_FORMAT_R8G8B8A8_UNORM, D3D11_USAGE_DEFAULT,
                                                D3D11_BIND_RENDER_TARGET | D3D11_BIND_SHADER_RESOURCE, 0);
    const std::string log = LogOf([&] {
        Ref<ID3D11Texture2D> drawn;
        Ref<ID3D11Texture2D> copy;
        ASSERT_EQ(S_OK, mDevice->CreateTexture2D(&desc, nullptr, drawn.Out()));
        ASSERT_EQ(S_OK, mDevice->CreateTexture2D(&desc, nullptr, copy.Out()));
        const std::vector<uint8_t> bytes(64, 7);
        mContext->UpdateSubresource(drawn.Get(), 0, nullptr, bytes.data(), 16, 64);
        Ref<ID3D11RenderTargetView> target;
        ASSERT_EQ(S_OK, mDevice->CreateRenderTargetView(drawn.Get(), nullptr, target.Out()));
        const float colour[4] = {1, 0, 0, 1};
        mContext->ClearRenderTargetView(target.Get(), colour);
        mContext->CopyResource(copy.Get(), drawn.Get());
    });
    const size_t copy = log.find("CopyResource");
    ASSERT_NE(std::string::npos, copy) << log;
    EXPECT_EQ(log.find("CopyResource #2 #1\n  wrote what the device made\n"), copy) << log;
}

TEST_F(RecordingDeviceLogTest, HandedOverWorkIsWrittenWholeWhicheverRanFirst)
{
    // Every update and the copy write a whole texture of zeros (4 x 4 texels, whatever the pitch).
    const std::vector<uint8_t> zeros(64);
    char wroteLine[32];
    std::snprintf(wroteLine, sizeof(wroteLine), "  wrote %016llx\n",
                  static_cast<unsigned long long>(d3d11rec::BytesChecksum(zeros.data(), zeros.size())));
    const std::string wrote = wroteLine;
    const std::string expected = "frame 1\n"
                                 "CreateTexture2D &\n  made #1\n"
                                 "CreateTexture2D &\n  made #2\n"
                                 "ClearState\n"
                                 "Flush\nFlush\nFlush\nFlush\n"
                                 "CopyResource #2 #1\n" +
                                 wrote + "UpdateSubresource #2 0 0 32 128\n" + wrote +
                                 "UpdateSubresource #1 0 0 16 128\n" + wrote + "UpdateSubresource #1 0 0 32 128\n" +
                                 wrote + "UpdateSubresource #2 0 0 16 128\n" + wrote;
    const std::vector<std::vector<int>> orders = {{0, 1, 2, 3}, {3, 2, 1, 0}, {1, 3, 0, 2}};
    for (const std::vector<int>& order : orders)
        EXPECT_EQ(expected, LogFrame(order)) << "pieces run in order " << order[0] << order[1] << order[2] << order[3];
}

TEST_F(RecordingDeviceLogTest, ThreadsOwnCallsKeepTheirOrderOutsideHandedOverWork)
{
    const std::string file = testing::TempDir() + "recording_device_log_own_" + std::to_string(::getpid()) + ".txt";
    std::string error;
    ASSERT_TRUE(d3d11choice::StartDeviceLog(file, error)) << error;
    mContext->Flush();
    {
        const d3d11choice::HandedOverWork handedOver;
        mContext->ClearState();
    }
    // After the piece ends, the thread's calls are its own again.
    mContext->Flush();
    mContext->ClearState();
    d3d11rec::DeviceLogPresent();
    d3d11choice::StopDeviceLog();
    EXPECT_EQ("frame 1\nFlush\nFlush\nClearState\nClearState\n", ReadAndRemove(file));
}
} // namespace
