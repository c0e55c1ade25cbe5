// A result event of the ad facade: listeners (sender, result) added and removed by id, invoked
// in subscription order. A listener may remove itself while it is being invoked.
#pragma once

#include <functional>
#include <utility>
#include <vector>

namespace platform {
class Component;
}

namespace ads {

template <class Result>
class AdEvent {
public:
    using Listener = std::function<void(platform::Component* sender, Result result)>;

    int Add(Listener listener) {
        int id = next_id_++;
        listeners_.emplace_back(id, std::move(listener));
        return id;
    }
    // Removing an id that is not (or no longer) subscribed does nothing.
    void Remove(int id) {
        std::erase_if(listeners_, [id](auto& l) { return l.first == id; });
    }
    bool Empty() const { return listeners_.empty(); }
    size_t Count() const { return listeners_.size(); }
    void Invoke(platform::Component* sender, Result result) {
        auto copy = listeners_;  // listeners remove themselves while being called
        for (auto& [id, fn] : copy) fn(sender, result);
    }

private:
    std::vector<std::pair<int, Listener>> listeners_;
    int next_id_ = 1;
};

}  // namespace ads
