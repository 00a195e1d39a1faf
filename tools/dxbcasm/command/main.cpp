// dxbcasm IN.asm OUT.dxbc: assembles a shader's text form (dxbcasm/DxbcText.h) into a DXBC
// container. On a fault, prints "IN.asm: line N: what" and exits 1, writing nothing.

#include "dxbcasm/DxbcText.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    if (argc != 3)
    {
        std::fprintf(stderr, "usage: dxbcasm IN.asm OUT.dxbc\n");
        return 1;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in)
    {
        std::fprintf(stderr, "%s: cannot be read\n", argv[1]);
        return 1;
    }
    std::stringstream text;
    text << in.rdbuf();
    std::vector<uint8_t> blob;
    std::string error;
    if (!dxbcasm::AssembleText(text.str(), &blob, &error))
    {
        std::fprintf(stderr, "%s: %s\n", argv[1], error.c_str());
        return 1;
    }
    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(blob.data()), std::streamsize(blob.size()));
    out.close();
    if (!out)
    {
        std::fprintf(stderr, "%s: cannot be written\n", argv[2]);
        std::remove(argv[2]);
        return 1;
    }
    return 0;
}
