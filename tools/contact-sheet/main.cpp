// contact-sheet FILE [--face-set N] [--card-width PX] [--crop X,Y,W,H]
// contact-sheet FILE --preview WxH [--face-set N] [--back N] [--table N]: a dealt game at that window size.
// contact-sheet --app-icons DIR: the application's icon at the usual sizes, as DIR/NxN/apps/cardelia.png.
// Writes every face of one face set, the backs, the tables and the interface pictures into one PNG.

#include "board/art/card_face.h"
#include "board/art/contact_sheet.h"
#include "platform/image.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

int WriteAppIcons(const std::filesystem::path& dir) {
    for (int size : {16, 24, 32, 48, 64, 128, 256, 512}) {
        std::filesystem::path folder = dir / (std::to_string(size) + "x" + std::to_string(size)) / "apps";
        std::error_code error;
        std::filesystem::create_directories(folder, error);
        if (error || !platform::SavePng(board::art::PaintAppIcon(size), folder / "cardelia.png")) {
            std::fprintf(stderr, "contact-sheet: cannot write %s\n", (folder / "cardelia.png").c_str());
            return 1;
        }
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    std::string file;
    int faceSet = 0, cardWidth = 100;
    int crop[4] = {0, 0, 0, 0};
    int previewW = 0, previewH = 0;
    board::art::TablePreview choice;
    if (argc == 3 && std::string(argv[1]) == "--app-icons") return WriteAppIcons(argv[2]);
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--face-set" && i + 1 < argc) {
            faceSet = std::atoi(argv[++i]);
        } else if (arg == "--card-width" && i + 1 < argc) {
            cardWidth = std::atoi(argv[++i]);
        } else if (arg == "--preview" && i + 1 < argc) {
            std::sscanf(argv[++i], "%dx%d", &previewW, &previewH);
        } else if (arg == "--back" && i + 1 < argc) {
            choice.cardBack = std::atoi(argv[++i]);
        } else if (arg == "--table" && i + 1 < argc) {
            choice.table = std::atoi(argv[++i]);
        } else if (arg == "--crop" && i + 1 < argc) {
            std::sscanf(argv[++i], "%d,%d,%d,%d", &crop[0], &crop[1], &crop[2], &crop[3]);
        } else if (file.empty()) {
            file = arg;
        } else {
            std::fprintf(stderr, "usage: contact-sheet FILE [--face-set N] [--card-width PX] [--crop X,Y,W,H]\n");
            return 2;
        }
    }
    if (file.empty()) {
        std::fprintf(stderr, "usage: contact-sheet FILE [--face-set N] [--card-width PX] [--crop X,Y,W,H]\n");
        return 2;
    }
    choice.faceSet = faceSet;
    platform::Image sheet = previewW > 0 && previewH > 0 ? board::art::RenderTablePreview(choice, previewW, previewH)
                                                         : board::art::RenderContactSheet(faceSet, cardWidth);
    // A part of the sheet only, to look at details at full size.
    if (crop[2] > 0 && crop[3] > 0) {
        platform::Image part(crop[2], crop[3]);
        for (int y = 0; y < crop[3]; ++y)
            for (int x = 0; x < crop[2]; ++x) {
                int sx = crop[0] + x, sy = crop[1] + y;
                if (sx < 0 || sy < 0 || sx >= sheet.width || sy >= sheet.height) continue;
                std::copy_n(sheet.At(sx, sy), 4, part.At(x, y));
            }
        sheet = std::move(part);
    }
    return platform::SavePng(sheet, file) ? 0 : 1;
}
