#include "platform/raster/text.h"

#include "platform/log.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <tuple>

namespace platform::raster {

namespace {

// FreeType is not thread-safe per face; the painter may run on the renderer's workers, so every use of
// SDL_ttf goes through this lock.
std::mutex& TtfMutex() {
    static std::mutex mutex;
    return mutex;
}

// Opened fonts by (face, size). Holding them open only saves time: the pixels do not depend on it. They are
// closed when the program ends (while the font engine still runs), so nothing is left behind.
struct FontCache {
    std::map<std::pair<int, int>, TTF_Font*> fonts;
    ~FontCache() {
        if (!TTF_WasInit()) return;
        for (auto& [key, font] : fonts) TTF_CloseFont(font);
    }
};

TTF_Font* OpenFont(FontFace face, int size) {
    static FontCache cache;
    auto& fonts = cache.fonts;
    if (!TTF_WasInit() && TTF_Init() != 0) {
        Log::Error(std::string("Font engine failed to start: ") + TTF_GetError());
        return nullptr;
    }
    auto key = std::make_pair(static_cast<int>(face), size);
    if (auto it = fonts.find(key); it != fonts.end()) return it->second;
    auto path = FindFont(face);
    if (!path) return nullptr;
    TTF_Font* font = TTF_OpenFont(path->c_str(), size);
    if (!font) {
        Log::Error("Can't open font " + path->string());
        return nullptr;
    }
    TTF_SetFontHinting(font, TTF_HINTING_LIGHT);
    fonts[key] = font;
    return font;
}

// Decodes UTF-8; malformed bytes become U+FFFD, which no font of ours is asked to draw.
std::u32string Decode(std::string_view s) {
    std::u32string out;
    for (size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        int extra = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : -1;
        if (extra < 0 || i + extra >= s.size()) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        char32_t cp = extra == 0 ? c : c & (0x3F >> extra);
        bool ok = true;
        for (int k = 1; k <= extra; ++k) {
            unsigned char cc = static_cast<unsigned char>(s[i + k]);
            if ((cc & 0xC0) != 0x80) ok = false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        out.push_back(ok ? cp : 0xFFFD);
        i += ok ? extra + 1 : 1;
    }
    return out;
}

std::optional<TextImage> RenderLocked(FontFace face, int size, std::string_view utf8) {
    TTF_Font* font = OpenFont(face, size);
    if (!font || utf8.empty()) return std::nullopt;
    std::string text(utf8);
    SDL_Color white{255, 255, 255, 255};
    SDL_Surface* rendered = TTF_RenderUTF8_Blended(font, text.c_str(), white);
    if (!rendered) return std::nullopt;
    SDL_Surface* surface = SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(rendered);
    if (!surface) return std::nullopt;
    TextImage out;
    out.image = Image(surface->w, surface->h);
    int x0 = surface->w, y0 = surface->h, x1 = -1, y1 = -1;
    for (int y = 0; y < surface->h; ++y) {
        const uint8_t* row = static_cast<const uint8_t*>(surface->pixels) + y * surface->pitch;
        for (int x = 0; x < surface->w; ++x) {
            uint8_t a = row[x * 4 + 3];
            uint8_t* d = out.image.At(x, y);
            d[0] = d[1] = d[2] = 255;
            d[3] = a;
            if (a) {
                x0 = std::min(x0, x);
                x1 = std::max(x1, x);
                y0 = std::min(y0, y);
                y1 = std::max(y1, y);
            }
        }
    }
    SDL_FreeSurface(surface);
    if (x1 >= 0) out.ink = {x0, y0, x1 - x0 + 1, y1 - y0 + 1};
    return out;
}

// Narrows a coverage picture to `factor` of its width, each new column averaging the columns it covers.
Image CondenseX(const Image& src, float factor) {
    int w = std::max(1, static_cast<int>(std::ceil(src.width * factor)));
    Image out(w, src.height);
    for (int y = 0; y < src.height; ++y)
        for (int x = 0; x < w; ++x) {
            float a = x / factor, b = std::min((x + 1) / factor, static_cast<float>(src.width));
            float sum = 0.0f;
            for (int sx = static_cast<int>(a); sx < b && sx < src.width; ++sx) {
                float part = std::min(b, sx + 1.0f) - std::max(a, static_cast<float>(sx));
                sum += part * src.At(sx, y)[3];
            }
            uint8_t* d = out.At(x, y);
            d[0] = d[1] = d[2] = 255;
            d[3] = static_cast<uint8_t>(std::clamp(sum * factor, 0.0f, 255.0f) + 0.5f);
        }
    return out;
}

// Ink box of a text at the probe size, remembered per (face, text): measuring is the slow part of fitting a
// text, and the answer never changes.
std::optional<InkBox> ProbeInk(FontFace face, int size, std::string_view utf8) {
    static std::map<std::tuple<int, int, std::string>, std::optional<InkBox>> measured;
    auto key = std::make_tuple(static_cast<int>(face), size, std::string(utf8));
    if (auto it = measured.find(key); it != measured.end()) return it->second;
    std::optional<InkBox> ink;
    if (auto text = RenderLocked(face, size, utf8)) ink = text->ink;
    if (measured.size() < 4096) measured[key] = ink;
    return ink;
}

} // namespace

bool HasGlyphs(FontFace face, std::string_view utf8) {
    std::lock_guard lock(TtfMutex());
    TTF_Font* font = OpenFont(face, 32);
    if (!font) return false;
    for (char32_t cp : Decode(utf8))
        if (cp == 0xFFFD || !TTF_GlyphIsProvided32(font, static_cast<Uint32>(cp))) return false;
    return true;
}

std::optional<TextImage> RenderText(FontFace face, int pixelSize, std::string_view utf8) {
    std::lock_guard lock(TtfMutex());
    return RenderLocked(face, std::clamp(pixelSize, 1, 4096), utf8);
}

bool DrawTextInBox(Canvas& canvas, std::string_view utf8, Box box, const Paint& paint, const TextOptions& options) {
    if (box.w < 1 || box.h < 1 || utf8.empty()) return false;
    std::lock_guard lock(TtfMutex());
    // Measure at a reference size, then render once at the size that makes the ink fill the box.
    constexpr int kProbe = 200;
    auto probe = ProbeInk(options.face, kProbe, utf8);
    if (!probe || probe->w == 0) return false;
    float inkH = static_cast<float>(probe->h);
    if (options.capHeight) {
        if (auto cap = ProbeInk(options.face, kProbe, "H"); cap && cap->h > 0) inkH = static_cast<float>(cap->h);
    }
    float scale = box.h / inkH;
    float condense = 1.0f;
    if (options.fit == TextFit::Box) {
        float wide = probe->w * scale;
        if (wide > box.w) {
            condense = std::max(std::clamp(options.minCondense, 0.3f, 1.0f), box.w / wide);
            scale = std::min(scale, box.w / (probe->w * condense));
        }
    }
    int size = std::max(1, static_cast<int>(std::floor(kProbe * scale)));
    auto text = RenderLocked(options.face, size, utf8);
    if (!text || text->ink.w == 0) return false;
    if (condense < 1.0f) {
        text->image = CondenseX(text->image, condense);
        text->ink.x = static_cast<int>(std::floor(text->ink.x * condense));
        text->ink.w = static_cast<int>(std::ceil(text->ink.w * condense));
    }
    // Place by the ink box so the glyphs sit exactly in the box, whatever the font's side bearings.
    float left = box.x + (box.w - text->ink.w) * options.align - text->ink.x;
    float top = box.y + (box.h - text->ink.h) * 0.5f - text->ink.y;
    if (options.capHeight) {
        // Rest the text on the box's baseline-to-cap band: a "Q" tail or "J" descent must not lift the rest.
        if (auto cap = ProbeInk(options.face, size, "H"); cap && cap->h > 0)
            top = box.y + (box.h - cap->h) * 0.5f - cap->y;
    }
    canvas.FillMask(text->image, static_cast<int>(std::lround(left)), static_cast<int>(std::lround(top)), paint);
    return true;
}

} // namespace platform::raster
