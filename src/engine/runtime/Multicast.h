#pragma once
// Multicast callback: an ordered list of listeners invoked in the order they
// were added. The same function may be added more than once; each addition has
// its own id, which removes exactly that entry.
//
//   Multicast<int> onCoins;
//   ListenerId id = onCoins.Add([](int n) { ... });
//   onCoins.Invoke(5);
//   onCoins.Remove(id);
//
// Safe against changes during Invoke: a listener removed meanwhile (even the
// one running) is not called again, and one added meanwhile waits for the
// next Invoke.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>
#include <deque>

namespace kubrin {

struct ListenerId {
    std::uint64_t value = 0;  // 0: no listener
    explicit operator bool() const { return value != 0; }
    friend bool operator==(ListenerId, ListenerId) = default;
};

template <class... Args>
class Multicast {
public:
    using Listener = std::function<void(Args...)>;

    ListenerId Add(Listener listener) {
        if (!listener) return {};
        ListenerId id{++mLastId};
        mEntries.push_back({id, std::move(listener)});
        return id;
    }

    // False when the id is not (or no longer) registered.
    bool Remove(ListenerId id) {
        for (auto it = mEntries.begin(); it != mEntries.end(); ++it) {
            if (it->id != id || it->removed) continue;
            if (mInvokeDepth > 0) {
                it->removed = true;  // it may be the one running: drop it after the walk
                ++mRemovedDuringInvoke;
            } else {
                mEntries.erase(it);
            }
            return true;
        }
        return false;
    }

    void Clear() {
        if (mInvokeDepth > 0) {
            for (Entry& e : mEntries) {
                if (!e.removed) ++mRemovedDuringInvoke;
                e.removed = true;
            }
        } else {
            mEntries.clear();
        }
    }

    void Invoke(Args... args) {
        const std::size_t count = mEntries.size();  // later additions wait for the next Invoke
        InvokeScope scope(*this);
        for (std::size_t i = 0; i < count; ++i) {
            // A deque keeps the running listener in place when others are added.
            if (!mEntries[i].removed) mEntries[i].listener(args...);
        }
    }

    std::size_t Count() const { return mEntries.size() - mRemovedDuringInvoke; }
    bool Empty() const { return Count() == 0; }

private:
    struct Entry {
        ListenerId id;
        Listener listener;
        bool removed = false;
    };

    // Keeps the depth right even when a listener throws.
    struct InvokeScope {
        explicit InvokeScope(Multicast& m) : owner(m) { ++owner.mInvokeDepth; }
        ~InvokeScope() {
            if (--owner.mInvokeDepth == 0 && owner.mRemovedDuringInvoke > 0) {
                std::erase_if(owner.mEntries, [](const Entry& e) { return e.removed; });
                owner.mRemovedDuringInvoke = 0;
            }
        }
        Multicast& owner;
    };

    std::deque<Entry> mEntries;
    std::uint64_t mLastId = 0;
    int mInvokeDepth = 0;
    std::size_t mRemovedDuringInvoke = 0;
};

}  // namespace kubrin
