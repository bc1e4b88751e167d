#pragma once
// A multicast event: handlers run in the order they subscribed. Subscribing or unsubscribing
// while the event is being raised takes effect from the next raise.
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace Engine {

using SubscriptionId = uint64_t;

template <class... Args>
class Event {
public:
    using Handler = std::function<void(Args...)>;

    SubscriptionId Subscribe(Handler handler) {
        handlers_.push_back({++lastId_, std::move(handler)});
        return lastId_;
    }
    void Unsubscribe(SubscriptionId id) {
        for (auto& h : handlers_)
            if (h.id == id) h.id = 0;
        Compact();
    }
    void Clear() { handlers_.clear(); }
    bool HasSubscribers() const {
        for (const auto& h : handlers_)
            if (h.id != 0) return true;
        return false;
    }
    size_t SubscriberCount() const {
        size_t n = 0;
        for (const auto& h : handlers_) n += h.id != 0;
        return n;
    }

    void Invoke(Args... args) {
        ++raising_;
        const size_t count = handlers_.size();  // handlers added while raising wait for the next raise
        for (size_t i = 0; i < count; ++i) {
            if (handlers_[i].id == 0) continue;
            Handler copy = handlers_[i].fn;  // the handler may unsubscribe itself
            copy(args...);
        }
        --raising_;
        Compact();
    }

private:
    struct Entry {
        SubscriptionId id;
        Handler fn;
    };
    void Compact() {
        if (raising_ > 0) return;
        std::erase_if(handlers_, [](const Entry& e) { return e.id == 0; });
    }
    std::vector<Entry> handlers_;
    SubscriptionId lastId_ = 0;
    int raising_ = 0;
};

}  // namespace Engine
