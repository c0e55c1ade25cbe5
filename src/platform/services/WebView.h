// The web view: a page shown in a rectangle of the UI. There is no HTML engine here, so the
// view is a panel of our own in the engine's persistent scene that shows what the page is (its
// title and address) and offers it to the system browser, which renders it for real.
//
// Load() fetches the address with the app's WebClient (http and https only, with its time-outs
// and body cap), takes the page's <title>, and reports through the notifications: page started
// (when the fetch begins), finished (an answer below 400) or error (no answer, or 400 and
// above). Notifications are delivered from the frame loop on the main thread; a listener may
// remove itself while it is called. Show()/Hide() switch the panel; it is drawn only while its
// owner's object is active, and goes with the component.
//
// A page of cards: the maker's own pages are data, not HTML (a list of games, each a title, a
// picture of the app and a link). Whoever knows that data (the in-house ad page) reads Body()
// once the page finished and hands the cards to ShowCards(); the view then shows them in place
// of the title and address, each card opening its own link in the browser when tapped.
//
// Opening in the browser: OpenExternally() (and a tap on the page when open_links_externally is
// set) start the program of the setting webview.browser (default xdg-open) with the address as
// its only argument, through posix_spawn: no shell ever sees the address, and only http and
// https addresses are passed. The headless engine opens nothing unless webview.browser is set.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/scene/Component.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Reflection.h"

namespace platform {

class UIWidget;
class WebRequest;

class WebView : public Component {
    ESCAPE_COMPONENT(WebView)
public:
    // Listeners by id, called in subscription order.
    template <class... Args>
    class Notification {
    public:
        using Listener = std::function<void(Args...)>;
        int Add(Listener fn) {
            listeners_.emplace_back(next_, std::move(fn));
            return next_++;
        }
        void Remove(int id) {
            std::erase_if(listeners_, [id](auto& l) { return l.first == id; });
        }
        size_t Count() const { return listeners_.size(); }
        void Invoke(Args... args) const {
            auto copy = listeners_;
            for (auto& [id, fn] : copy) fn(args...);
        }

    private:
        std::vector<std::pair<int, Listener>> listeners_;
        int next_ = 1;
    };

    struct Card {
        std::string title;
        std::string text;     // a line under the title, may be empty
        std::string picture;  // a sprite name of the app
        std::string link;     // opened in the browser on a tap; not http(s): the card is inert
    };
    static constexpr size_t MAX_CARDS = 6;

    // Editor fields.
    bool open_links_externally = false;  // a tap on the page opens it in the system browser
    int panel_depth = 1000;              // UIPanel depth of the panel (above the game's UI)

    Notification<WebView&, const std::string&> OnPageStarted;             // url
    Notification<WebView&, int, const std::string&> OnPageFinished;       // status, url
    Notification<WebView&, int, const std::string&> OnPageErrorReceived;  // code, message
    // Asked by RequestClose(); any listener answering false keeps the page open.
    Notification<WebView&, bool&> OnShouldClose;

    ~WebView() override;

    // The reference rectangle of the page, in UI pixels: the widget's rectangle as placed now
    // (position, width and height with the scale of its object and parents).
    void SetFrame(const UIWidget& widget);
    void SetFrame(Rect ui_rect);  // x, y: lower left corner; w, h: size
    Rect Frame() const { return frame_; }

    // Starts loading `url`, ending any load in progress. An address that is not http or https
    // is not fetched: it reports an error.
    void Load(const std::string& url);
    // Ends the load in progress without a notification.
    void Stop();
    // Shows or hides the panel, at once or with an alpha fade over `duration` seconds.
    void Show(bool fade = false, float duration = 0.4f);
    void Hide(bool fade = false, float duration = 0.4f);
    // The page wants to close: hides it unless a should-close listener answers false.
    bool RequestClose();
    // Opens the loaded address in the system browser; false when it was not opened.
    bool OpenExternally();

    // Shows `cards` (at most MAX_CARDS) under `heading` in place of the page's title and
    // address, until the next Load.
    void ShowCards(const std::string& heading, std::vector<Card> cards);
    const std::vector<Card>& Cards() const { return cards_; }
    // The text of the page last loaded (empty before it finished, or after an error).
    const std::string& Body() const { return body_; }

    bool IsShown() const { return shown_; }
    bool IsLoading() const { return loading_; }
    const std::string& Url() const { return url_; }
    const std::string& Title() const { return title_; }
    // The panel's root object in the persistent scene (nullptr before the first Load/Show).
    GameObject* Panel() const { return panel_; }

    // An absolute http or https address with a host, no white space or control characters.
    static bool IsOpenableUrl(std::string_view url);
    // Starts the browser program for `url` (see the header comment).
    static bool OpenInBrowser(const std::string& url);
    // "mailto:" with one plain address (IsPlainMailAddress), no white space or control
    // characters, and an optional query of already escaped "subject" and "body" fields.
    static bool IsMailtoUrl(std::string_view url);
    // Hands a mailto address to the same program as the browser (xdg-open passes it on to the
    // desktop's mail program).
    static bool OpenMailComposer(const std::string& mailto);
    // The text of the first <title> of an HTML page, entities decoded, white space collapsed.
    static std::string ExtractTitle(std::string_view html);

    void Awake() override;
    void OnDestroy() override;

private:
    static bool Launch(const std::string& url, const char* what);
    void EnsurePanel();
    void Tick(double real_delta);
    void Finish();
    void Layout();
    void Sync();
    void StartFade(float from, float to, float duration);
    void SetStatus(const std::string& text);
    void Release();

    void LayoutCards();

    std::string url_;
    std::string title_;
    std::string body_;
    std::vector<Card> cards_;
    bool loading_ = false;
    bool started_pending_ = false;
    bool refused_ = false;
    bool shown_ = false;
    float alpha_ = 1, fade_from_ = 1, fade_to_ = 1, fade_time_ = 0, fade_duration_ = 0;
    Rect frame_{-450, -700, 900, 1400};
    std::shared_ptr<WebRequest> request_;
    GameObject* panel_ = nullptr;
    Engine* engine_ = nullptr;
    int hook_ = 0;
};

}  // namespace platform
