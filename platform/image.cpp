/*
 * Converts between Image and PNG files through SDL surfaces, forcing one byte order, R, G, B, A,
 * both ways so that the pixel bytes can be shared or copied unchanged. Failure gives false or
 * nullopt.
 */
#include "platform/image.h"

#include "platform/log.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstring>

namespace platform {

bool SavePng(const Image& image, const std::filesystem::path& path) {
    if (image.Empty()) return false;
    // The surface borrows the image's pixels instead of copying them, so the image must stay
    // unchanged until SDL_FreeSurface.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(image.rgba.data()), image.width,
                                                              image.height, 32, image.width * 4,
                                                              SDL_PIXELFORMAT_RGBA32);
    if (!surface) return false;
    // Written beside the target and renamed, so a reader never sees half a PNG.
    std::filesystem::path temp = path;
    temp += ".tmp";
    bool ok = IMG_SavePNG(surface, temp.c_str()) == 0;
    SDL_FreeSurface(surface);
    std::error_code error;
    if (ok) std::filesystem::rename(temp, path, error);
    if (!ok || error) {
        Log::Error("Can't write " + path.string());
        std::filesystem::remove(temp, error);
        return false;
    }
    return true;
}

std::optional<Image> LoadPng(const std::filesystem::path& path) {
    SDL_Surface* loaded = IMG_Load(path.c_str());
    if (!loaded) return std::nullopt;
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (!rgba) return std::nullopt;
    Image image(rgba->w, rgba->h);
    // Rows are copied singly because SDL may pad them: a 3-pixel row holds 12 bytes, yet the pitch
    // can be larger, while Image packs its rows.
    for (int y = 0; y < rgba->h; ++y)
        std::memcpy(image.At(0, y), static_cast<uint8_t*>(rgba->pixels) + y * rgba->pitch,
                    static_cast<size_t>(rgba->w) * 4);
    SDL_FreeSurface(rgba);
    return image;
}

} // namespace platform
