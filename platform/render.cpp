#include "platform/render.h"

#include "platform/fonts.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/particles.h"
#include "platform/scene.h"
#include "platform/threads.h"
#include "platform/world.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <future>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <thread>
#include <tuple>
#include <type_traits>
#include <unordered_map>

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
// Pictures to paint at once from which the largest is painted by the drawing thread itself while workers paint
// the others (and, when it fills the screen - a new size - a window shows it first).
constexpr size_t kPreviewJobs = 8;
// Parts of a frame drawn again one by one at most; beyond this the cheapest to join are joined.
constexpr size_t kMaxDirtyRects = 24;

struct CachedTexture {
    SDL_Texture* texture = nullptr;
    int width = 0;
    int height = 0;
    uint64_t lastUsed = 0;
    bool opaque = false; // every pixel fully opaque
    uint64_t id = 0;     // a new one for every picture uploaded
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

// One thing a frame draws: a copy of a picture or text (one to one, scaled, or turned) or a plain
// rectangle, with everything the renderer needs to draw it again.
struct DrawOp {
    enum class Kind : uint8_t { Fill, Geometry, Copy, CopyScaled, CopyRotated };
    enum class Part : uint8_t { Image, Text, Particle };
    const Node* node = nullptr;
    Part part = Part::Image;
    uint32_t index = 0; // the particle's place in its burst
    Kind kind = Kind::Fill;
    SDL_Texture* texture = nullptr;
    uint64_t textureId = 0; // which painting the texture holds
    uint8_t r = 255, g = 255, b = 255, a = 255;
    SDL_BlendMode blend = SDL_BLENDMODE_BLEND;
    bool opaque = false; // every pixel it covers ends up fully opaque
    bool hasSrc = false;
    SDL_Rect src{};
    SDL_Rect dst{};   // Copy: whole pixels
    SDL_FRect dstF{}; // the others
    double angle = 0; // degrees clockwise
    SDL_RendererFlip flip = SDL_FLIP_NONE;
    bool hasCentre = false;
    SDL_FPoint centre{}; // of the turn, from dstF's corner
    SDL_FPoint corners[4]{};
    SDL_Rect bounds{};      // the pixels it can touch
    uint64_t digest = 0;    // two operations with the same digest draw the same pixels
    bool clippable = false; // a clip rectangle cuts it without changing the pixels inside
};

} // namespace

struct Renderer::Impl {
    SDL_Renderer* renderer = nullptr;
    SDL_Surface* surface = nullptr; // offscreen target
    SDL_Window* window = nullptr;
    uint64_t frame = 0;
    uint64_t textureCounter = 0;
    // Pictures are kept in the target's own channel order where the target is a software surface, so that
    // copying them is a plain copy or blend, not a conversion of every pixel every frame.
    uint32_t textureFormat = SDL_PIXELFORMAT_RGBA32;
    bool showWhilePainting = false; // a window: show the table while a new size's pictures paint
    bool paintMissing = true;       // false while planning a frame of only what is painted already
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

    // Readies a painted picture (R, G, B, A in memory) for upload on up to `threads` threads: puts it into
    // the textures' channel order in place and tells whether every pixel is fully opaque (an empty picture is
    // not). One pass over the pixels does both, four bytes at a time. Safe on any thread.
    static bool PrepareForUpload(Image& image, uint32_t format, unsigned threads = 1) {
        if (image.Empty()) return false;
        // ARGB8888 is B, G, R, A in memory on a little-endian machine: red and blue change places.
        const bool swap = format == SDL_PIXELFORMAT_ARGB8888;
        const int rowPixels = image.width;
        std::atomic<bool> opaque{true};
        auto rows = [&](int y0, int y1) {
            uint32_t alphas = 0xFF000000u;
            for (int y = y0; y < y1; ++y) {
                uint8_t* row = image.At(0, y);
                for (int x = 0; x < rowPixels; ++x) {
                    uint32_t p;
                    std::memcpy(&p, row + x * 4, 4);
                    alphas &= p;
                    if (swap) {
                        p = (p & 0xFF00FF00u) | ((p & 0xFFu) << 16) | ((p >> 16) & 0xFFu);
                        std::memcpy(row + x * 4, &p, 4);
                    }
                }
            }
            if ((alphas & 0xFF000000u) != 0xFF000000u) opaque.store(false, std::memory_order_relaxed);
        };
        ParallelFor(image.height, 64, rows, threads);
        return opaque.load();
    }

    // A texture of the picture; `inTextureOrder` when PrepareForUpload has been applied to it already. `made`:
    // a texture made for it beforehand (taken over; dropped when the picture came out another size).
    SDL_Texture* Upload(const Image& image, bool inTextureOrder = false, SDL_Texture* made = nullptr) {
        int madeW = 0, madeH = 0;
        if (made && (SDL_QueryTexture(made, nullptr, nullptr, &madeW, &madeH) != 0 || madeW != image.width ||
                     madeH != image.height)) {
            SDL_DestroyTexture(made);
            made = nullptr;
        }
        if (image.Empty()) {
            if (made) SDL_DestroyTexture(made);
            return nullptr;
        }
        SDL_Texture* texture = made ? made
                                    : SDL_CreateTexture(renderer, textureFormat, SDL_TEXTUREACCESS_STATIC, image.width,
                                                        image.height);
        if (!texture) return nullptr;
        if (textureFormat == SDL_PIXELFORMAT_RGBA32 || (inTextureOrder && textureFormat == SDL_PIXELFORMAT_ARGB8888)) {
            SDL_UpdateTexture(texture, nullptr, image.rgba.data(), image.width * 4);
        } else {
            std::vector<uint8_t> converted(image.rgba.size());
            SDL_ConvertPixels(image.width, image.height, SDL_PIXELFORMAT_RGBA32, image.rgba.data(), image.width * 4,
                              textureFormat, converted.data(), image.width * 4);
            SDL_UpdateTexture(texture, nullptr, converted.data(), image.width * 4);
        }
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
        if (!paintMissing) return nullptr;
        Image image = PaintSprite(*sprite, w, h);
        bool opaque = PrepareForUpload(image, textureFormat);
        return Store(sprite, w, h, image, opaque, true);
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

    CachedTexture* Store(const SpritePtr& sprite, int w, int h, const Image& image, bool opaque,
                         bool inTextureOrder = false, SDL_Texture* made = nullptr) {
        auto key = std::make_tuple(sprite.get(), w, h);
        if (auto it = sprites.find(key); it != sprites.end()) {
            SDL_DestroyTexture(it->second.second.texture);
            sprites.erase(it);
        }
        CachedTexture entry{Upload(image, inTextureOrder, made), image.width, image.height, frame};
        entry.id = ++textureCounter;
        entry.opaque = opaque;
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
        entry.id = ++textureCounter;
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

    // Paints, on worker threads, every picture this frame needs at a size not painted yet (a new window size
    // needs dozens, each taking milliseconds), uploading each on this thread as soon as it is done. The largest
    // (the table, painted on threads of its own) is painted by this thread while the workers paint the rest. A
    // window that shows what it can while it paints has the table painted first, on its own, and shows it
    // while the workers paint the rest.
    void PaintAhead(Color clear, const SDL_Rect& area) {
        struct Job {
            SpritePtr sprite;
            int w = 0, h = 0;
            Image image;
            bool opaque = false;
        };
        std::vector<Job> jobs;
        std::set<std::tuple<const Sprite*, int, int>> seen;
        ForEachDrawnNode([&](Node& node) {
            const Image2D* image = node.image();
            if (!image || !image->enabled || !image->sprite || !image->sprite->paint) return;
            if (ToByte(image->color.a * node.GroupAlpha()) == 0) return;
            auto [w, h] = PaintSize(node, *image);
            if (w <= 0 || h <= 0 || Cached(image->sprite, w, h)) return;
            if (seen.insert({image->sprite.get(), w, h}).second) jobs.push_back({image->sprite, w, h, {}, false});
        });
        if (jobs.size() < 2) return;
        std::iter_swap(jobs.begin(), std::max_element(jobs.begin(), jobs.end(), [](const Job& a, const Job& b) {
                           return static_cast<long>(a.w) * a.h < static_cast<long>(b.w) * b.h;
                       }));
        const unsigned cores = UsableCores();
        // A new size: the first picture (the table, the largest) is this thread's, the others the workers'.
        const size_t first = jobs.size() >= kPreviewJobs ? 1 : 0;
        const auto started = std::chrono::steady_clock::now();
        auto since = [&started] {
            return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
        };
        double tablePainted = 0, shownAfter = 0;
        auto paintFirst = [&] {
            Job& job = jobs[0];
            // Its texture (a large block of memory the renderer clears) is made here while the picture paints
            // on other threads.
            auto painted = std::async(std::launch::async, [&job, this, cores] {
                Image image = PaintSprite(*job.sprite, job.w, job.h);
                bool opaque = PrepareForUpload(image, textureFormat, cores);
                return std::pair{std::move(image), opaque};
            });
            SDL_Texture* made = SDL_CreateTexture(renderer, textureFormat, SDL_TEXTUREACCESS_STATIC, job.w, job.h);
            auto [image, opaque] = painted.get();
            Store(job.sprite, job.w, job.h, image, opaque, true, made);
            tablePainted = since();
        };
        // Only a new window size is shown half painted: its first picture is the table, which fills the
        // screen. Many small new pictures at once (cards turning over at new widths during the deal) are not:
        // shown before they are painted, those cards would blink out for a frame.
        const bool newSize = first == 1 && 2L * jobs[0].w * jobs[0].h >= static_cast<long>(area.w) * area.h;
        const bool showFirst = newSize && showWhilePainting;
        if (showFirst) paintFirst();
        std::mutex mutex;
        std::condition_variable ready;
        std::vector<size_t> finished;
        std::atomic<size_t> next{first};
        auto work = [&] {
            for (size_t i; (i = next.fetch_add(1)) < jobs.size();) {
                Image image = PaintSprite(*jobs[i].sprite, jobs[i].w, jobs[i].h);
                bool opaque = PrepareForUpload(image, textureFormat);
                {
                    std::lock_guard lock(mutex);
                    jobs[i].image = std::move(image);
                    jobs[i].opaque = opaque;
                    finished.push_back(i);
                }
                ready.notify_one();
            }
        };
        unsigned workers = std::clamp(cores, 1u, 4u);
        std::vector<std::thread> threads;
        for (unsigned t = 0; t < workers; ++t) threads.emplace_back(work);
        if (showFirst) {
            // The table at once, with what is ready so far (nothing painted for it), while the workers paint.
            paintMissing = false;
            std::vector<DrawOp> ops = Plan();
            paintMissing = true;
            Composite(ops, clear, area);
            Present();
            shownAfter = since();
        } else if (first == 1) {
            paintFirst();
        }
        for (size_t stored = first; stored < jobs.size();) {
            std::vector<size_t> batch;
            {
                std::unique_lock lock(mutex);
                ready.wait(lock, [&] { return !finished.empty(); });
                batch.swap(finished);
            }
            for (size_t i : batch) {
                Store(jobs[i].sprite, jobs[i].w, jobs[i].h, jobs[i].image, jobs[i].opaque, true);
                jobs[i].image = Image();
                ++stored;
            }
        }
        for (std::thread& thread : threads) thread.join();
        if (newSize) {
            char line[200];
            int n = std::snprintf(line, sizeof line, "New size %dx%d: the table painted in %.1f ms", area.w, area.h,
                                  tablePainted);
            if (showFirst && n > 0)
                n += std::snprintf(line + n, sizeof line - n, " and shown after %.1f ms", shownAfter);
            if (n > 0) std::snprintf(line + n, sizeof line - n, ", all %zu pictures in %.1f ms", jobs.size(), since());
            Log::Info(line);
        }
    }

    // --- drawing: every frame is first turned into a list of draw operations, then composited ---

    // Copies the operation's picture or colour into the target (inside the current clip rectangle).
    void Execute(const DrawOp& op) {
        switch (op.kind) {
        case DrawOp::Kind::Fill:
            SDL_SetRenderDrawColor(renderer, op.r, op.g, op.b, op.a);
            SDL_RenderFillRectF(renderer, &op.dstF);
            return;
        case DrawOp::Kind::Geometry: {
            SDL_Vertex v[4];
            SDL_Color c{op.r, op.g, op.b, op.a};
            for (int i = 0; i < 4; ++i) v[i] = SDL_Vertex{op.corners[i], c, {0, 0}};
            int indices[6] = {0, 1, 2, 0, 2, 3};
            SDL_RenderGeometry(renderer, nullptr, v, 4, indices, 6);
            return;
        }
        default: break;
        }
        SDL_SetTextureColorMod(op.texture, op.r, op.g, op.b);
        SDL_SetTextureAlphaMod(op.texture, op.a);
        SDL_SetTextureBlendMode(op.texture, op.blend);
        const SDL_Rect* src = op.hasSrc ? &op.src : nullptr;
        switch (op.kind) {
        case DrawOp::Kind::Copy: SDL_RenderCopy(renderer, op.texture, src, &op.dst); break;
        case DrawOp::Kind::CopyScaled: SDL_RenderCopyF(renderer, op.texture, src, &op.dstF); break;
        case DrawOp::Kind::CopyRotated:
            SDL_RenderCopyExF(renderer, op.texture, src, &op.dstF, op.angle, op.hasCentre ? &op.centre : nullptr,
                              op.flip);
            break;
        default: break;
        }
    }

    void PlanImage(std::vector<DrawOp>& ops, const Node& node, const Image2D& image, float alpha) {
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
        DrawOp op;
        op.node = &node;
        op.part = DrawOp::Part::Image;
        op.r = ToByte(image.color.r);
        op.g = ToByte(image.color.g);
        op.b = ToByte(image.color.b);
        op.a = a;
        if (!image.sprite) {
            op.dstF = p.dst;
            if (std::fabs(std::fmod(p.angle, 360.0)) < 0.01) {
                op.kind = DrawOp::Kind::Fill;
                ops.push_back(op);
                return;
            }
            // Rotated plain rectangle: two triangles.
            Affine world = node.WorldMatrix();
            Vec2 corners[4] = {{local.x, local.y},
                               {local.x + local.width, local.y},
                               {local.x + local.width, local.y + local.height},
                               {local.x, local.y + local.height}};
            for (int i = 0; i < 4; ++i) {
                Vec2 s = node.SceneToScreen(world.Apply(corners[i]));
                op.corners[i] = {s.x, s.y};
            }
            op.kind = DrawOp::Kind::Geometry;
            ops.push_back(op);
            return;
        }
        // Painted at the full size of the rectangle; a partial fill shows the left part of it.
        int paintW = p.pixelW, paintH = p.pixelH;
        bool partial = image.fillAmount < 1.0f;
        if (partial) {
            Placement full = Place(node, node.LocalRect());
            paintW = full.pixelW;
            paintH = full.pixelH;
        }
        CachedTexture* tex = SpriteTexture(image.sprite, std::max(1, paintW), std::max(1, paintH));
        if (!tex || !tex->texture) return;
        op.texture = tex->texture;
        op.textureId = tex->id;
        if (partial) {
            op.hasSrc = true;
            op.src = {0, 0, std::max(1, static_cast<int>(std::lround(tex->width * Clamp01(image.fillAmount)))),
                      tex->height};
        }
        // An opaque picture drawn at full strength covers what is under it: a plain copy, no blending (the
        // table fills the whole screen, which at 4K is most of a frame's cost).
        op.opaque = tex->opaque && a == 255;
        op.blend = op.opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND;
        bool unrotated = p.flip == SDL_FLIP_NONE && std::fabs(std::fmod(p.angle, 360.0)) < 0.01;
        // A picture painted for this rectangle (painters that keep their own aspect may give a pixel or two
        // more or less) is copied one to one; one made at a size of its own is scaled to the rectangle.
        bool paintedForIt = std::abs(tex->width - std::max(1, paintW)) <= kPaintSlack &&
                            std::abs(tex->height - std::max(1, paintH)) <= kPaintSlack;
        op.dstF = p.dst;
        if (unrotated && !paintedForIt) {
            op.kind = DrawOp::Kind::CopyScaled;
        } else if (unrotated) {
            // Whole pixels at the picture's own size: a software renderer then copies it one to one instead
            // of scaling it by a pixel its truncated rectangle lost.
            int w = partial ? op.src.w : tex->width, h = tex->height;
            op.dst = {static_cast<int>(std::lround(p.dst.x + (p.dst.w - w) * 0.5f)),
                      static_cast<int>(std::lround(p.dst.y + (p.dst.h - h) * 0.5f)), w, h};
            op.kind = DrawOp::Kind::Copy;
        } else {
            op.kind = DrawOp::Kind::CopyRotated;
            op.angle = p.angle;
            op.flip = p.flip;
        }
        ops.push_back(op);
    }

    void PlanText(std::vector<DrawOp>& ops, const Node& node, const Text& text, float alpha) {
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
        DrawOp op;
        op.node = &node;
        op.part = DrawOp::Part::Text;
        op.texture = tex->texture;
        op.textureId = tex->id;
        op.r = ToByte(text.color.r);
        op.g = ToByte(text.color.g);
        op.b = ToByte(text.color.b);
        op.a = ToByte(text.color.a * alpha);
        op.blend = SDL_BLENDMODE_BLEND;
        bool unscaled = w == static_cast<float>(tex->width) && h == static_cast<float>(tex->height);
        if (unscaled && std::fabs(std::fmod(box.angle, 360.0)) < 0.01) {
            // As for pictures: whole pixels, copied one to one.
            op.kind = DrawOp::Kind::Copy;
            op.dst = {static_cast<int>(std::lround(dst.x)), static_cast<int>(std::lround(dst.y)), tex->width,
                      tex->height};
        } else {
            // Rotation about the rectangle's centre, as for pictures.
            op.kind = DrawOp::Kind::CopyRotated;
            op.dstF = dst;
            op.angle = box.angle;
            op.hasCentre = true;
            op.centre = {box.dst.x + box.dst.w * 0.5f - dst.x, box.dst.y + box.dst.h * 0.5f - dst.y};
        }
        ops.push_back(op);
    }

    void PlanParticles(std::vector<DrawOp>& ops, const Node& node, const ParticleBurst& burst, float alpha) {
        SDL_Texture* texture = Dot();
        if (!texture) return;
        Affine world = node.WorldMatrix();
        Canvas* canvas = node.RootCanvas();
        float s = canvas ? canvas->ScaleFactor() : 1.0f;
        float scale = std::sqrt(world.a * world.a + world.b * world.b) * s;
        uint32_t index = 0;
        for (const auto& particle : burst.Particles()) {
            float life = particle.age / particle.lifetime;
            if (life >= 1.0f) continue;
            Vec2 screen = node.SceneToScreen(world.Apply(particle.position));
            float size = particle.size * scale * (1.0f - 0.5f * life);
            const Color& c = particle.color;
            DrawOp op;
            op.node = &node;
            op.part = DrawOp::Part::Particle;
            op.index = index++;
            op.kind = DrawOp::Kind::CopyScaled;
            op.texture = texture;
            op.textureId = 0;
            op.dstF = {screen.x - size * 0.5f, screen.y - size * 0.5f, size, size};
            op.r = ToByte(c.r);
            op.g = ToByte(c.g);
            op.b = ToByte(c.b);
            op.a = ToByte(c.a * alpha * (1.0f - life));
            op.blend = SDL_BLENDMODE_BLEND;
            ops.push_back(op);
        }
    }

    // Everything this frame draws, in order.
    std::vector<DrawOp> Plan() {
        std::vector<DrawOp> ops;
        ForEachDrawnNode([&](Node& node) {
            float alpha = node.GroupAlpha();
            if (alpha <= 0.0f) return;
            if (node.image() && node.image()->enabled) PlanImage(ops, node, *node.image(), alpha);
            if (node.text() && node.text()->enabled) PlanText(ops, node, *node.text(), alpha);
            if (auto* burst = ParticleBurst::AnyPlaying() ? node.Get<ParticleBurst>() : nullptr;
                burst && burst->Alive())
                PlanParticles(ops, node, *burst, alpha);
        });
        for (DrawOp& op : ops) Finish(op);
        return ops;
    }

    // The pixels an operation can touch (with a margin for the renderer's rounding), its digest, and
    // whether a clip rectangle may cut it.
    void Finish(DrawOp& op) const {
        float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        switch (op.kind) {
        case DrawOp::Kind::Copy:
            x0 = static_cast<float>(op.dst.x);
            y0 = static_cast<float>(op.dst.y);
            x1 = static_cast<float>(op.dst.x + op.dst.w);
            y1 = static_cast<float>(op.dst.y + op.dst.h);
            break;
        case DrawOp::Kind::Fill:
        case DrawOp::Kind::CopyScaled:
            x0 = op.dstF.x;
            y0 = op.dstF.y;
            x1 = op.dstF.x + op.dstF.w;
            y1 = op.dstF.y + op.dstF.h;
            break;
        case DrawOp::Kind::CopyRotated: {
            // The rectangle turned about its centre (or the given point): the box round its four corners.
            SDL_FPoint c = op.hasCentre ? SDL_FPoint{op.dstF.x + op.centre.x, op.dstF.y + op.centre.y}
                                        : SDL_FPoint{op.dstF.x + op.dstF.w * 0.5f, op.dstF.y + op.dstF.h * 0.5f};
            double rad = op.angle * 3.14159265358979 / 180.0;
            float cs = static_cast<float>(std::cos(rad)), sn = static_cast<float>(std::sin(rad));
            float xs[2] = {op.dstF.x - c.x, op.dstF.x + op.dstF.w - c.x};
            float ys[2] = {op.dstF.y - c.y, op.dstF.y + op.dstF.h - c.y};
            x0 = y0 = 1e30f;
            x1 = y1 = -1e30f;
            for (float dx : xs)
                for (float dy : ys) {
                    float rx = c.x + dx * cs - dy * sn, ry = c.y + dx * sn + dy * cs;
                    x0 = std::min(x0, rx);
                    x1 = std::max(x1, rx);
                    y0 = std::min(y0, ry);
                    y1 = std::max(y1, ry);
                }
            break;
        }
        case DrawOp::Kind::Geometry:
            x0 = y0 = 1e30f;
            x1 = y1 = -1e30f;
            for (const SDL_FPoint& v : op.corners) {
                x0 = std::min(x0, v.x);
                x1 = std::max(x1, v.x);
                y0 = std::min(y0, v.y);
                y1 = std::max(y1, v.y);
            }
            break;
        }
        // Two pixels round it: renderers truncate and round their rectangles in their own ways.
        op.bounds = ClipToTarget(static_cast<long>(std::floor(x0)) - 2, static_cast<long>(std::floor(y0)) - 2,
                                 static_cast<long>(std::ceil(x1)) + 2, static_cast<long>(std::ceil(y1)) + 2);
        op.clippable = op.kind == DrawOp::Kind::Copy || op.kind == DrawOp::Kind::Fill;
        Digest d;
        d.Add(op.kind);
        d.Add(op.textureId);
        d.Add(op.texture);
        d.Add(op.r);
        d.Add(op.g);
        d.Add(op.b);
        d.Add(op.a);
        d.Add(op.blend);
        d.Add(op.hasSrc);
        if (op.hasSrc) d.Add(op.src);
        d.Add(op.dst);
        d.Add(op.dstF);
        d.Add(op.angle);
        d.Add(op.flip);
        d.Add(op.hasCentre);
        d.Add(op.centre);
        if (op.kind == DrawOp::Kind::Geometry) d.Add(op.corners);
        op.digest = d.value;
    }

    SDL_Rect ClipToTarget(long x0, long y0, long x1, long y1) const {
        int w = 0, h = 0;
        SDL_GetRendererOutputSize(renderer, &w, &h);
        x0 = std::clamp<long>(x0, 0, w);
        x1 = std::clamp<long>(x1, 0, w);
        y0 = std::clamp<long>(y0, 0, h);
        y1 = std::clamp<long>(y1, 0, h);
        return {static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1 - x0), static_cast<int>(y1 - y0)};
    }

    // True when the first operation is an opaque picture at full strength, copied one to one, whose pixels
    // cover the whole window: the clear under it would never show.
    static bool FirstCoversWindow(const std::vector<DrawOp>& ops) {
        if (ops.empty()) return false;
        const DrawOp& first = ops.front();
        if (first.kind != DrawOp::Kind::Copy || !first.opaque || first.hasSrc) return false;
        return first.dst.x <= 0 && first.dst.y <= 0 && first.dst.x + first.dst.w >= Screen::windowWidth &&
               first.dst.y + first.dst.h >= Screen::windowHeight;
    }

    // --- presenting ---

    std::vector<SDL_Rect> unpresented; // drawn over since the last present
    bool unpresentedWhole = true;      // the whole target is to be presented

    // Shows what was drawn. A software window sends only the parts drawn over since the last present: at
    // 4K sending the whole window costs more than drawing a few moving cards.
    void Present() {
        if (window && compositing == Compositing::ChangedOnly && !unpresentedWhole) {
            SDL_RenderFlush(renderer);
            if (!unpresented.empty() &&
                SDL_UpdateWindowSurfaceRects(window, unpresented.data(), static_cast<int>(unpresented.size())) != 0)
                SDL_RenderPresent(renderer);
        } else {
            SDL_RenderPresent(renderer);
        }
        unpresented.clear();
        unpresentedWhole = false;
    }

    // --- compositing ---

    struct OpKey {
        const Node* node = nullptr;
        DrawOp::Part part = DrawOp::Part::Image;
        uint32_t index = 0;
        bool operator==(const OpKey&) const = default;
    };
    struct OpKeyHash {
        size_t operator()(const OpKey& k) const {
            return std::hash<const void*>()(k.node) ^ (static_cast<size_t>(k.part) << 1) ^
                   (static_cast<size_t>(k.index) * 0x9E3779B97F4A7C15ull);
        }
    };
    // What the target shows of one operation of the last frame drawn.
    struct Shown {
        OpKey key;
        SDL_Rect bounds{};
        uint64_t digest = 0;
    };

    Compositing compositing = Compositing::ChangedOnly;
    bool shownValid = false; // the target holds a whole frame, described by `shown`
    std::vector<Shown> shown;
    int shownW = 0, shownH = 0;
    SDL_Rect shownArea{};
    Color shownClear{};
    long long lastRedrawn = 0; // pixels the last Render drew over

    static OpKey KeyOf(const DrawOp& op) { return {op.node, op.part, op.index}; }

    static bool Contains(const SDL_Rect& outer, const SDL_Rect& inner) {
        return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.w <= outer.x + outer.w &&
               inner.y + inner.h <= outer.y + outer.h;
    }
    static long long Area(const SDL_Rect& r) { return static_cast<long long>(r.w) * r.h; }

    // Joins two rectangles where their union costs little more to draw than the two apart (it adds no more
    // empty area than they share), and keeps at most kMaxDirtyRects by joining the cheapest pairs. Rectangles
    // may still overlap: each is drawn whole from the bottom up, so a pixel drawn twice ends up the same.
    static void Merge(std::vector<SDL_Rect>& rects) {
        auto cost = [](const SDL_Rect& a, const SDL_Rect& b) {
            SDL_Rect u;
            SDL_UnionRect(&a, &b, &u);
            return Area(u) - Area(a) - Area(b);
        };
        for (bool merged = true; merged;) {
            merged = false;
            for (size_t i = 0; i < rects.size() && !merged; ++i)
                for (size_t j = i + 1; j < rects.size(); ++j) {
                    if (Contains(rects[i], rects[j]) || Contains(rects[j], rects[i]) || cost(rects[i], rects[j]) <= 0) {
                        SDL_UnionRect(&rects[i], &rects[j], &rects[i]);
                        rects.erase(rects.begin() + static_cast<long>(j));
                        merged = true;
                        break;
                    }
                }
        }
        while (rects.size() > kMaxDirtyRects) {
            size_t bi = 0, bj = 1;
            long long best = cost(rects[0], rects[1]);
            for (size_t i = 0; i < rects.size(); ++i)
                for (size_t j = i + 1; j < rects.size(); ++j)
                    if (long long c = cost(rects[i], rects[j]); c < best) {
                        best = c;
                        bi = i;
                        bj = j;
                    }
            SDL_UnionRect(&rects[bi], &rects[bj], &rects[bi]);
            rects.erase(rects.begin() + static_cast<long>(bj));
        }
    }

    // The indices of `seq` that form one longest increasing run (not necessarily adjacent).
    static std::vector<char> LongestIncreasing(const std::vector<size_t>& seq) {
        std::vector<size_t> tails;                // index into seq of the smallest tail per length
        std::vector<long> before(seq.size(), -1); // predecessor in the run
        for (size_t i = 0; i < seq.size(); ++i) {
            auto at = std::lower_bound(tails.begin(), tails.end(), seq[i],
                                       [&](size_t t, size_t value) { return seq[t] < value; });
            if (at != tails.begin()) before[i] = static_cast<long>(*(at - 1));
            if (at == tails.end()) tails.push_back(i);
            else *at = i;
        }
        std::vector<char> in(seq.size(), 0);
        for (long i = tails.empty() ? -1 : static_cast<long>(tails.back()); i >= 0; i = before[static_cast<size_t>(i)])
            in[static_cast<size_t>(i)] = 1;
        return in;
    }

    // The parts of the target whose pixels differ between the last frame drawn and `ops`: where an
    // operation appeared, went, changed or moved, or changed its place in the drawing order. An operation
    // that scales or turns its picture is never cut by a clip rectangle (scaled copies sample differently when
    // clipped), so a rectangle that touches one grows to hold it whole.
    std::vector<SDL_Rect> DirtyRects(const std::vector<DrawOp>& ops) const {
        std::unordered_map<OpKey, size_t, OpKeyHash> before;
        before.reserve(shown.size());
        for (size_t i = 0; i < shown.size(); ++i) before.emplace(shown[i].key, i);
        std::vector<SDL_Rect> rects;
        auto add = [&rects](const SDL_Rect& r) {
            if (r.w > 0 && r.h > 0) rects.push_back(r);
        };
        std::vector<char> kept(shown.size(), 0);
        std::vector<size_t> order, orderNow; // unchanged operations: old index, new index
        for (size_t i = 0; i < ops.size(); ++i) {
            auto it = before.find(KeyOf(ops[i]));
            if (it == before.end() || kept[it->second]) {
                add(ops[i].bounds);
                continue;
            }
            const Shown& old = shown[it->second];
            kept[it->second] = 1;
            if (old.digest != ops[i].digest || !SDL_RectEquals(&old.bounds, &ops[i].bounds)) {
                add(old.bounds);
                add(ops[i].bounds);
                continue;
            }
            order.push_back(it->second);
            orderNow.push_back(i);
        }
        for (size_t i = 0; i < shown.size(); ++i)
            if (!kept[i]) add(shown[i].bounds);
        // Unchanged operations keep their pixels only where their order among each other is kept.
        std::vector<char> inOrder = LongestIncreasing(order);
        for (size_t k = 0; k < order.size(); ++k)
            if (!inOrder[k]) {
                add(shown[order[k]].bounds);
                add(ops[orderNow[k]].bounds);
            }
        Merge(rects);
        for (bool grew = true; grew && !rects.empty();) {
            grew = false;
            for (const DrawOp& op : ops) {
                if (op.clippable || op.bounds.w <= 0 || op.bounds.h <= 0) continue;
                for (SDL_Rect& r : rects)
                    if (SDL_HasIntersection(&r, &op.bounds) && !Contains(r, op.bounds)) {
                        SDL_UnionRect(&r, &op.bounds, &r);
                        grew = true;
                    }
            }
            if (grew) Merge(rects);
        }
        return rects;
    }

    // Draws `ops` over the target: the whole frame, or only the parts that changed since the last one.
    void Composite(const std::vector<DrawOp>& ops, Color clear, const SDL_Rect& area) {
        int w = 0, h = 0;
        SDL_GetRendererOutputSize(renderer, &w, &h);
        auto sameColour = [](const Color& a, const Color& b) {
            return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
        };
        bool full = compositing == Compositing::EveryFrame || !shownValid || w != shownW || h != shownH ||
                    !SDL_RectEquals(&area, &shownArea) || !sameColour(clear, shownClear);
        std::vector<SDL_Rect> rects;
        if (!full) {
            rects = DirtyRects(ops);
            long long dirty = 0;
            for (const SDL_Rect& r : rects) dirty += Area(r);
            // Beyond this share one pass over the whole frame is cheaper than many clipped ones.
            if (dirty * 10 > static_cast<long long>(w) * h * 6) full = true;
        }
        bool letterboxed = Screen::Letterboxed();
        // Under a picture that covers the whole window (the table) the clear would never show.
        bool covered = !letterboxed && FirstCoversWindow(ops);
        SDL_SetRenderDrawColor(renderer, ToByte(clear.r), ToByte(clear.g), ToByte(clear.b), 255);
        if (full) {
            SDL_RenderSetClipRect(renderer, nullptr);
            if (!covered) SDL_RenderClear(renderer);
            // A letterboxed area keeps everything inside it; the bars keep the clear colour.
            if (letterboxed) SDL_RenderSetClipRect(renderer, &area);
            for (const DrawOp& op : ops) Execute(op);
            lastRedrawn = static_cast<long long>(w) * h;
            unpresentedWhole = true;
        } else {
            lastRedrawn = 0;
            for (const SDL_Rect& r : rects) {
                SDL_Rect clip;
                if (!SDL_IntersectRect(&r, &area, &clip)) continue;
                SDL_RenderSetClipRect(renderer, &clip);
                if (!covered) {
                    SDL_SetRenderDrawColor(renderer, ToByte(clear.r), ToByte(clear.g), ToByte(clear.b), 255);
                    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
                    SDL_RenderFillRect(renderer, &clip);
                    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
                }
                for (const DrawOp& op : ops)
                    if (SDL_HasIntersection(&op.bounds, &clip)) Execute(op);
                lastRedrawn += Area(clip);
                unpresented.push_back(clip);
            }
        }
        SDL_RenderSetClipRect(renderer, nullptr);
        shown.clear();
        shown.reserve(ops.size());
        for (const DrawOp& op : ops) shown.push_back({KeyOf(op), op.bounds, op.digest});
        shownValid = true;
        shownW = w;
        shownH = h;
        shownArea = area;
        shownClear = clear;
    }
};

Renderer::Renderer(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Renderer::~Renderer() = default;

std::unique_ptr<Renderer> Renderer::CreateOffscreen(int width, int height, Compositing compositing) {
    auto impl = std::make_unique<Impl>();
    impl->compositing = compositing;
    // The channel order of a window's surface, so that the blits and blends are the ones a software window
    // uses (the fast ones), and its pictures are kept in the same order.
    impl->surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    impl->textureFormat = SDL_PIXELFORMAT_ARGB8888;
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

namespace {

// True when the current GL context rasterises on the CPU (Mesa's llvmpipe, softpipe or swrast, as under a
// virtual display or on a machine without a graphics driver): drawing only what changed in software, and
// presenting only that, is then cheaper than whole frames through GL.
bool GlRasterisesInSoftware() {
    using GetString = const unsigned char* (*)(unsigned);
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    if (!getString) return false;
    const auto* name = reinterpret_cast<const char*>(getString(0x1F01)); // GL_RENDERER
    if (!name) return false;
    std::string text(name);
    for (const char* soft : {"llvmpipe", "softpipe", "swrast", "Software Rasterizer"})
        if (text.find(soft) != std::string::npos) return true;
    return false;
}

} // namespace

std::unique_ptr<Renderer> Renderer::CreateForWindow(SDL_Window* window) {
    auto impl = std::make_unique<Impl>();
    impl->window = window;
    impl->renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    SDL_RendererInfo info{};
    if (impl->renderer) SDL_GetRendererInfo(impl->renderer, &info);
    std::string name = info.name ? info.name : "";
    // A driver asked for by name (SDL_RENDER_DRIVER) is kept whatever it is.
    const char* asked = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
    bool gl = name == "opengl" || name == "opengles2" || name == "opengles";
    if (impl->renderer && gl && !(asked && *asked) && GlRasterisesInSoftware()) {
        Log::Info("Renderer: " + name + " draws on the CPU here; drawing in software instead");
        SDL_DestroyRenderer(impl->renderer);
        impl->renderer = nullptr;
    }
    if (!impl->renderer) impl->renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (!impl->renderer) {
        Log::Error(std::string("Can't create renderer: ") + SDL_GetError());
        return nullptr;
    }
    SDL_GetRendererInfo(impl->renderer, &info);
    // A software renderer draws into the window's own surface, which keeps its pixels between frames.
    bool software = (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    impl->compositing = software ? Compositing::ChangedOnly : Compositing::EveryFrame;
    uint32_t windowFormat = SDL_GetWindowPixelFormat(window);
    if (software && (windowFormat == SDL_PIXELFORMAT_RGB888 || windowFormat == SDL_PIXELFORMAT_ARGB8888))
        impl->textureFormat = SDL_PIXELFORMAT_ARGB8888;
    Log::Info(std::string("Renderer: ") + (info.name ? info.name : "?") +
              (software ? " (software, redraws what changed)" : " (accelerated, whole frames)"));
    SDL_SetRenderDrawBlendMode(impl->renderer, SDL_BLENDMODE_BLEND);
    return std::unique_ptr<Renderer>(new Renderer(std::move(impl)));
}

void Renderer::Resize(int width, int height) {
    if (!impl_->surface || (impl_->surface->w == width && impl_->surface->h == height)) return;
    // The software renderer draws into its surface for good, so a new size needs a new pair.
    auto fresh = CreateOffscreen(width, height, impl_->compositing);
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
    SDL_RenderSetClipRect(r.renderer, nullptr);
    SDL_Rect area{static_cast<int>(Screen::origin.x), static_cast<int>(Screen::origin.y), Screen::width,
                  Screen::height};
    if (!Screen::Letterboxed()) area = {0, 0, Screen::windowWidth, Screen::windowHeight};
    r.PaintAhead(clear, area);
    std::vector<DrawOp> ops = r.Plan();
    r.Composite(ops, clear, area);
    if (r.frame % 60 == 0) r.Evict();
}

void Renderer::Invalidate() { impl_->shownValid = false; }

void Renderer::ShowWhilePainting(bool on) { impl_->showWhilePainting = on; }

Compositing Renderer::Mode() const { return impl_->compositing; }

long long Renderer::LastRedrawnPixels() const { return impl_->lastRedrawn; }

void Renderer::Clear(Color clear) {
    impl_->shownValid = false;
    impl_->unpresentedWhole = true;
    SDL_RenderSetClipRect(impl_->renderer, nullptr);
    SDL_SetRenderDrawColor(impl_->renderer, ToByte(clear.r), ToByte(clear.g), ToByte(clear.b), 255);
    SDL_RenderClear(impl_->renderer);
}

void Renderer::Present() { impl_->Present(); }

namespace {

// Mixes 32-bit words into a running value, a multiply a word; a change of any one word always changes the
// result. (The frame's signature is worked out every frame, at rest too: a byte at a time would cost four
// times as much.)
struct Chain {
    uint64_t value = 1469598103934665603ull;
    void Word(uint32_t w) { value = (value ^ w) * 1099511628211ull; }
    // A number, an enum or a pointer.
    template <typename T> void Add(const T& v) {
        static_assert(std::is_scalar_v<T> && sizeof(T) <= 8);
        uint64_t bits = 0;
        std::memcpy(&bits, &v, sizeof v);
        Word(static_cast<uint32_t>(bits));
        if constexpr (sizeof(T) > 4) Word(static_cast<uint32_t>(bits >> 32));
    }
    void Add(Vec2 v) {
        Add(v.x);
        Add(v.y);
    }
    void Add(const Color& c) {
        Add(c.r);
        Add(c.g);
        Add(c.b);
        Add(c.a);
    }
    void Add(const std::string& text) {
        Add(text.size());
        for (size_t i = 0; i < text.size(); i += 4) {
            uint32_t w = 0;
            std::memcpy(&w, text.data() + i, std::min<size_t>(4, text.size() - i));
            Word(w);
        }
    }
};

// One node of the signature's walk and everything under it. Where a node lands on the screen (its place,
// size, alpha and the canvas's scale) follows from its own layout fields and those of the nodes above it,
// so those fields are chained as the walk goes down, and a node that draws signs its chain: each node costs
// the same whatever its depth, and a node that draws nothing changes nothing by moving.
void SignNode(Chain& frame, Node& node, Chain chain, bool bursts) {
    if (!node.activeSelf() || node.IsDestroyed()) return;
    const RectTransform& r = node.rect;
    chain.Add(&node);
    chain.Add(r.anchorMin);
    chain.Add(r.anchorMax);
    chain.Add(r.pivot);
    chain.Add(r.anchoredPosition);
    chain.Add(r.sizeDelta);
    chain.Add(r.scale);
    chain.Add(r.rotation);
    if (const CanvasGroup* group = node.group()) chain.Add(group->alpha);
    if (const Canvas* canvas = node.canvas()) chain.Add(canvas->ScaleFactor());
    const Image2D* image = node.image() && node.image()->enabled ? node.image() : nullptr;
    const Text* text = node.text() && node.text()->enabled ? node.text() : nullptr;
    ParticleBurst* burst = bursts ? node.Get<ParticleBurst>() : nullptr;
    const bool particles = burst && burst->Alive() && !burst->Particles().empty();
    if (image || text || particles) {
        frame.Add(chain.value);
        if (image) {
            frame.Add(image->sprite.get());
            frame.Add(image->color);
            frame.Add(image->fillAmount);
            frame.Add(image->preserveAspect);
        }
        if (text) {
            frame.Add(text->text);
            frame.Add(text->fontSize);
            frame.Add(text->bold);
            frame.Add(text->color);
            frame.Add(text->align);
            frame.Add(text->valign);
            frame.Add(text->wrap);
            frame.Add(text->shrinkToFit);
        }
        if (particles) frame.Add(Time::frameCount);
    }
    // Nothing here changes the tree, so the walk may follow the child lists as they are.
    for (const NodePtr& child : node.children()) SignNode(frame, *child, chain, bursts);
}

} // namespace

uint64_t FrameSignature(Color clear) {
    Chain frame;
    frame.Add(Screen::windowWidth);
    frame.Add(Screen::windowHeight);
    frame.Add(Screen::width);
    frame.Add(Screen::height);
    frame.Add(Screen::origin);
    frame.Add(clear);
    // The roots in the order they are drawn (ForEachDrawnNode's).
    auto roots = World::Get().Roots();
    std::stable_sort(roots.begin(), roots.end(), [](const NodePtr& a, const NodePtr& b) {
        int oa = a->canvas() ? a->canvas()->sortingOrder : 0;
        int ob = b->canvas() ? b->canvas()->sortingOrder : 0;
        return oa < ob;
    });
    const bool bursts = ParticleBurst::AnyPlaying();
    for (const NodePtr& root : roots) SignNode(frame, *root, Chain{}, bursts);
    return frame.value;
}

Image Renderer::ReadPixels() {
    Image image(Width(), Height());
    if (image.Empty()) return image;
    SDL_RenderReadPixels(impl_->renderer, nullptr, SDL_PIXELFORMAT_RGBA32, image.rgba.data(), image.width * 4);
    for (size_t i = 3; i < image.rgba.size(); i += 4) image.rgba[i] = 255; // the screen is opaque
    return image;
}

} // namespace platform
