/*
 * Keeps one count for the whole program, which Hide never takes below zero.
 */
#include "platform/scene/BusyIndicator.h"

namespace platform {

void BusyIndicator::Show() {
    ++count_;
}

void BusyIndicator::Hide() {
    if (count_ > 0) --count_;
}

bool BusyIndicator::IsShown() {
    return count_ > 0;
}

void BusyIndicator::Reset() {
    count_ = 0;
}

}  // namespace platform
