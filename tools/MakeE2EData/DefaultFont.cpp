// The sample game's "default.font": DejaVu Sans at a line of 32 pixels, printable ASCII and
// Latin-1, made with the font maker on the render device and written with the engine's writer. Its
// glyph cells span the line, so that a legacy text's background frames the line it shows.

#include "DefaultFont.h"

#include "MakeFont.h"
#include "address/ResourceConcreteLocation.h"
#include "render/GFXPlatform.h"
#include "render/RenderDeviceCreation.h"
#include "streams/DataStream.h"

#include <cstdio>

namespace
{
constexpr const char* kDefaultFace = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
} // namespace

bool WriteDefaultFont(const Ptr<ResourceConcreteLocation>& location)
{
    if (!CreateRenderDevice() || !StartGFXPlatform())
        return false;
    bool written = false;
    {
        MakeFontOptions options;
        options.mFacePath = kDefaultFace;
        options.mName = "default";
        options.mPixelHeight = 32;
        options.mLineCells = true;
        Font font;
        std::string error;
        if (!BuildFont(options, font, error))
            std::fprintf(stderr, "MakeE2EData: default.font: %s\n", error.c_str());
        else
        {
            std::vector<uint8_t> bytes = WriteFontBytes(font);
            Ptr<DataStream> out = location->Create(String("default.font"), ResourceOpenMode::Write);
            if (out && !bytes.empty())
            {
                DataStreamOp op;
                op.mpBuffer = bytes.data();
                op.mSize = static_cast<uint32_t>(bytes.size());
                written = out->Write(op) && op.mProcessed == op.mSize;
            }
        }
    }
    ReleaseRenderDevice();
    return written;
}
