// contact-sheet FILE [--face-set N] [--card-width PX] [--crop X,Y,W,H]
// contact-sheet FILE --preview WxH [--face-set N] [--back N] [--table N]: a dealt game at that window size.
// Writes every face of one face set, the backs, the tables and the interface pictures into one PNG.

#include "board/art/contact_sheet.h"
#include "platform/image.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    std::string file;
    int faceSet = 0, cardWidth = 100;
    int crop[4] = {0, 0, 0, 0};
    int previewW = 0, previewH = 0;
    board::art::TablePreview choice;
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
