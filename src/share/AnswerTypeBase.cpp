/*
 * Reads and sets the active flag of the game object that carries an answer widget.
 */
#include "share/AnswerTypeBase.h"

#include "platform/scene/GameObject.h"

namespace share {

ESCAPE_REGISTER_COMPONENT(AnswerTypeBase, platform::Component) {}

bool AnswerTypeBase::IsActive() const {
    return game_object()->ActiveSelf();
}

void AnswerTypeBase::SetActive(bool active) {
    game_object()->SetActive(active);
}

}  // namespace share
