/*
 * Carries SDL events into the engine's TextInput and carries the field's focus and caret back to
 * SDL. Handle takes one event at a time, and its result tells the caller whether the event is used
 * up or still free for the game. Sync runs after a frame, when the focus and caret are settled.
 * Between calls, on_ and rect_ hold what SDL was last told, so SDL is called again only when
 * something differs.
 */
#include "platform/sdl/SdlTextInput.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/scene/TextInput.h"

namespace platform {

// on_ starts false to match the stop below; Sync acts only on a difference from it.
SdlTextInput::SdlTextInput(Engine& engine, SDL_Window* window) : engine_(engine), window_(window) {
    // Compositions longer than SDL's fixed event buffer (a Japanese phrase is soon more than 32
    // bytes) come whole as SDL_TEXTEDITING_EXT.
    SDL_SetHint(SDL_HINT_IME_SUPPORT_EXTENDED_TEXT, "1");
    // SDL starts with text input on; an input method would take the game's keys.
    SDL_StopTextInput();
}

bool SdlTextInput::Handle(const SDL_Event& e) {
    TextInput& text = engine_.Text();
    switch (e.type) {
        // Text events count as taken even with no active field; their content is then dropped.
        case SDL_TEXTINPUT:
            if (text.Active()) text.PushCommit(e.text.text);
            return true;
        case SDL_TEXTEDITING:
            if (text.Active()) text.PushComposition(e.edit.text, e.edit.start);
            return true;
        case SDL_TEXTEDITING_EXT:
            if (text.Active() && e.editExt.text)
                text.PushComposition(e.editExt.text, e.editExt.start);
            // The receiver of this event owns its heap text, so it is freed even when no field is
            // active. SDL_free accepts null.
            SDL_free(e.editExt.text);
            return true;
        case SDL_KEYDOWN:
            break;
        case SDL_KEYUP:
            // A release is taken like its press, so the game sees no release for a key the field
            // used.
            return text.Active();
        default:
            return false;
    }
    if (!text.Active()) return false;
    const SDL_Keycode key = e.key.keysym.sym;
    const Uint16 mod = e.key.keysym.mod;
    // Tested before the switch below, whose default case would take the key.
    if (key == SDLK_F11) return false;
    const bool ctrl = (mod & KMOD_CTRL) != 0;
    if ((ctrl && key == SDLK_v) || ((mod & KMOD_SHIFT) && key == SDLK_INSERT)) {
        // SDL hands over a copy that must be freed here. The shortcut is taken even when null
        // comes back.
        if (char* clip = SDL_GetClipboardText()) {
            text.PushPaste(clip);
            SDL_free(clip);
        }
        return true;
    }
    switch (key) {
        case SDLK_BACKSPACE:
            text.PushKey(EditKey::Backspace);
            break;
        case SDLK_DELETE:
            text.PushKey(EditKey::Delete);
            break;
        case SDLK_LEFT:
            text.PushKey(EditKey::Left);
            break;
        case SDLK_RIGHT:
            text.PushKey(EditKey::Right);
            break;
        case SDLK_HOME:
            text.PushKey(EditKey::Home);
            break;
        case SDLK_END:
            text.PushKey(EditKey::End);
            break;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            // A held key submits once, while the arrows and deletions above do repeat.
            if (!e.key.repeat) text.PushKey(EditKey::Return);
            break;
        case SDLK_ESCAPE:
            if (!e.key.repeat) text.PushKey(EditKey::Escape);
            break;
        default:
            break;  // printable keys come again as text; none presses a shortcut meanwhile
    }
    return true;
}

void SdlTextInput::Sync(const Letterbox& box) {
    const bool want = engine_.Text().Active();
    if (want != on_) {
        on_ = want;
        if (on_)
            SDL_StartTextInput();
        else
            SDL_StopTextInput();
    }
    if (!on_) return;
    auto caret = engine_.Text().CaretRect();
    // Without a caret, SDL keeps the last rectangle it was given.
    if (!caret) return;
    // Reference pixels -> output pixels -> window coordinates (they differ on high-density
    // displays).
    int ww = 0, wh = 0, ow = 0, oh = 0;
    SDL_GetWindowSize(window_, &ww, &wh);
    SDL_GetRendererOutputSize(SDL_GetRenderer(window_), &ow, &oh);
    // A window 540 wide with an output of 1080 gives 0.5, so output x 200 becomes window x 100. An
    // unknown output size, left at 0, gives 1 and avoids dividing by zero.
    const float fx = ow > 0 ? static_cast<float>(ww) / ow : 1.f;
    const float fy = oh > 0 ? static_cast<float>(wh) / oh : 1.f;
    Vec2 a = box.ToOutput({caret->x, caret->y});
    Vec2 b = box.ToOutput({caret->x + caret->w, caret->y + caret->h});
    // Width and height are at least 1, since a thin caret could round to 0: 0.8 output pixels at
    // 0.5 is 0.4.
    int rect[4] = {static_cast<int>(std::lround(a.x * fx)), static_cast<int>(std::lround(a.y * fy)),
                   std::max(1, static_cast<int>(std::lround((b.x - a.x) * fx))),
                   std::max(1, static_cast<int>(std::lround((b.y - a.y) * fy)))};
    if (std::equal(rect, rect + 4, rect_)) return;
    std::copy(rect, rect + 4, rect_);
    SDL_Rect r{rect[0], rect[1], rect[2], rect[3]};
    SDL_SetTextInputRect(&r);
}

}  // namespace platform
