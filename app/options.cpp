/*
 * Turns the program's arguments into an Options record or a single error message. ParseOptions
 * walks the arguments from left to right, checks numbers through ParseInt and ParseSize, and stops
 * at the first problem, so a caller has to look at error before using the options. Nothing is
 * printed or started here: main prints the error with UsageLine, or UsageLine and HelpText for
 * --help. An option given twice keeps its last value.
 */
#include "app/options.h"

#include <cmath>
#include <cstdio>
#include <limits>

namespace app {
namespace {

// Accepts text only when the whole of it is a decimal number within min and max, both included. On
// failure out keeps its old value.
bool ParseInt(const std::string& text, long long min, long long max, long long& out) {
    if (text.empty()) return false;
    size_t used = 0;
    try {
        long long value = std::stoll(text, &used, 10);
        // stoll stops quietly at the first character it cannot use, so the count is compared with
        // the length: "12x" gives 12 with used at 2 of 3, and is refused.
        if (used != text.size() || value < min || value > max) return false;
        out = value;
        return true;
    } catch (const std::exception&) {
        // stoll throws for text without a number and for one too big for long long; both become a
        // plain refusal.
        return false;
    }
}

// Splits at the first x, so "1280x800" gives 1280 and 800, while "1280x800x2" fails on its second
// part, "800x2". Each side must lie between 64 and 16384.
bool ParseSize(const std::string& text, int& w, int& h) {
    size_t x = text.find('x');
    if (x == std::string::npos) return false;
    long long a = 0, b = 0;
    if (!ParseInt(text.substr(0, x), 64, 16384, a) || !ParseInt(text.substr(x + 1), 64, 16384, b)) return false;
    // Written only after both sides have passed, so a bad size leaves w and h as they were. The
    // range also keeps the casts to int exact.
    w = static_cast<int>(a);
    h = static_cast<int>(b);
    return true;
}

} // namespace

const char* UsageLine() {
    return "usage: cardelia [--help] [--version] [--headless] [--data-dir DIR] [--size WxH] [--frames N] "
           "[--seconds S] [--screenshot FILE] [--seed N] [--today YYYY-MM-DD] [--script FILE|-] "
           "[--contact-sheet FILE [--face-set N]] [--cross-check] [--test-scene] "
           "[--ads fill=R,latency=S,fail=load|display|none] "
           "[--intro] [--skip-intro] [--consent-region eu|other] [--backend URL]";
}

// Printed by main below the usage line. The defaults named in this text, 1280x800 and face set 0,
// repeat the initial values in Options, so the two have to change together.
const char* HelpText() {
    return "Cardelia Pyramid - a Pyramid solitaire.\n"
           "\n"
           "  --help               show this help and exit\n"
           "  --version            print the version and exit\n"
           "  --headless           run without a window (simulated clock, offscreen rendering)\n"
           "  --data-dir DIR       keep settings, statistics and saves in DIR\n"
           "  --size WxH           window or screen size in pixels (default 1280x800)\n"
           "  --frames N           stop after N frames\n"
           "  --seconds S          stop after S seconds (simulated when headless)\n"
           "  --screenshot FILE    write a PNG of the screen when the run ends\n"
           "  --seed N             make every shuffle reproducible\n"
           "  --today YYYY-MM-DD   take this date as today\n"
           "  --script FILE        run the commands of FILE (- for standard input); implies --headless\n"
           "  --contact-sheet FILE write a PNG of every card face, back and table, then exit\n"
           "  --face-set N         face set of the contact sheet (default 0)\n"
           "  --cross-check        check the rules model against the board after every move\n"
           "  --test-scene         show the platform test scene instead of the game\n"
           "  --ads SETTINGS       the local ad network: fill=RATE (0-1), latency=SECONDS,\n"
           "                       fail=load|display|none, comma-separated\n"
           "  --intro              run the start-up scene's waits and prompts under a script\n"
           "  --skip-intro         go straight to the game, without logo and consent prompt\n"
           "  --consent-region R   whether the consent rules apply: eu (they do) or other\n"
           "  --backend URL        the score backend's address (http:// or https://)\n";
}

ParseResult ParseOptions(const std::vector<std::string>& args) {
    ParseResult result;
    Options& o = result.options;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Takes the next argument as this option's value and moves i past it, so the loop does not
        // read it as an option. Whatever comes next is taken, even text that starts with dashes.
        // With nothing left it sets the error and returns null, and the caller must break before
        // dereferencing.
        auto value = [&](const char* what) -> const std::string* {
            if (i + 1 >= args.size()) {
                result.error = a + " needs " + what;
                return nullptr;
            }
            return &args[++i];
        };
        // Only records the error. The branch carries on and may still store the refused value; the
        // check at the end of the loop body then stops the parsing.
        auto bad = [&](const std::string& v) { result.error = "bad value for " + a + ": " + v; };
        if (a == "--help" || a == "-h") o.help = true;
        else if (a == "--version") o.version = true;
        else if (a == "--headless") o.headless = true;
        else if (a == "--cross-check") o.crossCheck = true;
        else if (a == "--test-scene") o.testScene = true;
        else if (a == "--intro") o.intro = true;
        else if (a == "--skip-intro") o.skipIntro = true;
        else if (a == "--consent-region") {
            auto v = value("eu or other");
            if (!v) break;
            // Main treats any word other than "eu" as the other region, so a misspelling has to be
            // caught here.
            if (*v != "eu" && *v != "other") bad(*v);
            o.consentRegion = *v;
        } else if (a == "--backend") {
            auto v = value("a URL");
            if (!v) break;
            // rfind with position 0 can match only at the very start, which makes it a prefix
            // test.
            if (v->rfind("http://", 0) != 0 && v->rfind("https://", 0) != 0) bad(*v);
            o.backend = *v;
        } else if (a == "--data-dir") {
            auto v = value("a folder");
            if (!v) break;
            if (v->empty()) bad(*v);
            o.dataDir = *v;
        } else if (a == "--size") {
            auto v = value("WxH");
            if (!v) break;
            if (!ParseSize(*v, o.width, o.height)) bad(*v);
            o.sizeGiven = true;
        } else if (a == "--frames") {
            auto v = value("a frame count");
            if (!v) break;
            long long n = 0;
            if (!ParseInt(*v, 0, 100000000, n)) bad(*v);
            o.frames = static_cast<int>(n);
        } else if (a == "--seconds") {
            auto v = value("seconds");
            if (!v) break;
            try {
                size_t used = 0;
                double s = std::stod(*v, &used);
                // stod also reads "inf" and "nan", hence the isfinite test. As in ParseInt,
                // trailing text is refused: "1.5s" uses 3 of 4 characters.
                if (used != v->size() || !std::isfinite(s) || s < 0) bad(*v);
                o.seconds = s;
            } catch (const std::exception&) {
                bad(*v);
            }
        } else if (a == "--screenshot") {
            auto v = value("a file");
            if (!v) break;
            if (v->empty()) bad(*v);
            o.screenshot = *v;
        } else if (a == "--seed") {
            auto v = value("a number");
            if (!v) break;
            long long n = 0;
            // The number is read as signed, so seeds run from 0 to the largest long long, not over
            // the full range of uint64_t.
            if (!ParseInt(*v, 0, std::numeric_limits<long long>::max(), n)) bad(*v);
            o.seed = static_cast<uint64_t>(n);
        } else if (a == "--today") {
            auto v = value("a date");
            if (!v) break;
            o.today = platform::Clock::ParseDate(*v);
            if (!o.today) bad(*v);
        } else if (a == "--script") {
            auto v = value("a file");
            if (!v) break;
            if (v->empty()) bad(*v);
            o.script = *v;
            // No option sets headless back to false, so this holds wherever --script stands among
            // the arguments.
            o.headless = true;
        } else if (a == "--contact-sheet") {
            auto v = value("a file");
            if (!v) break;
            if (v->empty()) bad(*v);
            o.contactSheet = *v;
        } else if (a == "--face-set") {
            auto v = value("a number");
            if (!v) break;
            long long n = 0;
            // Just a rough limit; whether the set exists is checked in WriteContactSheet, once the
            // face sets are loaded.
            if (!ParseInt(*v, 0, 99, n)) bad(*v);
            o.faceSet = static_cast<int>(n);
        } else if (a == "--ads") {
            auto v = value("fill=RATE,latency=SECONDS,fail=MODE");
            if (!v) break;
            std::string why;
            // A successful parse replaces the whole record, so a second --ads does not add to the
            // first.
            if (auto overrides = platform::ParseAdNetworkOverrides(*v, &why)) o.ads = *overrides;
            else result.error = why;
        } else {
            result.error = "unknown option: " + a;
        }
        // Leaving at once keeps the first error from being overwritten by a later one.
        if (!result.error.empty()) break;
    }
    return result;
}

} // namespace app
