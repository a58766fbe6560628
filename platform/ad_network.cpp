/*
 * Plays the part of an advertising network inside the program: loads are answered after a set
 * latency by configuration or a random draw, and the ads are panels drawn on overlay canvases. All
 * state lives in the single State returned by S(). The public calls change that state and queue
 * many of their callbacks with Later. Update then drives everything: it advances the clock,
 * delivers the queue, settles loads that are due and runs the countdown, so without regular calls
 * to it no load is answered and no countdown ends.
 */
#include "platform/ad_network.h"

#include "platform/log.h"
#include "platform/raster/canvas.h"
#include "platform/scene.h"
#include "platform/sprite.h"
#include "platform/world.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <map>
#include <random>
#include <sstream>

namespace platform {
namespace {

constexpr int kOverlaySortingOrder = 30000; // above every canvas of a program
constexpr const char* kNetworkName = "Local stand-in";
constexpr double kRevenuePerInterstitial = 0.0125; // US dollars, a plausible eCPM of 12.5
// Like the one above, these are amounts for a single view: 0.03 is 30 dollars for a thousand, and
// 0.0008 is 80 cents.
constexpr double kRevenuePerRewarded = 0.03;
constexpr double kRevenuePerBanner = 0.0008;

// Load moves a unit from Idle to Loading, and Update moves it on to Ready or, after a failure,
// back to Idle. Show returns it to Idle when it uses up the ad.
struct Unit {
    enum class State { Idle, Loading, Ready } state = State::Idle;
    double dueAt = 0.0; // network clock when a load answers
};

// What the program asked for (shown) and what the network delivered (loaded) are kept apart,
// because either can come first; the strip exists only while both are true.
struct Banner {
    std::string unit;
    AdBannerEdge edge = AdBannerEdge::Bottom;
    Color background{0, 0, 0, 1};
    bool shown = false;
    bool loaded = false;
    bool loading = false;
    double dueAt = 0.0;
    // Refers to the overlay's root node, not to its child named Strip, so destroying it removes
    // the whole canvas.
    NodeRef strip;
};

struct OnScreenAd {
    AdFormat format = AdFormat::Interstitial;
    std::string unit;
    AdInfo info;
    // The last step may take this below zero, so readers compare with zero or clamp.
    double remaining = 0.0; // seconds of countdown left
    bool rewarded = false;  // the reward was handed out
    NodeRef root;
    NodeRef countdown;
    NodeRef close;
};

// Everything Reset has to forget belongs in here, because Reset simply assigns a fresh State.
struct State {
    AdNetworkConfig config;
    std::mt19937_64 random{std::random_device{}()};
    double now = 0.0; // real seconds since start
    std::string sdkKey, userId;
    bool initialized = false;
    std::function<void()> onInitialized;
    bool initializing = false;
    bool consent = false, ageRestricted = false, doNotSell = false;
    std::map<AdFormat, AdEvents> events;
    // A map keeps its elements in place when others are inserted, so a handler may call Load for a
    // new unit while Update walks through the units.
    std::map<std::pair<AdFormat, std::string>, Unit> units;
    // Holds the clock times at which loads were requested, not when they were answered.
    std::map<AdFormat, std::vector<double>> loadTimes;
    std::map<AdFormat, int> displayed;
    std::deque<std::function<void()>> pending; // events to deliver on the next Update
    std::optional<OnScreenAd> ad;
    std::optional<Banner> banner;
    NodeRef debugger;
};

// Built on first use, so calls made during static initialization find it ready.
State& S() {
    static State state;
    return state;
}

// Puts the callback off to an Update, so a handler does not run in the middle of the call that
// caused it.
void Later(std::function<void()> event) { S().pending.push_back(std::move(event)); }

// Creates an empty entry for a format that has no handlers yet, which is why callers test a
// handler before calling it.
const AdEvents& Events(AdFormat format) { return S().events[format]; }

std::string FormatCode(AdFormat format) {
    switch (format) {
    case AdFormat::Interstitial: return "INTER";
    case AdFormat::Rewarded: return "REWARDED";
    case AdFormat::Banner: return "BANNER";
    }
    return "";
}

// The network placement is derived from the unit, so a unit "menu" reports "menu-local"; the
// placement is the caller's own text and stays empty for load events.
AdInfo InfoFor(AdFormat format, const std::string& unit, const std::string& placement) {
    AdInfo info;
    info.adUnitIdentifier = unit;
    info.adFormat = FormatCode(format);
    info.networkName = kNetworkName;
    info.networkPlacement = unit + "-local";
    info.placement = placement;
    info.revenuePrecision = "estimated";
    info.revenue = format == AdFormat::Interstitial ? kRevenuePerInterstitial
                   : format == AdFormat::Rewarded   ? kRevenuePerRewarded
                                                    : kRevenuePerBanner;
    return info;
}

// Decides a load's answer when it falls due: a failure by configuration, else a fill draw.
std::optional<AdErrorCode> LoadOutcome() {
    State& s = S();
    // Read when the answer is due, not when the load began, so a mode changed in between counts.
    // This path takes no random draw and leaves a seeded sequence where it was.
    if (s.config.failMode == AdFailMode::Load) return AdErrorCode::NetworkError;
    std::uniform_real_distribution<double> draw(0.0, 1.0);
    // The draw lies in [0, 1), so with this comparison a rate of 1 always fills and a rate of 0
    // never does.
    if (draw(s.random) >= s.config.fillRate) return AdErrorCode::NoFill;
    return std::nullopt;
}

// --- pictures of our own ---

Image PaintPlaceholder(int w, int h) {
    // A side of zero or less becomes one pixel, so there is always something to paint on.
    Image image(std::max(w, 1), std::max(h, 1));
    raster::Canvas canvas(image);
    float fw = static_cast<float>(image.width), fh = static_cast<float>(image.height);
    raster::Box box{0, 0, fw, fh};
    float radius = std::min(fw, fh) * 0.06f;
    canvas.Fill(raster::Path().AddRoundedRect(box, radius), raster::Paint::Linear({0, 0}, {fw, fh},
                                                                                  {{0.0f, Color::Rgb(0x3b2f8f)},
                                                                                   {0.55f, Color::Rgb(0x1f7a8c)},
                                                                                   {1.0f, Color::Rgb(0x49b37a)}}));
    // The second disc reaches past the picture: at 100 by 100 its centre is at x 86 with a radius
    // of 42. The clip cuts it off at the rounded corners.
    canvas.ClipTo(raster::Path().AddRoundedRect(box, radius));
    // Soft discs of light and a five-pointed star: a picture that is plainly a placeholder.
    float unit = std::min(fw, fh);
    canvas.Fill(raster::Path().AddCircle({fw * 0.18f, fh * 0.22f}, unit * 0.32f),
                raster::Paint::Solid(Color{1, 1, 1, 0.10f}));
    canvas.Fill(raster::Path().AddCircle({fw * 0.86f, fh * 0.82f}, unit * 0.42f),
                raster::Paint::Solid(Color{1, 1, 1, 0.08f}));
    std::vector<Vec2> star;
    Vec2 c{fw * 0.5f, fh * 0.42f};
    float outer = unit * 0.22f, inner = outer * 0.45f;
    // Ten points 36 degrees apart, alternating between the outer and inner radius, make five tips.
    // The first angle is 90 degrees and y is subtracted because it grows downwards, so the first
    // tip points up: at 100 by 100 it lies at (50, 20), 22 above the centre.
    for (int i = 0; i < 10; ++i) {
        float angle = static_cast<float>(M_PI) * (0.5f + 0.2f * static_cast<float>(i));
        float r = i % 2 == 0 ? outer : inner;
        star.push_back({c.x + r * std::cos(angle), c.y - r * std::sin(angle)});
    }
    canvas.Fill(raster::Path().AddPolygon(star), raster::Paint::Solid(Color::Rgb(0xffd75e)));
    canvas.ResetClip();
    return image;
}

Image PaintButton(int w, int h) {
    Image image(std::max(w, 1), std::max(h, 1));
    raster::Canvas canvas(image);
    float fw = static_cast<float>(image.width), fh = static_cast<float>(image.height);
    // Leaves one pixel free all round and takes half the remaining height as radius, which gives a
    // pill: 200 by 96 becomes 198 by 94 with a radius of 47.
    canvas.Fill(raster::Path().AddRoundedRect({1, 1, fw - 2, fh - 2}, std::min(fw, fh) * 0.5f - 1),
                raster::Paint::Solid(Color{1, 1, 1, 0.95f}));
    return image;
}

// Made once on first use and shared by the ad panel and the banner's badge. It lives outside
// State, so Reset leaves it alone.
const SpritePtr& PlaceholderSprite() {
    static SpritePtr sprite = Sprite::Make("ad-placeholder", PaintPlaceholder);
    return sprite;
}
const SpritePtr& ButtonSprite() {
    static SpritePtr sprite = Sprite::Make("ad-button", PaintButton);
    return sprite;
}

// --- nodes ---

void StretchTo(Node& node, Vec2 min, Vec2 max) {
    // With no extra size and no offset, the node fills exactly the fraction of its parent between
    // the two anchors: {0.1, 0.3} to {0.9, 0.82} in a parent of 1000 by 2000 covers 800 by 1040.
    node.rect.anchorMin = min;
    node.rect.anchorMax = max;
    node.rect.sizeDelta = {0, 0};
    node.rect.anchoredPosition = {0, 0};
}

// The root survives scene changes, so whoever calls this must keep a reference and destroy the
// root when done.
Node& OverlayRoot(const std::string& name) {
    World& world = World::Get();
    Node& root = world.CreateRoot(name);
    world.DontDestroyOnLoad(root);
    auto& canvas = root.Add<Canvas>();
    canvas.sortingOrder = kOverlaySortingOrder;
    canvas.Refresh();
    return root;
}

Text& AddText(Node& parent, const std::string& name, const std::string& value, float size, Color color) {
    Node& node = parent.AddChild(name);
    auto& text = node.Add<Text>();
    text.text = value;
    text.fontSize = size;
    text.color = color;
    return text;
}

// Takes the player's tap on an ad's close control.
class CloseControlHandler : public Component, public PointerHandler {
public:
    void OnPointerClick(Vec2) override { AdNetwork::CloseByPlayer(); }
};

// Sits on the panel that fills the screen, so a tap anywhere closes it. Clearing the reference
// lets ShowMediationDebugger open a new one.
class DebuggerCloseHandler : public Component, public PointerHandler {
public:
    void OnPointerClick(Vec2) override {
        if (auto root = S().debugger.lock()) Destroy(*root);
        S().debugger.reset();
    }
};

std::string CountdownText(const OnScreenAd& ad) {
    // Rounds up so that the text does not reach 0 while time is left: 4.2 reads as 5 and 0.1 as 1.
    // Once the time is up only a rewarded ad still has a text.
    int seconds = static_cast<int>(std::ceil(std::max(0.0, ad.remaining)));
    if (ad.remaining > 0.0)
        return ad.format == AdFormat::Rewarded ? "Reward in " + std::to_string(seconds) + " s"
                                               : "Close in " + std::to_string(seconds) + " s";
    return ad.format == AdFormat::Rewarded ? "Reward earned" : "";
}

// Builds the whole panel first and then stores in the ad the three references needed later: the
// root to remove it, the countdown to rewrite its text and the close control to reveal it.
void BuildAdPanel(OnScreenAd& ad) {
    Node& root = OverlayRoot("AdNetworkOverlay");
    Node& shade = root.AddChild("Backdrop");
    StretchTo(shade, {0, 0}, {1, 1});
    auto& back = shade.Add<Image2D>();
    back.color = Color{0.02f, 0.03f, 0.05f, 0.96f};
    back.raycastTarget = true; // nothing under the ad takes a tap

    Text& title = AddText(shade, "Title", ad.format == AdFormat::Rewarded ? "Rewarded video" : "Advertisement", 52,
                          Color{1, 1, 1, 0.85f});
    StretchTo(title.node(), {0.08f, 0.86f}, {0.78f, 0.95f});
    title.align = TextAlign::Left;

    Node& picture = shade.AddChild("Picture");
    StretchTo(picture, {0.1f, 0.3f}, {0.9f, 0.82f});
    auto& image = picture.Add<Image2D>();
    image.sprite = PlaceholderSprite();
    image.raycastTarget = false;
    Text& caption = AddText(picture, "Caption", "Sample advertisement", 64, Color{1, 1, 1, 1});
    StretchTo(caption.node(), {0.05f, 0.06f}, {0.95f, 0.24f});
    caption.bold = true;

    Text& countdown = AddText(shade, "Countdown", CountdownText(ad), 48, Color{1, 1, 1, 0.9f});
    StretchTo(countdown.node(), {0.1f, 0.18f}, {0.9f, 0.27f});

    Node& close = shade.AddChild("Close");
    // Anchor and pivot share the top right corner, so the negative offset moves the button 36
    // units inwards on both axes.
    close.rect.anchorMin = close.rect.anchorMax = {1, 1};
    close.rect.pivot = {1, 1};
    close.rect.sizeDelta = {200, 96};
    close.rect.anchoredPosition = {-36, -36};
    auto& button = close.Add<Image2D>();
    button.sprite = ButtonSprite();
    button.raycastTarget = true;
    close.Add<CloseControlHandler>();
    Text& label = AddText(close, "Label", "Close", 44, Color::Rgb(0x1b1b24));
    StretchTo(label.node(), {0, 0}, {1, 1});
    label.bold = true;
    // Hidden until EndCountdown. This is also what blocks early closing, since CloseByPlayer does
    // nothing while CloseControl finds the node inactive.
    close.SetActive(false);

    ad.root = root.Ref();
    ad.countdown = countdown.node().Ref();
    ad.close = close.Ref();
}

void RemoveAdPanel(OnScreenAd& ad) {
    if (auto root = ad.root.lock()) Destroy(*root);
}

void RefreshCanvas(const NodeRef& ref) {
    if (auto root = ref.lock())
        if (Canvas* canvas = root->canvas()) canvas->Refresh();
}

void BuildBannerStrip(Banner& banner) {
    // An existing strip is kept, so SyncBanner can call this whenever the banner should be
    // visible.
    if (banner.strip.lock()) return;
    Node& root = OverlayRoot("AdNetworkBanner");
    Node& strip = root.AddChild("Strip");
    auto& image = strip.Add<Image2D>();
    image.color = banner.background;
    image.raycastTarget = true; // a tap on the banner is the banner's, not the game's
    Node& badge = strip.AddChild("Badge");
    auto& picture = badge.Add<Image2D>();
    picture.sprite = PlaceholderSprite();
    picture.raycastTarget = false;
    Text& text = AddText(strip, "Caption", "Sample banner advertisement", 30, Color{1, 1, 1, 0.9f});
    text.align = TextAlign::Left;
    banner.strip = root.Ref();
}

// Keeps the strip exactly kBannerHeightPixels high at its edge, whatever the window's size.
void LayoutBannerStrip(Banner& banner) {
    auto root = banner.strip.lock();
    if (!root) return;
    Canvas* canvas = root->canvas();
    if (!canvas) return;
    // Refreshed before the scale is read, so that the height is worked out from the current
    // window.
    canvas->Refresh();
    float scale = canvas->ScaleFactor() > 0 ? canvas->ScaleFactor() : 1.0f;
    // Turns window pixels into canvas units: 90 pixels at a scale of 1.5 are 60 units. The
    // fallback scale of 1 above avoids dividing by zero.
    float height = AdNetwork::kBannerHeightPixels / scale;
    Node* strip = root->Find("Strip");
    if (!strip) return;
    bool top = banner.edge == AdBannerEdge::Top;
    // Both anchors lie on the chosen edge and span the full width, so sizeDelta adds nothing
    // across and gives the height directly. The pivot on the same edge makes the strip grow into
    // the screen.
    strip->rect.anchorMin = {0, top ? 1.0f : 0.0f};
    strip->rect.anchorMax = {1, top ? 1.0f : 0.0f};
    strip->rect.pivot = {0.5f, top ? 1.0f : 0.0f};
    strip->rect.sizeDelta = {0, height};
    strip->rect.anchoredPosition = {0, 0};
    if (Node* badge = strip->Find("Badge")) {
        badge->rect.anchorMin = badge->rect.anchorMax = {0, 0.5f};
        badge->rect.pivot = {0, 0.5f};
        // All sizes follow the strip's height. The badge covers 0.2 to 1.8 heights from the left,
        // and the caption gives up 2.2 heights of width to stay clear of it.
        badge->rect.sizeDelta = {height * 1.6f, height * 0.76f};
        badge->rect.anchoredPosition = {height * 0.2f, 0};
    }
    if (Node* caption = strip->Find("Caption")) {
        caption->rect.anchorMin = {0, 0};
        caption->rect.anchorMax = {1, 1};
        caption->rect.sizeDelta = {-height * 2.2f, 0};
        caption->rect.anchoredPosition = {height * 1.1f, 0};
        if (Text* text = caption->text()) text->fontSize = height * 0.4f;
    }
}

// Brings the strip into line with the two flags and has to be called after either of them changes.
// Hiding destroys the nodes but keeps loaded, so showing the banner again needs no new load.
void SyncBanner() {
    State& s = S();
    if (!s.banner) return;
    Banner& banner = *s.banner;
    bool visible = banner.shown && banner.loaded;
    if (visible) {
        BuildBannerStrip(banner);
        LayoutBannerStrip(banner);
    } else if (auto root = banner.strip.lock()) {
        Destroy(*root);
        banner.strip.reset();
    }
}

// The delay counts from the current network clock; Update finishes the load on the first frame at
// or past dueAt.
void StartBannerLoad(Banner& banner, double after) {
    banner.loading = true;
    banner.dueAt = S().now + after;
    S().loadTimes[AdFormat::Banner].push_back(S().now);
}

void FinishBannerLoad(Banner& banner) {
    banner.loading = false;
    // A copy, because a handler may create another banner and so overwrite the one referred to
    // here.
    std::string unit = banner.unit;
    if (auto error = LoadOutcome()) {
        // The next try is arranged before the handler runs, so a banner created by the handler is
        // not overwritten by the retry. The wait is the retry pause plus the usual latency: 10 and
        // 0.5 seconds make 10.5.
        StartBannerLoad(banner, S().config.bannerRetrySeconds + S().config.latencySeconds);
        if (auto& handler = Events(AdFormat::Banner).loadFailed) handler(unit, *error);
        return;
    }
    // Must be set before SyncBanner, which builds the strip only for a loaded banner.
    banner.loaded = true;
    SyncBanner();
    AdInfo info = InfoFor(AdFormat::Banner, unit, "");
    if (auto& handler = Events(AdFormat::Banner).loaded) handler(unit, info);
    if (banner.shown)
        if (auto& handler = Events(AdFormat::Banner).revenuePaid) handler(unit, info);
}

// Reveals the close control and, for a rewarded ad, hands out the reward. The handler may close
// the ad straight away, which ends the life of the object passed in, so it gets copies and nothing
// touches the ad after the call.
void EndCountdown(OnScreenAd& ad) {
    if (auto close = ad.close.lock()) close->SetActive(true);
    if (ad.format == AdFormat::Rewarded && !ad.rewarded) {
        // Set before the handler is called, so the reward cannot be given twice for one ad.
        ad.rewarded = true;
        std::string unit = ad.unit;
        AdInfo info = ad.info;
        if (auto& handler = Events(AdFormat::Rewarded).rewardReceived) handler(unit, "coins", 1, info);
    }
}

} // namespace

const char* AdErrorCodeName(AdErrorCode code) {
    switch (code) {
    case AdErrorCode::NoFill: return "NoFill";
    case AdErrorCode::NetworkError: return "NetworkError";
    case AdErrorCode::DisplayFailed: return "DisplayFailed";
    case AdErrorCode::AdNotReady: return "AdNotReady";
    }
    return "Unknown";
}

const char* AdFormatName(AdFormat format) {
    switch (format) {
    case AdFormat::Interstitial: return "interstitial";
    case AdFormat::Rewarded: return "rewarded";
    case AdFormat::Banner: return "banner";
    }
    return "";
}

// ParseAdFailMode compares against these words, so changing one also changes what the command line
// accepts.
const char* AdFailModeName(AdFailMode mode) {
    switch (mode) {
    case AdFailMode::None: return "none";
    case AdFailMode::Load: return "load";
    case AdFailMode::Display: return "display";
    }
    return "";
}

std::string AdInfo::ToString() const {
    std::ostringstream out;
    out << "AdInfo{adUnitIdentifier='" << adUnitIdentifier << "', adFormat='" << adFormat << "', networkName='"
        << networkName << "', networkPlacement='" << networkPlacement << "', placement='" << placement
        << "', revenue=" << revenue << ", revenuePrecision='" << revenuePrecision << "'}";
    return out.str();
}

// Overwrites only the settings that were given and leaves the others as they are. Values are
// copied unchecked; the ranges are enforced where the text is parsed.
void AdNetworkOverrides::ApplyTo(AdNetworkConfig& config) const {
    if (fillRate) config.fillRate = *fillRate;
    if (latencySeconds) config.latencySeconds = *latencySeconds;
    if (failMode) config.failMode = *failMode;
}

std::optional<AdFailMode> ParseAdFailMode(const std::string& text) {
    // The match is exact, so "load" is accepted and "Load" is not.
    for (AdFailMode mode : {AdFailMode::None, AdFailMode::Load, AdFailMode::Display})
        if (text == AdFailModeName(mode)) return mode;
    return std::nullopt;
}

namespace {
std::optional<double> ParseNumber(const std::string& text) {
    if (text.empty()) return std::nullopt;
    std::istringstream in(text);
    // Fixes the decimal point as a dot, whatever locale the program runs under.
    in.imbue(std::locale::classic());
    double value = 0;
    in >> value;
    // The whole text has to be a number: "0.5" passes, while "0.5x" leaves a character behind and
    // is refused. Infinite values are refused too.
    if (!in || in.peek() != std::char_traits<char>::eof() || !std::isfinite(value)) return std::nullopt;
    return value;
}
} // namespace

// Reads comma-separated NAME=VALUE parts, so "fill=0.5,latency=2" sets two overrides and leaves
// the fail mode unset. The first bad part ends the parse with a message and no result, even if
// earlier parts were good. A name given twice keeps its last value.
std::optional<AdNetworkOverrides> ParseAdNetworkOverrides(const std::string& text, std::string* error) {
    // The caller may pass no error string, in which case the message is dropped.
    auto fail = [error](const std::string& message) -> std::optional<AdNetworkOverrides> {
        if (error) *error = message;
        return std::nullopt;
    };
    AdNetworkOverrides overrides;
    if (text.empty()) return fail("--ads needs fill=RATE, latency=SECONDS or fail=load|display|none");
    std::istringstream parts(text);
    std::string part;
    while (std::getline(parts, part, ',')) {
        size_t equals = part.find('=');
        if (equals == std::string::npos) return fail("--ads: \"" + part + "\" is not NAME=VALUE");
        std::string name = part.substr(0, equals), value = part.substr(equals + 1);
        if (name == "fill") {
            auto rate = ParseNumber(value);
            if (!rate || *rate < 0.0 || *rate > 1.0) return fail("--ads: fill must be a number from 0 to 1");
            overrides.fillRate = rate;
        } else if (name == "latency") {
            auto seconds = ParseNumber(value);
            if (!seconds || *seconds < 0.0) return fail("--ads: latency must be seconds, 0 or more");
            overrides.latencySeconds = seconds;
        } else if (name == "fail") {
            auto mode = ParseAdFailMode(value);
            if (!mode) return fail("--ads: fail must be load, display or none");
            overrides.failMode = mode;
        } else {
            return fail("--ads: unknown setting \"" + name + "\"");
        }
    }
    return overrides;
}

// Stores the configuration exactly as given; the single setters below are the ones that limit
// their values, so a fill rate of 1.7 passed to SetFillRate becomes 1.
void AdNetwork::Configure(const AdNetworkConfig& config) { S().config = config; }
const AdNetworkConfig& AdNetwork::Config() { return S().config; }
void AdNetwork::SetFillRate(double rate) { S().config.fillRate = std::clamp(rate, 0.0, 1.0); }
void AdNetwork::SetLatency(double seconds) { S().config.latencySeconds = std::max(0.0, seconds); }
void AdNetwork::SetFailMode(AdFailMode mode) { S().config.failMode = mode; }
// Makes the fill draws repeatable. Reset builds a new randomly seeded generator, so seed again
// after it.
void AdNetwork::Seed(uint64_t seed) { S().random.seed(seed); }

void AdNetwork::SetSdkKey(const std::string& key) { S().sdkKey = key; }
void AdNetwork::SetUserId(const std::string& id) { S().userId = id; }

void AdNetwork::Initialize(std::function<void()> onInitialized) {
    State& s = S();
    if (s.initialized) {
        // Even when everything is ready the answer waits for an Update, so callers see the same
        // order of events in both cases.
        if (onInitialized) Later(std::move(onInitialized));
        return;
    }
    s.onInitialized = std::move(onInitialized);
    if (s.initializing) return;
    s.initializing = true;
    Later([] {
        State& st = S();
        // The flags change before the callback runs, so it can already use IsReady, and a further
        // Initialize from inside it takes the short path above.
        st.initialized = true;
        st.initializing = false;
        if (auto done = std::move(st.onInitialized)) done();
    });
}

bool AdNetwork::IsInitialized() { return S().initialized; }
void AdNetwork::SetHasUserConsent(bool consent) { S().consent = consent; }
bool AdNetwork::HasUserConsent() { return S().consent; }
void AdNetwork::SetIsAgeRestrictedUser(bool restricted) { S().ageRestricted = restricted; }
bool AdNetwork::IsAgeRestrictedUser() { return S().ageRestricted; }
void AdNetwork::SetDoNotSell(bool doNotSell) { S().doNotSell = doNotSell; }
bool AdNetwork::DoNotSell() { return S().doNotSell; }

// Replaces the format's whole set of handlers. Queued events look their handler up on delivery, so
// they go to the set in place at that moment.
void AdNetwork::SetEvents(AdFormat format, AdEvents events) { S().events[format] = std::move(events); }

void AdNetwork::Load(AdFormat format, const std::string& unit) {
    if (format == AdFormat::Banner) return; // banners load themselves once created
    State& s = S();
    Unit& u = s.units[{format, unit}];
    // A unit that is loading or already holds an ad ignores the request, so repeated calls neither
    // restart the wait nor discard the ad.
    if (u.state != Unit::State::Idle) return;
    u.state = Unit::State::Loading;
    // The latency is fixed at this point: requested at 10.0 with 0.5 seconds, the load falls due
    // at 10.5 even if the setting changes meanwhile.
    u.dueAt = s.now + s.config.latencySeconds;
    s.loadTimes[format].push_back(s.now);
}

bool AdNetwork::IsReady(AdFormat format, const std::string& unit) {
    if (!S().initialized) return false;
    // Uses find so that asking about an unknown unit does not create it.
    auto found = S().units.find({format, unit});
    return found != S().units.end() && found->second.state == Unit::State::Ready;
}

// Reports refusals through displayFailed on a later Update, not by a return value. The order of
// the checks decides what happens to the loaded ad: it is kept when another ad is on screen but
// used up when the display is set to fail.
void AdNetwork::Show(AdFormat format, const std::string& unit, const std::string& placement) {
    if (format == AdFormat::Banner) return;
    State& s = S();
    AdInfo info = InfoFor(format, unit, placement);
    // Captures copies, because the event outlives this call and the caller's strings.
    auto failDisplay = [format, unit, info](AdErrorCode code) {
        Later([format, unit, info, code] {
            if (auto& handler = Events(format).displayFailed) handler(unit, code, info);
        });
    };
    if (!IsReady(format, unit)) return failDisplay(AdErrorCode::AdNotReady);
    if (s.ad) return failDisplay(AdErrorCode::DisplayFailed); // one full-screen ad at a time
    s.units[{format, unit}].state = Unit::State::Idle;        // the ad is used up, shown or not
    if (s.config.failMode == AdFailMode::Display) return failDisplay(AdErrorCode::DisplayFailed);

    OnScreenAd ad;
    ad.format = format;
    ad.unit = unit;
    ad.info = info;
    ad.remaining = format == AdFormat::Rewarded ? s.config.rewardedSeconds : s.config.interstitialSeconds;
    BuildAdPanel(ad);
    s.ad = std::move(ad);
    ++s.displayed[format];
    Later([format, unit, info] {
        if (auto& handler = Events(format).displayed) handler(unit, info);
        if (auto& handler = Events(format).revenuePaid) handler(unit, info);
    });
    // Update ends a countdown only when it sees it cross zero, so an ad that starts with no time
    // left has to be ended here or it could not be closed. The local ad has been moved from, hence
    // the access through S().
    if (S().ad->remaining <= 0.0) EndCountdown(*S().ad);
}

void AdNetwork::CreateBanner(const std::string& unit, AdBannerEdge edge, Color background) {
    State& s = S();
    if (s.banner) {
        // Assigning the new banner below drops the only reference to the old strip, so its nodes
        // must go first.
        if (auto root = s.banner->strip.lock()) Destroy(*root);
    }
    s.banner = Banner{};
    s.banner->unit = unit;
    s.banner->edge = edge;
    s.banner->background = background;
    // Loading starts at once, but the banner stays hidden until ShowBanner is called.
    StartBannerLoad(*s.banner, s.config.latencySeconds);
}

void AdNetwork::ShowBanner(const std::string& unit) {
    State& s = S();
    // A repeated call for a banner already shown ends here and so reports no further revenue.
    if (!s.banner || s.banner->unit != unit || s.banner->shown) return;
    s.banner->shown = true;
    // Builds the strip only if the load has been answered; otherwise FinishBannerLoad does so when
    // it succeeds.
    SyncBanner();
    if (s.banner->loaded) {
        AdInfo info = InfoFor(AdFormat::Banner, unit, "");
        Later([unit, info] {
            if (auto& handler = Events(AdFormat::Banner).revenuePaid) handler(unit, info);
        });
    }
}

void AdNetwork::HideBanner(const std::string& unit) {
    State& s = S();
    if (!s.banner || s.banner->unit != unit) return;
    // A load in progress goes on while the banner is hidden.
    s.banner->shown = false;
    SyncBanner();
}

bool AdNetwork::BannerVisible() { return S().banner && S().banner->shown && S().banner->loaded; }
AdBannerEdge AdNetwork::BannerEdge() { return S().banner ? S().banner->edge : AdBannerEdge::Bottom; }

std::optional<AdFormat> AdNetwork::OnScreen() {
    if (!S().ad) return std::nullopt;
    return S().ad->format;
}

// Null until the countdown has ended. The pointer does not keep the node alive, so it should not
// be stored across frames.
Node* AdNetwork::CloseControl() {
    if (!S().ad) return nullptr;
    auto close = S().ad->close.lock();
    return close && close->ActiveInHierarchy() ? close.get() : nullptr;
}

void AdNetwork::CloseByPlayer() {
    State& s = S();
    if (!s.ad || !CloseControl()) return;
    // The ad is taken out of the state before hidden is delivered, so the handler finds the screen
    // free and can show the next ad. The event carries its own copy.
    OnScreenAd ad = std::move(*s.ad);
    s.ad.reset();
    RemoveAdPanel(ad);
    Later([ad] {
        if (auto& handler = Events(ad.format).hidden) handler(ad.unit, ad.info);
    });
}

// Counts full-screen ads whose panel was put up, so failed displays are left out and banners stay
// at 0.
int AdNetwork::DisplayedCount(AdFormat format) {
    auto found = S().displayed.find(format);
    return found == S().displayed.end() ? 0 : found->second;
}

std::vector<double> AdNetwork::LoadTimes(AdFormat format) {
    auto found = S().loadTimes.find(format);
    return found == S().loadTimes.end() ? std::vector<double>{} : found->second;
}

void AdNetwork::ShowMediationDebugger() {
    State& s = S();
    if (s.debugger.lock()) return;
    Node& root = OverlayRoot("AdNetworkDebugger");
    Node& panel = root.AddChild("Panel");
    StretchTo(panel, {0, 0}, {1, 1});
    auto& back = panel.Add<Image2D>();
    back.color = Color{0.08f, 0.08f, 0.1f, 0.97f};
    back.raycastTarget = true;
    panel.Add<DebuggerCloseHandler>();
    // The text is a snapshot taken when the panel opens; to see later changes it has to be closed
    // and opened again.
    std::ostringstream text;
    text << "Ad network test panel\n\nSDK initialized: " << (s.initialized ? "yes" : "no")
         << "\nConsent: " << (s.consent ? "yes" : "no") << "\nFill rate: " << s.config.fillRate
         << "\nLatency: " << s.config.latencySeconds << " s\nFailures: " << AdFailModeName(s.config.failMode);
    for (const auto& [key, unit] : s.units)
        text << "\n"
             << AdFormatName(key.first) << " " << key.second << ": "
             << (unit.state == Unit::State::Ready     ? "ready"
                 : unit.state == Unit::State::Loading ? "loading"
                                                      : "idle");
    if (s.banner) text << "\nbanner " << s.banner->unit << ": " << (s.banner->loaded ? "loaded" : "loading");
    text << "\n\nTap to close";
    Text& label = AddText(panel, "Text", text.str(), 40, Color{1, 1, 1, 1});
    StretchTo(label.node(), {0.06f, 0.06f}, {0.94f, 0.94f});
    label.wrap = true;
    label.align = TextAlign::Left;
    label.valign = TextVAlign::Top;
    s.debugger = root.Ref();
}

bool AdNetwork::MediationDebuggerShown() { return S().debugger.lock() != nullptr; }

// Call once a frame with real time. Queued events come first, then unit loads, then the banner,
// then the countdown, so an ad shown by a handler is already part of the same frame's countdown. A
// negative step counts as zero, which keeps the clock from running backwards.
void AdNetwork::Update(double realSeconds) {
    State& s = S();
    s.now += std::max(0.0, realSeconds);

    // Answers that were waiting for this frame; the ones they cause wait for the next.
    std::deque<std::function<void()>> due;
    due.swap(s.pending);
    for (auto& event : due) event();

    for (auto& [key, unit] : s.units) {
        if (unit.state != Unit::State::Loading || unit.dueAt > s.now) continue;
        AdFormat format = key.first;
        const std::string name = key.second;
        if (auto error = LoadOutcome()) {
            // The state changes before the handler is called, so a loadFailed handler can ask for
            // the same unit again at once; while still marked Loading, the unit would ignore it.
            unit.state = Unit::State::Idle;
            if (auto& handler = Events(format).loadFailed) handler(name, *error);
        } else {
            unit.state = Unit::State::Ready;
            if (auto& handler = Events(format).loaded) handler(name, InfoFor(format, name, ""));
        }
    }

    if (s.banner && s.banner->loading && s.banner->dueAt <= s.now) FinishBannerLoad(*s.banner);
    if (s.banner && s.banner->strip.lock()) LayoutBannerStrip(*s.banner);

    if (s.ad) {
        RefreshCanvas(s.ad->root);
        // Remembers whether time was left before this step, so the end is noticed once: 0.010
        // minus 0.016 crosses zero and ends the countdown, and on the next frame running is false.
        bool running = s.ad->remaining > 0.0;
        s.ad->remaining -= std::max(0.0, realSeconds);
        if (auto countdown = s.ad->countdown.lock())
            if (Text* text = countdown->text()) text->text = CountdownText(*s.ad);
        // Comes last in this block because the reward handler may close the ad and empty s.ad.
        if (running && s.ad->remaining <= 0.0) EndCountdown(*s.ad);
    }
    RefreshCanvas(s.debugger);
}

// The overlays survive scene changes and the state holds only weak references to them, so they
// must be destroyed before the state is replaced. Configuration, handlers, undelivered events and
// counts are all lost with it.
void AdNetwork::Reset() {
    State& s = S();
    if (s.ad) RemoveAdPanel(*s.ad);
    if (s.banner)
        if (auto root = s.banner->strip.lock()) Destroy(*root);
    if (auto root = s.debugger.lock()) Destroy(*root);
    s = State{};
}

} // namespace platform
