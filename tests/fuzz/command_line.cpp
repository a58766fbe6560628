// The program's command line: the input's words split at NUL bytes. Whatever is given, the reader answers
// options or a message (never throws), and the options it accepts are ones the program can run with.
#include "app/options.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::string> args;
    std::string word;
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == 0) {
            args.push_back(word);
            word.clear();
        } else {
            word += static_cast<char>(data[i]);
        }
    }
    if (!word.empty() || args.empty()) args.push_back(word);
    app::ParseResult result;
    try {
        result = app::ParseOptions(args);
    } catch (...) {
        __builtin_trap();
    }
    if (result.error.empty()) {
        const app::Options& o = result.options;
        if (o.width < 1 || o.height < 1) __builtin_trap();
        if (o.frames && *o.frames < 0) __builtin_trap();
        if (o.seconds && !(*o.seconds >= 0)) __builtin_trap();
        if (o.faceSet < 0 || o.faceSet > 99) __builtin_trap();
    }
    return 0;
}
