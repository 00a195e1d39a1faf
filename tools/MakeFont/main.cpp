// MakeFont: writes a font file from an outline face, or measures a text with a font file.
//   MakeFont [--height N] [--page N] [--sdf] [--name NAME] [--ranges A-B,C-D...] FACE OUT.font
//   MakeFont --measure FONT TEXT      prints the sum of the text's advances

#include "MakeFont.h"

#include "core/CoreRuntime.h"
#include "render/GFXPlatform.h"
#include "render/RenderDeviceCreation.h"
#include "text/TextStartUp.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

namespace
{

int Usage()
{
    std::fprintf(stderr, "usage: MakeFont [--height N] [--page N] [--sdf] [--name NAME] [--ranges A-B,...] FACE "
                         "OUT.font\n       MakeFont --measure FONT TEXT\n");
    return 1;
}

bool ParseRanges(const char* text, MakeFontOptions& options)
{
    options.mRanges.clear();
    for (const char* p = text; *p != '\0';)
    {
        char* end = nullptr;
        const unsigned long first = std::strtoul(p, &end, 0);
        unsigned long last = first;
        if (end == p)
            return false;
        if (*end == '-')
        {
            const char* from = end + 1;
            last = std::strtoul(from, &end, 0);
            if (end == from || last < first)
                return false;
        }
        options.mRanges.emplace_back(static_cast<uint32_t>(first), static_cast<uint32_t>(last));
        p = *end == ',' ? end + 1 : end;
        if (*end != ',' && *end != '\0')
            return false;
    }
    return !options.mRanges.empty();
}

int Measure(const char* path, const char* text)
{
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Font font;
    if (bytes.empty() || !ReadFontBytes(bytes, font))
    {
        std::fprintf(stderr, "MakeFont: %s is not a font\n", path);
        return 1;
    }
    std::printf("%g\n", static_cast<double>(MeasureText(font, text)));
    return 0;
}

int Make(int argc, char** argv)
{
    MakeFontOptions options;
    int i = 1;
    for (; i < argc && std::strncmp(argv[i], "--", 2) == 0; ++i)
    {
        const std::string flag = argv[i];
        const bool hasValue = i + 1 < argc;
        if (flag == "--sdf")
            options.mDistanceField = true;
        else if (flag == "--height" && hasValue)
            options.mPixelHeight = static_cast<uint32_t>(std::strtoul(argv[++i], nullptr, 10));
        else if (flag == "--page" && hasValue)
            options.mPageSize = static_cast<uint32_t>(std::strtoul(argv[++i], nullptr, 10));
        else if (flag == "--name" && hasValue)
            options.mName = argv[++i];
        else if (flag == "--ranges" && hasValue)
        {
            if (!ParseRanges(argv[++i], options))
                return Usage();
        }
        else
            return Usage();
    }
    if (argc - i != 2)
        return Usage();
    options.mFacePath = argv[i];
    if (!CreateRenderDevice() || !StartGFXPlatform())
    {
        std::fprintf(stderr, "MakeFont: no render device to make the pages on\n");
        return 1;
    }
    int result = 1;
    {
        Font font;
        std::string error;
        if (!BuildFont(options, font, error))
            std::fprintf(stderr, "MakeFont: %s\n", error.c_str());
        else
        {
            const std::vector<uint8_t> bytes = WriteFontBytes(font);
            std::ofstream out(argv[i + 1], std::ios::binary);
            out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
            if (!bytes.empty() && out.good())
            {
                std::printf("%s: %zu glyphs, %d pages\n", argv[i + 1], font.mGlyphInfo.size(),
                            font.mTexturePages.GetSize());
                result = 0;
            }
            else
                std::fprintf(stderr, "MakeFont: cannot write %s\n", argv[i + 1]);
        }
    }
    ReleaseRenderDevice();
    return result;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3)
        return Usage();
    if (!InitializeCoreRuntime() || !StartUpToText())
    {
        std::fprintf(stderr, "MakeFont: the engine did not start\n");
        return 1;
    }
    const int result =
        std::strcmp(argv[1], "--measure") == 0 ? (argc == 4 ? Measure(argv[2], argv[3]) : Usage()) : Make(argc, argv);
    ShutdownCoreRuntime();
    return result;
}
