#include "platform/render.h"

#include "platform/fonts.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/particles.h"
#include "platform/scene.h"
#include "platform/world.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <map>
#include <set>
#include <sstream>
#include <thread>
#include <tuple>
#include <type_traits>

namespace platform {

std::shared_ptr<const Sprite> Sprite::FromImage(std::string name, Image image) {
    auto shared = std::make_shared<const Image>(std::move(image));
    float aspect = shared->height > 0 ? static_cast<float>(shared->width) / shared->height : 0.0f;
    return Make(
        std::move(name), [shared](int, int) { return *shared; }, aspect);
}

bool InitVideo(bool headless) {
    static bool done = false;
    if (done) return true;
    if (headless) SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        Log::Error(std::string("Can't start video: ") + SDL_GetError());
        return false;
    }
    if (TTF_WasInit() == 0 && TTF_Init() != 0) {
        Log::Error(std::string("Can't start fonts: ") + TTF_GetError());
        return false;
    }
    done = true;
    return true;
}

namespace {

constexpr int kMaxTexture = 4096;
// Pixels a painted picture may differ from the size asked for and still be copied one to one.
constexpr int kPaintSlack = 3;
constexpr uint64_t kEvictAfterFrames = 180;

struct CachedTexture {
    SDL_Texture* texture = nullptr;
    int width = 0;
    int height = 0;
    uint64_t lastUsed = 0;
    bool opaque = false; // every pixel fully opaque
};

// Screen-space placement of a node's rectangle.
struct Placement {
    SDL_FRect dst{};  // unrotated rectangle on screen, centred where the node's rectangle is
    double angle = 0; // degrees clockwise on screen
    SDL_RendererFlip flip = SDL_FLIP_NONE;
    int pixelW = 0; // exact pixel size of the rectangle on screen
    int pixelH = 0;
    float scaleY = 1; // screen pixels per unit along the node's y axis
};

Placement Place(const Node& node, Rect local) {
    Affine world = node.WorldMatrix();
    Canvas* canvas = node.RootCanvas();
    float s = canvas ? canvas->ScaleFactor() : 1.0f;
    Vec2 centre = world.Apply({local.x + local.width * 0.5f, local.y + local.height * 0.5f});
    Vec2 screenCentre = node.SceneToScreen(centre);
    float sx = std::sqrt(world.a * world.a + world.b * world.b);
    float sy = std::sqrt(world.c * world.c + world.d * world.d);
    float det = world.a * world.d - world.b * world.c;
    Placement p;
    float w = local.width * sx * s;
    float h = local.height * sy * s;
    p.dst = {screenCentre.x - w * 0.5f, screenCentre.y - h * 0.5f, w, h};
    p.angle = -std::atan2(world.b, world.a) * 180.0 / 3.14159265358979;
    if (det < 0) p.flip = SDL_FLIP_VERTICAL;
    p.pixelW = std::clamp(static_cast<int>(std::lround(w)), 0, kMaxTexture);
    p.pixelH = std::clamp(static_cast<int>(std::lround(h)), 0, kMaxTexture);
    p.scaleY = sy * s;
    return p;
}

uint8_t ToByte(float v) { return static_cast<uint8_t>(std::lround(Clamp01(v) * 255.0f)); }

} // namespace

struct Renderer::Impl {
    SDL_Renderer* renderer = nullptr;
    SDL_Surface* surface = nullptr; // offscreen target
    SDL_Window* window = nullptr;
    uint64_t frame = 0;
    // Sprite pictures per sprite and pixel size.
    std::map<std::tuple<const Sprite*, int, int>, std::pair<std::weak_ptr<const Sprite>, CachedTexture>> sprites;
    // Rasterised texts per (text, bold, pixel size, wrap width, alignment of wrapped lines).
    std::map<std::tuple<std::string, bool, int, int, int>, CachedTexture> texts;
    std::map<std::pair<bool, int>, TTF_Font*> fonts;
    SDL_Texture* dot = nullptr; // soft round particle

    ~Impl() {
        for (auto& [key, entry] : sprites) SDL_DestroyTexture(entry.second.texture);
        for (auto& [key, entry] : texts) SDL_DestroyTexture(entry.texture);
        for (auto& [key, font] : fonts) TTF_CloseFont(font);
        if (dot) SDL_DestroyTexture(dot);
        if (renderer) SDL_DestroyRenderer(renderer);
        if (surface) SDL_FreeSurface(surface);
    }

    SDL_Texture* Upload(const Image& image) {
        if (image.Empty()) return nullptr;
        SDL_Texture* texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC,
                                                 image.width, image.height);
        if (!texture) return nullptr;
        SDL_UpdateTexture(texture, nullptr, image.rgba.data(), image.width * 4);
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
        return texture;
    }

    CachedTexture* SpriteTexture(const SpritePtr& sprite, int w, int h) {
        auto key = std::make_tuple(sprite.get(), w, h);
        auto it = sprites.find(key);
        if (it != sprites.end() && !it->second.first.expired()) {
            it->second.second.lastUsed = frame;
            return &it->second.second;
        }
        if (it != sprites.end()) { // an old sprite at the same address
            SDL_DestroyTexture(it->second.second.texture);
            sprites.erase(it);
        }
        return Store(sprite, w, h, PaintSprite(*sprite, w, h));
    }

    // Paints a picture; a painter that fails is logged and gives no picture. Safe on any thread.
    static Image PaintSprite(const Sprite& sprite, int w, int h) {
        try {
            return sprite.paint ? sprite.paint(w, h) : Image();
        } catch (const std::exception& error) {
            Log::Error(error.what());
        }
        return Image();
    }

    bool Cached(const SpritePtr& sprite, int w, int h) const {
        auto it = sprites.find(std::make_tuple(sprite.get(), w, h));
        return it != sprites.end() && !it->second.first.expired();
    }

    CachedTexture* Store(const SpritePtr& sprite, int w, int h, const Image& image) {
        auto key = std::make_tuple(sprite.get(), w, h);
        if (auto it = sprites.find(key); it != sprites.end()) {
            SDL_DestroyTexture(it->second.second.texture);
            sprites.erase(it);
        }
        CachedTexture entry{Upload(image), image.width, image.height, frame};
        entry.opaque = !image.Empty();
        for (size_t i = 3; entry.opaque && i < image.rgba.size(); i += 4) entry.opaque = image.rgba[i] == 255;
        auto& slot = sprites[key];
        slot = {sprite, entry};
        return &slot.second;
    }

    TTF_Font* Font(bool bold, int px) {
        auto key = std::make_pair(bold, px);
        if (auto it = fonts.find(key); it != fonts.end()) return it->second;
        auto path = FindFont(bold ? FontFace::SansBold : FontFace::Sans);
        TTF_Font* font = path ? TTF_OpenFont(path->c_str(), px) : nullptr;
        if (!font) Log::Error("No font for text (install fonts-dejavu-core)");
        fonts[key] = font;
        return font;
    }

    CachedTexture* TextTexture(const std::string& text, bool bold, int px, int wrap, TextAlign align) {
        auto key = std::make_tuple(text, bold, px, wrap, static_cast<int>(align));
        if (auto it = texts.find(key); it != texts.end()) {
            it->second.lastUsed = frame;
            return &it->second;
        }
        TTF_Font* font = Font(bold, px);
        if (!font) return nullptr;
        SDL_Color white{255, 255, 255, 255};
        // Lines of a text of several lines line up with each other as the text is aligned in its box.
        TTF_SetFontWrappedAlign(font, align == TextAlign::Left     ? TTF_WRAPPED_ALIGN_LEFT
                                      : align == TextAlign::Center ? TTF_WRAPPED_ALIGN_CENTER
                                                                   : TTF_WRAPPED_ALIGN_RIGHT);
        SDL_Surface* rendered = TTF_RenderUTF8_Blended_Wrapped(font, text.c_str(), white, wrap > 0 ? wrap : 0);
        CachedTexture entry;
        if (rendered) {
            entry.texture = SDL_CreateTextureFromSurface(renderer, rendered);
            entry.width = rendered->w;
            entry.height = rendered->h;
            SDL_FreeSurface(rendered);
            if (entry.texture) {
                SDL_SetTextureBlendMode(entry.texture, SDL_BLENDMODE_BLEND);
                SDL_SetTextureScaleMode(entry.texture, SDL_ScaleModeLinear);
            }
        }
        entry.lastUsed = frame;
        return &(texts[key] = entry);
    }

    SDL_Texture* Dot() {
        if (dot) return dot;
        const int size = 32;
        Image image(size, size);
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                float dx = (x + 0.5f) / size * 2 - 1, dy = (y + 0.5f) / size * 2 - 1;
                float d = std::sqrt(dx * dx + dy * dy);
                uint8_t* p = image.At(x, y);
                p[0] = p[1] = p[2] = 255;
                p[3] = ToByte(Clamp01((1.0f - d) * 2.0f));
            }
        dot = Upload(image);
        return dot;
    }

    void Evict() {
        for (auto it = sprites.begin(); it != sprites.end();) {
            if (frame - it->second.second.lastUsed > kEvictAfterFrames || it->second.first.expired()) {
                SDL_DestroyTexture(it->second.second.texture);
                it = sprites.erase(it);
            } else {
                ++it;
            }
        }
        for (auto it = texts.begin(); it != texts.end();) {
            if (frame - it->second.lastUsed > kEvictAfterFrames) {
                SDL_DestroyTexture(it->second.texture);
                it = texts.erase(it);
            } else {
                ++it;
            }
        }
    }

    // The pixel size a sprite of this node is painted at (the full rectangle, also for a partial fill);
    // 0 x 0 when nothing is drawn.
    static std::pair<int, int> PaintSize(const Node& node, const Image2D& image) {
        if (image.fillAmount <= 0.0f) return {0, 0};
        if (image.fillAmount < 1.0f) {
            Placement full = Place(node, node.LocalRect());
            return {std::max(1, full.pixelW), std::max(1, full.pixelH)};
        }
        Rect local = node.LocalRect();
        if (image.preserveAspect && image.sprite && image.sprite->aspect > 0 && local.height > 0) {
            float want = image.sprite->aspect;
            if (local.width / local.height > want) local.width = local.height * want;
            else local.height = local.width / want;
        }
        Placement p = Place(node, local);
        if (p.pixelW <= 0 || p.pixelH <= 0) return {0, 0};
        return {p.pixelW, p.pixelH};
    }

    // Paints, on worker threads, every picture this frame needs at a size not painted yet: a new window size
    // needs dozens, each taking milliseconds.
    void PaintAhead() {
        struct Job {
            SpritePtr sprite;
            int w = 0, h = 0;
            Image image;
        };
        std::vector<Job> jobs;
        std::set<std::tuple<const Sprite*, int, int>> seen;
        ForEachDrawnNode([&](Node& node) {
            const Image2D* image = node.image();
            if (!image || !image->enabled || !image->sprite || !image->sprite->paint) return;
            if (ToByte(image->color.a * node.GroupAlpha()) == 0) return;
            auto [w, h] = PaintSize(node, *image);
            if (w <= 0 || h <= 0 || Cached(image->sprite, w, h)) return;
            if (seen.insert({image->sprite.get(), w, h}).second) jobs.push_back({image->sprite, w, h, {}});
        });
        if (jobs.size() < 2) return;
        unsigned workers = std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
        std::atomic<size_t> next{0};
        auto work = [&] {
            for (size_t i; (i = next.fetch_add(1)) < jobs.size();)
                jobs[i].image = PaintSprite(*jobs[i].sprite, jobs[i].w, jobs[i].h);
        };
        std::vector<std::thread> threads;
        for (unsigned t = 1; t < workers; ++t) threads.emplace_back(work);
        work();
        for (std::thread& thread : threads) thread.join();
        for (Job& job : jobs) Store(job.sprite, job.w, job.h, job.image);
    }

    // True when the first thing drawn is an opaque picture, already painted, at full strength, unrotated,
    // whose pixels cover the whole window.
    bool FirstCoversWindow() {
        const Node* first = nullptr;
        ForEachDrawnNode([&](Node& node) {
            if (first) return;
            bool draws = (node.image() && node.image()->enabled) || (node.text() && node.text()->enabled) ||
                         node.Get<ParticleBurst>();
            if (draws && node.GroupAlpha() > 0.0f) first = &node;
        });
        if (!first || !first->image() || !first->image()->enabled || first->text()) return false;
        const Image2D& image = *first->image();
        if (!image.sprite || image.fillAmount < 1.0f || image.preserveAspect) return false;
        if (ToByte(image.color.a * first->GroupAlpha()) != 255) return false;
        Placement p = Place(*first, first->LocalRect());
        if (p.flip != SDL_FLIP_NONE || std::fabs(std::fmod(p.angle, 360.0)) >= 0.01) return false;
        auto it = sprites.find(std::make_tuple(image.sprite.get(), std::max(1, p.pixelW), std::max(1, p.pixelH)));
        if (it == sprites.end() || it->second.first.expired() || !it->second.second.opaque) return false;
        const CachedTexture& tex = it->second.second;
        if (std::abs(tex.width - std::max(1, p.pixelW)) > kPaintSlack ||
            std::abs(tex.height - std::max(1, p.pixelH)) > kPaintSlack)
            return false;
        // Where DrawImage puts it: whole pixels at the painted size, centred on the rectangle.
        long x = std::lround(p.dst.x + (p.dst.w - tex.width) * 0.5f);
        long y = std::lround(p.dst.y + (p.dst.h - tex.height) * 0.5f);
        return x <= 0 && y <= 0 && x + tex.width >= Screen::windowWidth && y + tex.height >= Screen::windowHeight;
    }

    void DrawImage(const Node& node, const Image2D& image, float alpha) {
        Rect local = node.LocalRect();
        if (image.fillAmount < 1.0f) local.width *= Clamp01(image.fillAmount);
        if (image.preserveAspect && image.sprite && image.sprite->aspect > 0 && local.height > 0) {
            float want = image.sprite->aspect;
            if (local.width / local.height > want) {
                float w = local.height * want;
                local.x += (local.width - w) * 0.5f;
                local.width = w;
            } else {
                float h = local.width / want;
                local.y += (local.height - h) * 0.5f;
                local.height = h;
            }
        }
        Placement p = Place(node, local);
        if (p.pixelW <= 0 || p.pixelH <= 0) return;
        uint8_t a = ToByte(image.color.a * alpha);
        if (a == 0) return;
        if (!image.sprite) {
            SDL_SetRenderDrawColor(renderer, ToByte(image.color.r), ToByte(image.color.g), ToByte(image.color.b), a);
            if (std::fabs(std::fmod(p.angle, 360.0)) < 0.01) {
                SDL_RenderFillRectF(renderer, &p.dst);
                return;
            }
            // Rotated plain rectangle: two triangles.
            Affine world = node.WorldMatrix();
            Vec2 corners[4] = {{local.x, local.y},
                               {local.x + local.width, local.y},
                               {local.x + local.width, local.y + local.height},
                               {local.x, local.y + local.height}};
            SDL_Vertex v[4];
            SDL_Color c{ToByte(image.color.r), ToByte(image.color.g), ToByte(image.color.b), a};
            for (int i = 0; i < 4; ++i) {
                Vec2 s = node.SceneToScreen(world.Apply(corners[i]));
                v[i] = SDL_Vertex{{s.x, s.y}, c, {0, 0}};
            }
            int indices[6] = {0, 1, 2, 0, 2, 3};
            SDL_RenderGeometry(renderer, nullptr, v, 4, indices, 6);
            return;
        }
        // Painted at the full size of the rectangle; a partial fill shows the left part of it.
        int paintW = p.pixelW, paintH = p.pixelH;
        SDL_Rect src{0, 0, 0, 0};
        bool partial = image.fillAmount < 1.0f;
        if (partial) {
            Placement full = Place(node, node.LocalRect());
            paintW = full.pixelW;
            paintH = full.pixelH;
        }
        CachedTexture* tex = SpriteTexture(image.sprite, std::max(1, paintW), std::max(1, paintH));
        if (!tex || !tex->texture) return;
        SDL_SetTextureColorMod(tex->texture, ToByte(image.color.r), ToByte(image.color.g), ToByte(image.color.b));
        SDL_SetTextureAlphaMod(tex->texture, a);
        if (partial) {
            src = {0, 0, std::max(1, static_cast<int>(std::lround(tex->width * Clamp01(image.fillAmount)))),
                   tex->height};
        }
        // An opaque picture drawn at full strength covers what is under it: a plain copy, no blending (the
        // table fills the whole screen, which at 4K is most of a frame's cost).
        bool cover = tex->opaque && a == 255;
        SDL_SetTextureBlendMode(tex->texture, cover ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
        bool unrotated = p.flip == SDL_FLIP_NONE && std::fabs(std::fmod(p.angle, 360.0)) < 0.01;
        // A picture painted for this rectangle (painters that keep their own aspect may give a pixel or two
        // more or less) is copied one to one; one made at a size of its own is scaled to the rectangle.
        bool paintedForIt = std::abs(tex->width - std::max(1, paintW)) <= kPaintSlack &&
                            std::abs(tex->height - std::max(1, paintH)) <= kPaintSlack;
        if (unrotated && !paintedForIt) {
            SDL_RenderCopyF(renderer, tex->texture, partial ? &src : nullptr, &p.dst);
        } else if (unrotated) {
            // Whole pixels at the picture's own size: a software renderer then copies it one to one instead
            // of scaling it by a pixel its truncated rectangle lost.
            int w = partial ? src.w : tex->width, h = tex->height;
            SDL_Rect dst{static_cast<int>(std::lround(p.dst.x + (p.dst.w - w) * 0.5f)),
                         static_cast<int>(std::lround(p.dst.y + (p.dst.h - h) * 0.5f)), w, h};
            SDL_RenderCopy(renderer, tex->texture, partial ? &src : nullptr, &dst);
        } else SDL_RenderCopyExF(renderer, tex->texture, partial ? &src : nullptr, &p.dst, p.angle, nullptr, p.flip);
    }

    void DrawText(const Node& node, const Text& text, float alpha) {
        if (text.text.empty()) return;
        Rect local = node.LocalRect();
        Placement box = Place(node, local);
        if (box.pixelW <= 0 || box.pixelH <= 0) return;
        int px = std::clamp(static_cast<int>(std::lround(text.fontSize * box.scaleY)), 4, 512);
        CachedTexture* tex = TextTexture(text.text, text.bold, px, text.wrap ? box.pixelW : 0, text.align);
        if (!tex || !tex->texture) return;
        float w = static_cast<float>(tex->width), h = static_cast<float>(tex->height);
        if (text.shrinkToFit && (w > box.dst.w || h > box.dst.h * 1.6f)) {
            float k = std::min(box.dst.w / w, box.dst.h * 1.6f / h);
            w *= k;
            h *= k;
        }
        SDL_FRect dst{box.dst.x, box.dst.y, w, h};
        switch (text.align) {
        case TextAlign::Left: break;
        case TextAlign::Center: dst.x += (box.dst.w - w) * 0.5f; break;
        case TextAlign::Right: dst.x += box.dst.w - w; break;
        }
        switch (text.valign) {
        case TextVAlign::Top: break;
        case TextVAlign::Middle: dst.y += (box.dst.h - h) * 0.5f; break;
        case TextVAlign::Bottom: dst.y += box.dst.h - h; break;
        }
        // Rotation about the rectangle's centre, as for pictures.
        SDL_FPoint centre{box.dst.x + box.dst.w * 0.5f - dst.x, box.dst.y + box.dst.h * 0.5f - dst.y};
        SDL_SetTextureColorMod(tex->texture, ToByte(text.color.r), ToByte(text.color.g), ToByte(text.color.b));
        SDL_SetTextureAlphaMod(tex->texture, ToByte(text.color.a * alpha));
        bool unscaled = w == static_cast<float>(tex->width) && h == static_cast<float>(tex->height);
        if (unscaled && std::fabs(std::fmod(box.angle, 360.0)) < 0.01) {
            // As for pictures: whole pixels, copied one to one.
            SDL_Rect whole{static_cast<int>(std::lround(dst.x)), static_cast<int>(std::lround(dst.y)), tex->width,
                           tex->height};
            SDL_RenderCopy(renderer, tex->texture, nullptr, &whole);
            return;
        }
        SDL_RenderCopyExF(renderer, tex->texture, nullptr, &dst, box.angle, &centre, SDL_FLIP_NONE);
    }

    void DrawParticles(const Node& node, const ParticleBurst& burst, float alpha) {
        SDL_Texture* texture = Dot();
        if (!texture) return;
        Affine world = node.WorldMatrix();
        Canvas* canvas = node.RootCanvas();
        float s = canvas ? canvas->ScaleFactor() : 1.0f;
        float scale = std::sqrt(world.a * world.a + world.b * world.b) * s;
        for (const auto& particle : burst.Particles()) {
            float life = particle.age / particle.lifetime;
            if (life >= 1.0f) continue;
            Vec2 screen = node.SceneToScreen(world.Apply(particle.position));
            float size = particle.size * scale * (1.0f - 0.5f * life);
            SDL_FRect dst{screen.x - size * 0.5f, screen.y - size * 0.5f, size, size};
            const Color& c = particle.color;
            SDL_SetTextureColorMod(texture, ToByte(c.r), ToByte(c.g), ToByte(c.b));
            SDL_SetTextureAlphaMod(texture, ToByte(c.a * alpha * (1.0f - life)));
            SDL_RenderCopyF(renderer, texture, nullptr, &dst);
        }
    }
};

Renderer::Renderer(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Renderer::~Renderer() = default;

std::unique_ptr<Renderer> Renderer::CreateOffscreen(int width, int height) {
    auto impl = std::make_unique<Impl>();
    impl->surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    if (!impl->surface) {
        Log::Error(std::string("Can't create offscreen surface: ") + SDL_GetError());
        return nullptr;
    }
    impl->renderer = SDL_CreateSoftwareRenderer(impl->surface);
    if (!impl->renderer) {
        Log::Error(std::string("Can't create software renderer: ") + SDL_GetError());
        return nullptr;
    }
    SDL_SetRenderDrawBlendMode(impl->renderer, SDL_BLENDMODE_BLEND);
    return std::unique_ptr<Renderer>(new Renderer(std::move(impl)));
}

std::unique_ptr<Renderer> Renderer::CreateForWindow(SDL_Window* window) {
    auto impl = std::make_unique<Impl>();
    impl->window = window;
    impl->renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!impl->renderer) impl->renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (!impl->renderer) {
        Log::Error(std::string("Can't create renderer: ") + SDL_GetError());
        return nullptr;
    }
    SDL_SetRenderDrawBlendMode(impl->renderer, SDL_BLENDMODE_BLEND);
    return std::unique_ptr<Renderer>(new Renderer(std::move(impl)));
}

void Renderer::Resize(int width, int height) {
    if (!impl_->surface || (impl_->surface->w == width && impl_->surface->h == height)) return;
    // The software renderer draws into its surface for good, so a new size needs a new pair.
    auto fresh = CreateOffscreen(width, height);
    if (!fresh) return;
    std::swap(impl_, fresh->impl_);
}

bool Renderer::VSync() const {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(impl_->renderer, &info) != 0) return false;
    return !impl_->surface && (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
}

int Renderer::Width() const {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(impl_->renderer, &w, &h);
    return w;
}

int Renderer::Height() const {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(impl_->renderer, &w, &h);
    return h;
}

void Renderer::Render(Color clear) {
    Impl& r = *impl_;
    ++r.frame;
    SDL_SetRenderDrawColor(r.renderer, ToByte(clear.r), ToByte(clear.g), ToByte(clear.b), 255);
    SDL_RenderSetClipRect(r.renderer, nullptr);
    r.PaintAhead();
    // Under a picture that covers the whole window (the table) the clear would never show.
    if (Screen::Letterboxed() || !r.FirstCoversWindow()) SDL_RenderClear(r.renderer);
    // A letterboxed area keeps everything inside it; the bars keep the clear colour.
    if (Screen::Letterboxed()) {
        SDL_Rect area{static_cast<int>(Screen::origin.x), static_cast<int>(Screen::origin.y), Screen::width,
                      Screen::height};
        SDL_RenderSetClipRect(r.renderer, &area);
    }
    ForEachDrawnNode([&](Node& node) {
        float alpha = node.GroupAlpha();
        if (alpha <= 0.0f) return;
        if (node.image() && node.image()->enabled) r.DrawImage(node, *node.image(), alpha);
        if (node.text() && node.text()->enabled) r.DrawText(node, *node.text(), alpha);
        if (auto* burst = node.Get<ParticleBurst>(); burst && burst->Alive()) r.DrawParticles(node, *burst, alpha);
    });
    SDL_RenderSetClipRect(r.renderer, nullptr);
    if (r.frame % 60 == 0) r.Evict();
}

void Renderer::Clear(Color clear) {
    SDL_RenderSetClipRect(impl_->renderer, nullptr);
    SDL_SetRenderDrawColor(impl_->renderer, ToByte(clear.r), ToByte(clear.g), ToByte(clear.b), 255);
    SDL_RenderClear(impl_->renderer);
}

void Renderer::Present() { SDL_RenderPresent(impl_->renderer); }

namespace {

// FNV-1a over the bytes of plain values.
struct Digest {
    uint64_t value = 1469598103934665603ull;
    void Bytes(const void* data, size_t size) {
        const auto* p = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < size; ++i) value = (value ^ p[i]) * 1099511628211ull;
    }
    template <typename T> void Add(const T& v) {
        static_assert(std::is_trivially_copyable_v<T>);
        Bytes(&v, sizeof v);
    }
    void Add(const std::string& text) {
        Add(text.size());
        Bytes(text.data(), text.size());
    }
    void Add(const Color& c) {
        Add(c.r);
        Add(c.g);
        Add(c.b);
        Add(c.a);
    }
};

} // namespace

uint64_t FrameSignature(Color clear) {
    Digest d;
    d.Add(Screen::windowWidth);
    d.Add(Screen::windowHeight);
    d.Add(Screen::width);
    d.Add(Screen::height);
    d.Add(Screen::origin.x);
    d.Add(Screen::origin.y);
    d.Add(clear);
    ForEachDrawnNode([&](Node& node) {
        bool image = node.image() && node.image()->enabled;
        bool text = node.text() && node.text()->enabled;
        auto* burst = node.Get<ParticleBurst>();
        bool particles = burst && burst->Alive() && !burst->Particles().empty();
        if (!image && !text && !particles) return;
        const Node* id = &node;
        d.Add(id);
        Affine m = node.WorldMatrix();
        d.Add(m.a);
        d.Add(m.b);
        d.Add(m.c);
        d.Add(m.d);
        d.Add(m.tx);
        d.Add(m.ty);
        Vec2 size = node.Size();
        d.Add(size.x);
        d.Add(size.y);
        Canvas* canvas = node.RootCanvas();
        d.Add(canvas ? canvas->ScaleFactor() : 1.0f);
        d.Add(node.GroupAlpha());
        if (image) {
            const Image2D& i = *node.image();
            const Sprite* sprite = i.sprite.get();
            d.Add(sprite);
            d.Add(i.color);
            d.Add(i.fillAmount);
            d.Add(i.preserveAspect);
        }
        if (text) {
            const Text& t = *node.text();
            d.Add(t.text);
            d.Add(t.fontSize);
            d.Add(t.bold);
            d.Add(t.color);
            d.Add(t.align);
            d.Add(t.valign);
            d.Add(t.wrap);
            d.Add(t.shrinkToFit);
        }
        if (particles) d.Add(Time::frameCount);
    });
    return d.value;
}

Image Renderer::ReadPixels() {
    Image image(Width(), Height());
    if (image.Empty()) return image;
    SDL_RenderReadPixels(impl_->renderer, nullptr, SDL_PIXELFORMAT_RGBA32, image.rgba.data(), image.width * 4);
    for (size_t i = 3; i < image.rgba.size(); i += 4) image.rgba[i] = 255; // the screen is opaque
    return image;
}

} // namespace platform
