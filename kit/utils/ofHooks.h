#pragma once

#include <algorithm>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

// Owns one hook in a hook list: the hook stays in the list for as long as its handle
// lives, or until remove(). Movable, not copyable; a default one holds nothing. A handle
// may outlive its list, and removing a hook from inside a call of the list is safe.
class ofHookHandle {
public:
    ofHookHandle() = default;
    explicit ofHookHandle(std::function<void()> remover) : remover_(std::move(remover)) {}
    ~ofHookHandle() { remove(); }
    ofHookHandle(ofHookHandle&& other) noexcept : remover_(std::move(other.remover_)) {
        other.remover_ = nullptr;
    }
    ofHookHandle& operator=(ofHookHandle&& other) noexcept {
        if (this != &other) {
            remove();
            remover_ = std::move(other.remover_);
            other.remover_ = nullptr;
        }
        return *this;
    }
    ofHookHandle(const ofHookHandle&) = delete;
    ofHookHandle& operator=(const ofHookHandle&) = delete;

    // Whether it was given a hook and has not removed it yet.
    bool isHeld() const { return static_cast<bool>(remover_); }

    void remove() {
        if (!remover_) return;
        const std::function<void()> remover = std::move(remover_);
        remover_ = nullptr;
        remover();
    }

private:
    std::function<void()> remover_;
};

// Hooks of one kind, called in the order they were added. A hook added during a call
// is first called on the next one.
template <typename Signature>
class ofHookList {
public:
    using Hook = std::function<Signature>;

    [[nodiscard]] ofHookHandle add(Hook hook) {
        auto entry = std::make_shared<Entry>(Entry{std::move(hook), false});
        shared_->entries.push_back(entry);
        std::weak_ptr<Shared> list = shared_;
        std::weak_ptr<Entry> added = entry;
        return ofHookHandle([list, added] {
            if (const std::shared_ptr<Shared> owner = list.lock()) owner->remove(added.lock());
        });
    }

    // Gives each hook to visit(hook), the hooks removed meanwhile excepted.
    template <typename Visit>
    void forEach(Visit&& visit) const {
        // Held here, so that a hook that clears the list leaves this call its entries.
        const std::shared_ptr<Shared> held = shared_;
        Shared& s = *held;
        ++s.calling;
        const size_t count = s.entries.size();
        for (size_t i = 0; i < count; ++i) {
            // Held here, so that a hook that adds or removes hooks keeps its own alive.
            const std::shared_ptr<Entry> entry = s.entries[i];
            if (!entry->removed) visit(entry->hook);
        }
        if (--s.calling == 0) s.sweep();
    }

    bool empty() const {
        for (const auto& entry : shared_->entries) {
            if (!entry->removed) return false;
        }
        return true;
    }

    // Every hook leaves the list; their handles then remove nothing.
    void clear() { shared_ = std::make_shared<Shared>(); }

private:
    struct Entry {
        Hook hook;
        bool removed;
    };
    struct Shared {
        std::vector<std::shared_ptr<Entry>> entries;
        int calling = 0;
        bool swept = true;

        void remove(const std::shared_ptr<Entry>& entry) {
            if (!entry) return;
            entry->removed = true;
            swept = false;
            if (calling == 0) sweep();
        }
        // In place, and only after a removal: a call of the list allocates nothing.
        void sweep() {
            if (swept) return;
            entries.erase(std::remove_if(entries.begin(), entries.end(),
                                         [](const auto& entry) { return entry->removed; }),
                          entries.end());
            swept = true;
        }
    };

    std::shared_ptr<Shared> shared_ = std::make_shared<Shared>();
};
