/*
 * Presents a fetched page as a title, an address and a status line, or as a list of link cards,
 * and passes addresses to an outside program. Load() only sets flags and starts the request; a
 * frame hook then runs Tick(), which delivers the notifications, hands a finished request to
 * Finish() and advances the fade. Layout() rebuilds positions and cards from the stored frame,
 * texts and cards, while Sync() applies visibility and alpha, so state may change before a panel
 * exists. The static openers check an address first and then share Launch(), whose child processes
 * sit in one process-wide list until they are reaped.
 */
#include "platform/services/WebView.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>

#include "platform/core/Config.h"
#include "platform/core/Log.h"
#include "platform/core/MailAddress.h"
#include "platform/core/StringUtil.h"
#include "platform/scene/BoxCollider2D.h"
#include "platform/scene/UIButton.h"
#include "platform/scene/UILabel.h"
#include "platform/scene/UIPanel.h"
#include "platform/scene/UISprite.h"
#include "platform/services/WebClient.h"

// POSIX leaves this declaration to the program; Launch() passes it on so that the child inherits
// our environment.
extern char** environ;

namespace platform {

ESCAPE_REGISTER_COMPONENT(WebView, Component) {
    type.Field("open_links_externally", &WebView::open_links_externally);
    type.Field("panel_depth", &WebView::panel_depth);
}

namespace {

constexpr size_t MAX_URL_BYTES = 4096;
// Counted in UTF-8 characters, not bytes.
constexpr size_t MAX_TITLE_CHARS = 200;
// A title whose closing tag lies beyond this many bytes counts as no title.
constexpr size_t TITLE_SCAN_BYTES = 64 * 1024;

// Browsers started and not yet reaped.
std::vector<pid_t>& Children() {
    static std::vector<pid_t> pids;
    return pids;
}
void ReapChildren() {
    // With WNOHANG, waitpid gives 0 while the child still runs, so that entry stays. The pid
    // (ended) and -1 (nothing to wait for) both drop it. Without this call, ended browsers would
    // remain as zombies.
    std::erase_if(Children(), [](pid_t pid) { return waitpid(pid, nullptr, WNOHANG) != 0; });
}

void AppendUtf8(std::string& out, std::uint32_t cp) {
    // NUL, surrogates and values past the Unicode range have no usable encoding here and become
    // U+FFFD.
    if (cp == 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        // The lead byte carries the high bits and each following byte six more: 0xB7 gives 0xC0|2
        // and 0x80|0x37, that is C2 B7.
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// The common named entities and numeric references; anything else is kept as written.
std::string DecodeEntities(std::string_view s) {
    // Names match with case. "nbsp" becomes an ordinary space so that ExtractTitle() can fold it
    // with its neighbours.
    static const std::pair<std::string_view, std::string_view> NAMED[] = {
        {"amp", "&"},
        {"lt", "<"},
        {"gt", ">"},
        {"quot", "\""},
        {"apos", "'"},
        {"nbsp", " "},
        {"middot", "\xC2\xB7"},
        {"copy", "\xC2\xA9"},
        {"hellip", "\xE2\x80\xA6"},
        {"ndash", "\xE2\x80\x93"},
        {"mdash", "\xE2\x80\x94"}};
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '&') {
            out += s[i];
            continue;
        }
        size_t semi = s.find(';', i + 1);
        // At most 11 characters may stand between '&' and ';'. Otherwise the ampersand is taken as
        // plain text, as in "Q & A; more of it".
        if (semi == std::string_view::npos || semi - i > 12) {
            out += '&';
            continue;
        }
        std::string_view name = s.substr(i + 1, semi - i - 1);
        bool done = false;
        // The size test guards name[1]. "&#;" falls through to the named table, matches nothing
        // and is kept as written.
        if (name.size() > 1 && name[0] == '#') {
            bool hex = name[1] == 'x' || name[1] == 'X';
            std::string_view digits = name.substr(hex ? 2 : 1);
            std::uint32_t cp = 0;
            bool ok = !digits.empty();
            for (char c : digits) {
                int d = (c >= '0' && c <= '9')          ? c - '0'
                        : hex && (c >= 'a' && c <= 'f') ? c - 'a' + 10
                        : hex && (c >= 'A' && c <= 'F') ? c - 'A' + 10
                                                        : -1;
                // Testing cp before it is multiplied keeps it within 32 bits: at most 0x10FFFF *
                // 16 + 15. A value that passes the limit on its last digit, such as "&#x110000;",
                // still counts as read and becomes U+FFFD in AppendUtf8().
                if (d < 0 || cp > 0x10FFFF) {
                    ok = false;
                    break;
                }
                cp = cp * (hex ? 16 : 10) + static_cast<std::uint32_t>(d);
            }
            if (ok) {
                AppendUtf8(out, cp);
                done = true;
            }
        } else {
            for (auto& [n, text] : NAMED)
                if (name == n) {
                    out += text;
                    done = true;
                    break;
                }
        }
        // On success the loop resumes after the semicolon, so decoded text is not decoded again:
        // "&amp;lt;" gives "&lt;". On failure only the '&' is written here, and the following
        // rounds copy the rest.
        if (done)
            i = semi;
        else
            out += '&';
    }
    return out;
}

// Only `hay` is folded to lower case, so `needle` must be given in lower case. Folding covers
// ASCII letters only.
size_t FindNoCase(std::string_view hay, std::string_view needle, size_t from = 0) {
    if (needle.size() > hay.size()) return std::string_view::npos;
    for (size_t i = from; i + needle.size() <= hay.size(); ++i) {
        bool match = true;
        for (size_t k = 0; k < needle.size() && match; ++k) {
            char a = hay[i + k];
            if (a >= 'A' && a <= 'Z') a = static_cast<char>(a - 'A' + 'a');
            match = a == needle[k];
        }
        if (match) return i;
    }
    return std::string_view::npos;
}

GameObject* MakeChild(Scene& scene, const char* name, GameObject* parent) {
    GameObject* o = scene.CreateObject(name, parent);
    o->SetLayer(Layer::UI);
    return o;
}

UILabel* MakeLabel(Scene& scene, const char* name, GameObject* parent, int font_size, Color color) {
    GameObject* o = MakeChild(scene, name, parent);
    auto* label = o->AddComponent<UILabel>();
    label->font_size = font_size;
    label->alignment = TextAlign::Center;
    label->color = color;
    label->depth = 1;
    return label;
}

}  // namespace

// The frame hook captures `this`, so it must be gone before the object is. After OnDestroy() this
// second Release() finds nothing left to do.
WebView::~WebView() {
    Release();
}

void WebView::Awake() {
    engine_ = &GetEngine();
}

void WebView::OnDestroy() {
    Release();
}

void WebView::Release() {
    request_.reset();
    // The hook and the panel belong to the engine that made them. If that engine is gone or
    // another one has taken its place, they are only forgotten, not touched.
    Engine* live = Engine::TryInstance();
    if (live && live == engine_) {
        if (hook_) live->RemoveFrameHook(hook_);
        if (panel_) GameObject::Destroy(panel_);
    }
    hook_ = 0;
    panel_ = nullptr;
}

// May be called repeatedly: the hook and the panel are each made once. With no engine it leaves
// panel_ null, which Layout(), SetStatus() and Sync() accept.
void WebView::EnsurePanel() {
    if (!engine_) engine_ = Engine::TryInstance();
    if (!engine_) return;
    if (!hook_) hook_ = engine_->AddFrameHook([this](double dt) { Tick(dt); });
    if (panel_) return;
    Scene& scene = engine_->Persistent();
    std::string owner = game_object() ? game_object()->Name() : std::string("WebView");
    panel_ = MakeChild(scene, ("WebView:" + owner).c_str(), nullptr);
    // Stays inactive until Sync() decides that it may be seen.
    panel_->SetActive(false);
    // panel_depth is read only here, so changing it later does not move an existing panel.
    panel_->AddComponent<UIPanel>()->depth = panel_depth;
    GameObject* page = MakeChild(scene, "Page", panel_);
    auto* bg = page->AddComponent<UISprite>();
    bg->color = {0.97f, 0.96f, 0.93f, 1};
    page->AddComponent<BoxCollider2D>();
    auto* button = page->AddComponent<UIButton>();
    button->on_click.AddListener([this] {
        // A page of cards opens what a card links to, not the page itself.
        if (open_links_externally && cards_.empty()) OpenExternally();
    });
    // Layout() and SetStatus() find these labels by name and use the result unchecked, so the
    // names must agree.
    MakeLabel(scene, "Title", page, 44, {0.12f, 0.15f, 0.2f, 1});
    MakeLabel(scene, "Address", page, 26, {0.35f, 0.4f, 0.45f, 1});
    MakeLabel(scene, "Status", page, 32, {0.2f, 0.25f, 0.3f, 1});
    Layout();
}

void WebView::Layout() {
    if (!panel_) return;
    GameObject* page = panel_->FindChild("Page");
    // The frame is given by its lower left corner but the page is placed by its centre: {-450,
    // -700, 900, 1400} puts it at 0, 0. Children are therefore measured from the centre, with the
    // upper edge at h / 2.
    page->SetLocalPosition({frame_.x + frame_.w / 2, frame_.y + frame_.h / 2, 0});
    auto* bg = page->GetComponent<UISprite>();
    bg->width = frame_.w;
    bg->height = frame_.h;
    // Stacked from the top by their wrapped heights, so a long title or address takes more
    // lines instead of running into the next label.
    float top = 30;
    // `top` is the distance already used from the upper edge. In a frame 1400 high, a first label
    // 50 high is centred at 700 - 30 - 25 = 645, and the next one starts at 30 + 50 + 16 = 96.
    auto place = [&](const char* name, const std::string& text) {
        GameObject* o = page->FindChild(name);
        auto* label = o->GetComponent<UILabel>();
        label->width = std::max(frame_.w - 40, 1.f);
        label->grow = true;
        label->SetText(text);
        // The height read below must be that of the new text at the new width.
        label->UpdateSize();
        o->SetLocalPosition({0, frame_.h / 2 - top - label->height / 2, 0});
        top += label->height + 16;
    };
    place("Title", title_);
    place("Address", cards_.empty() ? url_ : std::string());
    LayoutCards();
    auto* status = page->FindChild("Status")->GetComponent<UILabel>();
    page->FindChild("Status")->SetLocalPosition({0, 0, 0});
    status->width = std::max(frame_.w - 40, 1.f);
}

// Cards past the limit are dropped from the end. url_ and body_ stay as loaded, and without a
// panel the cards wait for the Layout() call in EnsurePanel().
void WebView::ShowCards(const std::string& heading, std::vector<Card> cards) {
    if (cards.size() > MAX_CARDS) cards.resize(MAX_CARDS);
    cards_ = std::move(cards);
    title_ = heading;
    SetStatus("");
    Layout();
}

// Needs panel_, which Layout() has checked. The list is built anew on every layout, so no card
// object outlives a change of frame or data.
void WebView::LayoutCards() {
    GameObject* page = panel_->FindChild("Page");
    // The cards of a page before go at the end of the frame; hidden now, and passed over.
    for (auto& child : page->Children())
        if (child->Name() == "Cards" && !child->IsDestroyed()) {
            child->SetActive(false);
            GameObject::Destroy(child.get());
        }
    if (cards_.empty()) return;
    Scene& scene = engine_->Persistent();
    GameObject* list = MakeChild(scene, "Cards", page);
    const float gap = 24, width = std::max(frame_.w - 60, 1.f);
    const float top = frame_.h / 2 - 150;  // below the heading
    // Cards share the space evenly up to a cap. In a frame 1400 high, six cards get 1210 / 6 - 24,
    // about 178 each; four would get 278.5 and are held to 240.
    const float height =
        std::min(240.f, (frame_.h - 190) / static_cast<float>(cards_.size()) - gap);
    for (size_t i = 0; i < cards_.size(); ++i) {
        const Card& card = cards_[i];
        GameObject* o = MakeChild(scene, "Card", list);
        o->SetLocalPosition({0, top - height / 2 - static_cast<float>(i) * (height + gap), 0});
        auto* bg = o->AddComponent<UISprite>();
        bg->sprite = "webview_card";
        bg->width = width;
        bg->height = height;
        bg->depth = 2;
        if (IsOpenableUrl(card.link)) {
            o->AddComponent<BoxCollider2D>();
            // The listener keeps its own copy, because cards_ may be replaced while the button
            // still exists.
            std::string link = card.link;
            o->AddComponent<UIButton>()->on_click.AddListener([link] { OpenInBrowser(link); });
        }
        const float pic = height - 30;
        GameObject* p = MakeChild(scene, "Picture", o);
        p->SetLocalPosition({-width / 2 + 15 + pic / 2, 0, 0});
        auto* picture = p->AddComponent<UISprite>();
        picture->sprite = card.picture;
        picture->width = picture->height = pic;
        picture->depth = 3;
        // Labels are placed by their centre, hence the text_w / 2 below. For a card 840 by 240 the
        // picture is 210 wide, the text starts at -420 + 45 + 210 = -165 and is 510 wide, which
        // leaves 75 free on the right.
        const float text_x = -width / 2 + 45 + pic,
                    text_w = width - pic - 120;  // clear of the chevron
        UILabel* title = MakeLabel(scene, "CardTitle", o, 40, {0.23f, 0.16f, 0.12f, 1});
        title->alignment = TextAlign::Left;
        title->width = text_w;
        title->depth = 3;
        title->SetText(card.title);
        title->game_object()->SetLocalPosition({text_x + text_w / 2, height / 2 - 50, 0});
        UILabel* line = MakeLabel(scene, "CardText", o, 28, {0.42f, 0.31f, 0.23f, 1});
        line->alignment = TextAlign::Left;
        line->width = text_w;
        line->depth = 3;
        line->SetText(card.text);
        line->game_object()->SetLocalPosition({text_x + text_w / 2, -10, 0});
    }
}

// The text lives only in the label: without a panel it is lost, which is why Load() calls
// EnsurePanel() first.
void WebView::SetStatus(const std::string& text) {
    if (!panel_) return;
    panel_->FindPath("Page/Status")->GetComponent<UILabel>()->SetText(text);
}

void WebView::SetFrame(const UIWidget& widget) {
    Mat4 world = widget.game_object()->WorldMatrix();
    // Two opposite corners are transformed; taking the minimum and the absolute difference keeps
    // the rectangle valid when a negative scale swaps them.
    Vec3 a = world.TransformPoint({-widget.width / 2, -widget.height / 2, 0});
    Vec3 b = world.TransformPoint({widget.width / 2, widget.height / 2, 0});
    SetFrame(
        Rect{std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y)});
}

void WebView::SetFrame(Rect ui_rect) {
    frame_ = ui_rect;
    Layout();
}

void WebView::Load(const std::string& url) {
    // Comes first, since it clears the flags that are set again below; a notification still
    // pending from the previous address is dropped.
    Stop();
    url_ = url;
    title_.clear();
    body_.clear();
    cards_.clear();
    EnsurePanel();
    Layout();
    if (!IsOpenableUrl(url)) {
        Log::Warn("WebView: not an http or https address, not loaded: " + url);
        SetStatus("This address cannot be shown.");
        // Reported by the next Tick(), so that listeners are not called from inside Load().
        refused_ = true;
        return;
    }
    SetStatus("Loading...");
    loading_ = true;
    started_pending_ = true;
    request_ = WebClient::App().Get(url);
}

void WebView::Stop() {
    loading_ = false;
    started_pending_ = false;
    refused_ = false;
    request_.reset();
}

void WebView::Show(bool fade, float duration) {
    EnsurePanel();
    shown_ = true;
    StartFade(fade ? alpha_ : 1.f, 1.f, fade ? duration : 0.f);
}

void WebView::Hide(bool fade, float duration) {
    // IsShown() turns false at once, while Sync() keeps the panel active until the fade has run
    // out.
    shown_ = false;
    StartFade(alpha_, 0.f, fade ? duration : 0.f);
}

void WebView::StartFade(float from, float to, float duration) {
    fade_from_ = from;
    fade_to_ = to;
    fade_time_ = 0;
    // A zero or negative duration jumps straight to the end value, and Tick() then has no fade to
    // advance.
    fade_duration_ = std::max(duration, 0.f);
    alpha_ = fade_duration_ > 0 ? from : to;
    Sync();
}

bool WebView::RequestClose() {
    bool close = true;
    // All listeners write to the same variable, which starts as true, so the page closes when
    // nobody objects.
    OnShouldClose.Invoke(*this, close);
    if (close) Hide();
    return close;
}

bool WebView::OpenExternally() {
    // Before the first Load() the address is empty, which OpenInBrowser() refuses.
    return OpenInBrowser(url_);
}

void WebView::Tick(double real_delta) {
    ReapChildren();
    if (refused_) {
        // Each flag is cleared before its listeners run, because a listener may call Load() and
        // set it again.
        refused_ = false;
        OnPageErrorReceived.Invoke(*this, -1, "Only http and https addresses are loaded: " + url_);
    }
    if (started_pending_) {
        started_pending_ = false;
        OnPageStarted.Invoke(*this, url_);
    }
    // Checked after the start notification, so a request that was done at once still reports its
    // start first. loading_ and request_ are tested here because a listener may have called
    // Stop().
    if (loading_ && request_ && request_->IsDone()) Finish();
    if (fade_duration_ > 0 && fade_time_ < fade_duration_) {
        // Clamping makes the fade end exactly on its target: going from 0 to 1 over 0.4 s, a frame
        // of 0.1 s gives 0.25.
        fade_time_ = std::min(fade_time_ + static_cast<float>(real_delta), fade_duration_);
        alpha_ = fade_from_ + (fade_to_ - fade_from_) * (fade_time_ / fade_duration_);
    }
    // Runs every frame, because the owner may be switched on or off without any call to the view.
    Sync();
}

void WebView::Sync() {
    if (!panel_) return;
    bool fading = fade_duration_ > 0 && fade_time_ < fade_duration_;
    bool owner_active = game_object() && game_object()->ActiveInHierarchy();
    // `fading` keeps a hidden view drawn while it fades out. A fade that starts at alpha 0 turns
    // the panel on at the first Tick() that raises it; the hook runs whether or not the panel is
    // active.
    panel_->SetActive(owner_active && (shown_ || fading) && alpha_ > 0);
    panel_->GetComponent<UIPanel>()->alpha = alpha_;
}

void WebView::Finish() {
    loading_ = false;
    // Moved out before listeners run: a listener may call Load(), whose new request must stay in
    // request_, while `r` keeps the finished one alive until the end.
    auto r = std::move(request_);
    if (r->Succeeded()) {
        body_ = r->Text();
        title_ = ExtractTitle(body_);
        Layout();
        SetStatus(open_links_externally ? "Tap to open in the browser." : "");
        // Comes last, so that what a listener puts on the page, for example through ShowCards(),
        // is not overwritten here.
        OnPageFinished.Invoke(*this, static_cast<int>(r->StatusCode()), url_);
    } else {
        // A 404 is reported as 404; a failure without such a status, like a time-out, as -1.
        int code = r->StatusCode() >= 400 ? static_cast<int>(r->StatusCode()) : -1;
        SetStatus("The page could not be loaded.");
        OnPageErrorReceived.Invoke(*this, code, r->Error());
    }
}

bool WebView::IsOpenableUrl(std::string_view url) {
    if (url.empty() || url.size() > MAX_URL_BYTES) return false;
    std::string lower = ToLower(url.substr(0, 8));
    size_t rest;
    if (StartsWith(lower, "https://"))
        rest = 8;
    else if (StartsWith(lower, "http://"))
        rest = 7;
    else
        return false;
    if (rest >= url.size() || url[rest] == '/' || url[rest] == '?' || url[rest] == '#')
        return false;
    // Unsigned, since with a signed char the bytes from 0x80 up would be negative and count as
    // control characters.
    for (unsigned char c : url)
        if (c <= 0x20 || c == 0x7F) return false;
    return true;
}

bool WebView::IsMailtoUrl(std::string_view url) {
    if (url.size() > MAX_URL_BYTES || !StartsWith(ToLower(url.substr(0, 7)), "mailto:"))
        return false;
    std::string_view rest = url.substr(7);
    // Without a '?' this is npos, and the substr below then takes the whole rest as the recipient.
    const size_t query = rest.find('?');
    // One plain recipient; an address setting that carries its own query or a second address
    // must not reach the mail program.
    if (!IsPlainMailAddress(rest.substr(0, query))) return false;
    for (unsigned char c : url)
        if (c <= 0x20 || c == 0x7F) return false;
    if (query == std::string_view::npos) return true;
    // Only the fields of a message: a mail program may honour cc, bcc or attachments too.
    for (const std::string& field : Split(rest.substr(query + 1), '&')) {
        // A field without '=' is its own name. Names are compared with case, so "Subject" is
        // refused, and so is a second '?' inside a field.
        const std::string name = field.substr(0, field.find('='));
        if ((name != "subject" && name != "body") || field.find('?') != std::string::npos)
            return false;
    }
    return true;
}

bool WebView::OpenMailComposer(const std::string& mailto) {
    // The openers are static and may be used without any view whose Tick() would reap, so they do
    // it themselves.
    ReapChildren();
    if (!IsMailtoUrl(mailto)) {
        Log::Warn("WebView: not a plain mailto address: " + mailto);
        return false;
    }
    return Launch(mailto, "mail program");
}

bool WebView::OpenInBrowser(const std::string& url) {
    ReapChildren();
    if (!IsOpenableUrl(url)) {
        Log::Warn("WebView: only http and https addresses are opened in the browser: " + url);
        return false;
    }
    return Launch(url, "browser");
}

// Does not check `url` itself: callers do so first, which also ensures that the argument begins
// with a scheme and cannot be read as an option. True means that the program was started, not that
// it showed anything.
bool WebView::Launch(const std::string& url, const char* what) {
    auto& config = Config::App();
    Engine* engine = Engine::TryInstance();
    if (engine && engine->IsHeadless() && !config.Find("webview.browser")) {
        Log::Info(std::string("WebView: no ") + what +
                  " in headless mode (webview.browser is not set): " + url);
        return false;
    }
    std::string program = Trim(config.Get("webview.browser", "xdg-open"));
    // Setting webview.browser to blank text turns opening off.
    if (program.empty()) {
        Log::Info(std::string("WebView: no ") + what +
                  " program (webview.browser is empty): " + url);
        return false;
    }
    std::string arg = url;
    // argv wants writable strings, hence the local copies. The setting is one program name or path
    // as a whole; arguments written into it would be taken as part of the name.
    char* argv[] = {program.data(), arg.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child gets no input from us and its standard output is discarded; standard error stays
    // shared with ours.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    // Searches PATH when the name has no slash, and returns the error number itself. After a
    // failure there is no child to record.
    int rc = posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        Log::Warn(std::string("WebView: cannot start the ") + what + " program " + program);
        return false;
    }
    Children().push_back(pid);
    Log::Info(std::string("WebView: opened in the ") + what + ": " + url);
    return true;
}

std::string WebView::ExtractTitle(std::string_view html) {
    html = html.substr(0, std::min(html.size(), TITLE_SCAN_BYTES));
    size_t open = FindNoCase(html, "<title");
    if (open == std::string_view::npos) return {};
    size_t after = open + 6;
    // The tag name must end here, at '>' or white space before attributes.
    if (after < html.size() && html[after] != '>' && html[after] != ' ' && html[after] != '\t' &&
        html[after] != '\n' && html[after] != '\r')
        return {};  // <titlefoo>
    size_t gt = html.find('>', after);
    if (gt == std::string_view::npos) return {};
    size_t close = FindNoCase(html, "</title", gt + 1);
    if (close == std::string_view::npos) return {};
    // Decoded before white space is collapsed, so that spaces and line breaks written as entities
    // are folded too.
    std::string text = DecodeEntities(html.substr(gt + 1, close - gt - 1));
    std::string out;
    bool space = false;
    for (char c : text) {
        bool ws = c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
        if (ws || (static_cast<unsigned char>(c) < 0x20)) {
            // A space is only remembered here and written before the next visible character, which
            // drops it at both ends: "  A \n B " gives "A B".
            space = !out.empty();
            continue;
        }
        if (space) out += ' ';
        space = false;
        out += c;
    }
    if (Utf8Length(out) > MAX_TITLE_CHARS) out = Utf8Prefix(out, MAX_TITLE_CHARS);
    return out;
}

}  // namespace platform
