// The device log's handed-over work: what a thread runs for a job when the job ends lands among the
// thread's own calls where the scheduler puts it, so each piece is written whole after the thread's
// own calls, the pieces sorted by their text; the log reads the same whichever piece ran first.

#include "RecordingDeviceFixture.h"

#include "d3d11/DeviceChoice.h"
#include "d3d11/HandedOverWork.h"
#include "d3d11/recording/DeviceLog.h"

#include <unistd.h>

#include <cstdio>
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

TEST_F(RecordingDeviceLogTest, HandedOverWorkIsWrittenWholeWhicheverRanFirst)
{
    const std::string expected = "frame 1\n"
                                 "CreateTexture2D &\n  made #1\n"
                                 "CreateTexture2D &\n  made #2\n"
                                 "ClearState\n"
                                 "Flush\nFlush\nFlush\nFlush\n"
                                 "CopyResource #2 #1\nUpdateSubresource #2 0 0 32 128\n"
                                 "UpdateSubresource #1 0 0 16 128\n"
                                 "UpdateSubresource #1 0 0 32 128\n"
                                 "UpdateSubresource #2 0 0 16 128\n";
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
