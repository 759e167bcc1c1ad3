#pragma once
// A published field: a value whose every assignment is announced to its subscribers, so views
// redraw only when something was published.

#include <cstdint>
#include <functional>
#include <map>
#include <utility>

namespace nolve {

// Subscribers are told after the new value is stored, on the assigning thread (the main thread).
// A subscriber may unsubscribe itself while it is being told.
template <class T>
class Published {
public:
    using Subscriber = std::function<void()>;

    explicit Published(T initial) : value_(std::move(initial)) {}
    Published(const Published&) = delete;
    Published& operator=(const Published&) = delete;

    const T& get() const noexcept { return value_; }

    void assign(T value) {
        value_ = std::move(value);
        publish();
    }

    // Changes the value in place (one element of a list), then publishes it.
    template <class Change>
    void change(Change&& change) {
        std::forward<Change>(change)(value_);
        publish();
    }

    std::uint64_t publicationCount() const noexcept { return publications_; }

    int subscribe(Subscriber subscriber) {
        const int token = nextToken_++;
        subscribers_.emplace(token, std::move(subscriber));
        return token;
    }
    void unsubscribe(int token) { subscribers_.erase(token); }

private:
    void publish() {
        ++publications_;
        // A copy, so a subscriber may unsubscribe while it is told.
        const auto subscribers = subscribers_;
        for (const auto& entry : subscribers) entry.second();
    }

    T value_;
    std::uint64_t publications_ = 0;
    int nextToken_ = 1;
    std::map<int, Subscriber> subscribers_;
};

}  // namespace nolve
