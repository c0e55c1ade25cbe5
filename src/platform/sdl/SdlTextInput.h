// The window's text input for the engine's text fields (platform/scene/TextInput.h): SDL's text
// and composition events become the field's committed text and composition, and while a field
// has the focus the keyboard edits it (Backspace, Delete, the arrows, Home, End, Return, Escape,
// Ctrl+V or Shift+Insert to paste) instead of pressing the game's shortcuts. SDL's text input,
// and with it the desktop's input method, is switched on only while a field has the focus, and
// the input method is told where the caret is so that its candidates appear beside it.
//
// Everything arrives as SDL events, so a loop that sleeps until the next event wakes for it.
#pragma once

#include "platform/scene/Engine.h"
#include "platform/sdl/Letterbox.h"

struct SDL_Window;
union SDL_Event;

namespace platform {

class SdlTextInput {
public:
    // Switches SDL's text input off until a field takes the focus.
    SdlTextInput(Engine& engine, SDL_Window* window);

    // Takes the text and composition events, and the keys while a field has the focus (F11
    // stays the window's); true when the event was taken.
    bool Handle(const SDL_Event& e);
    // After each frame: follows the focus (text input on or off) and the caret.
    void Sync(const Letterbox& box);

private:
    Engine& engine_;
    SDL_Window* window_;
    bool on_ = false;
    int rect_[4] = {0, 0, 0, 0};
};

}  // namespace platform
