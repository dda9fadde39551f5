// bench_picture_block PICTURE OUT: the program's way from a picture file to the printer
// block that prints it (decode, pack row by row, GS v 0), written to OUT. The windows do
// this inside the running program; here Qt starts only what decoding needs (no platform
// plugin, no fonts), as ImageMagick's side starts only itself.
#include "imaging/PicturePreview.h"
#include "imaging/core/OneBitImage.h"
#include "imaging/core/PictureCommands.h"

#include <QCoreApplication>

#include <cstdio>
#include <fstream>

int main(int argc, char **argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: bench_picture_block PICTURE OUT\n");
        return 2;
    }
    int qtArgc = 1;
    QCoreApplication application(qtArgc, argv);
    const DecodeResult decoded = DecodePicture(QString::fromLocal8Bit(argv[1]));
    if (!decoded.ok()) {
        std::fprintf(stderr, "bench_picture_block: cannot decode %s\n", argv[1]);
        return 1;
    }
    const auto block = RasterPrintBlock(PackRowRaster(decoded.picture));
    if (!block) {
        std::fprintf(stderr, "bench_picture_block: the picture is too large for one block\n");
        return 1;
    }
    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(block->data()),
              static_cast<std::streamsize>(block->size()));
    return out.good() ? 0 : 1;
}
