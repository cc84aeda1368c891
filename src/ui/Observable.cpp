/*
 * Delivers updates from a subject to its observers, directly or through a tree that looks the
 * subject up by tag. While NotifyObservers walks the list it keeps a depth count, and Register and
 * Unregister check that count before they touch the list. The tree methods find the branch and
 * forward to it, so the same refusal applies there.
 */
#include "ui/Observable.h"

#include <algorithm>
#include <atomic>
#include <stdexcept>
#include <string>

namespace kubrin {

namespace {

// The default identity: a number per subject, unique for the process's life.
int32_t NextIdentity() {
    // Relaxed order is enough because callers need distinct numbers, not ordering with other
    // memory. Ids passed to the other constructor or to SetID bypass this counter.
    static std::atomic<int32_t> sNext{0x10000};
    return sNext.fetch_add(1, std::memory_order_relaxed);
}

// Keeps the depth right when an observer throws (the failure reaches the caller).
struct NotifyScope {
    // A count instead of a flag: an observer may notify the same subject again, and when that
    // inner call ends the outer loop is still running.
    explicit NotifyScope(int& depth) : mDepth(depth) { ++mDepth; }
    ~NotifyScope() { --mDepth; }
    int& mDepth;
};

}  // namespace

Observable::Observable() : mID(NextIdentity()) {}
Observable::Observable(int32_t id) : mID(id) {}

void Observable::RefuseWhileNotifying(const char* what) const {
    // Adding or erasing would invalidate the iterators of the loop in NotifyObservers. The check
    // runs before any search, so even registering a present observer or removing an absent one
    // throws during a notification.
    if (mNotifying > 0)
        throw std::logic_error(std::string("Observable: ") + what +
                               " while notifying its observers; do it before or after NotifyObservers");
}

void Observable::Register(Observer* o) {
    if (!o) throw std::invalid_argument("Observable.Register: observer is null");
    RefuseWhileNotifying("Register");
    if (std::find(observers.begin(), observers.end(), o) == observers.end()) observers.push_back(o);
}

void Observable::Unregister(Observer* o) {
    RefuseWhileNotifying("Unregister");
    auto it = std::find(observers.begin(), observers.end(), o);
    if (it != observers.end()) observers.erase(it);
}

void Observable::NotifyObservers(const std::any& arg) {
    NotifyScope scope(mNotifying);
    for (Observer* o : observers) o->OnUpdate(*this, arg);
}

void Observable::NotifyObservers() { NotifyObservers(std::any()); }

// [SECTION] Tree

void Observable::Tree::AddBranch(int32_t tag, std::shared_ptr<Observable> o) {
    if (!o) throw std::invalid_argument("Observable.Tree.AddBranch: observable is null");
    // The id must be set before the move below empties o. A subject added under two tags keeps the
    // tag of the later call as its id.
    o->SetID(tag);
    branches[tag] = std::move(o);
}

// Observers of a replaced branch are not carried over; they must register again on the new
// subject.
void Observable::Tree::AddSimpleBranch(int32_t tag) { branches[tag] = std::make_shared<Observable>(tag); }

void Observable::Tree::RemoveObservableBranch(int32_t tag, const std::shared_ptr<Observable>&) { branches.erase(tag); }

Observable* Observable::Tree::GetBranch(int32_t tag) const {
    auto it = branches.find(tag);
    return it == branches.end() ? nullptr : it->second.get();
}

bool Observable::Tree::Register(int32_t tag, Observer* o) {
    Observable* branch = GetBranch(tag);
    if (!branch) return false;
    branch->Register(o);
    // True means that the branch exists, even when the observer was already on its list.
    return true;
}

bool Observable::Tree::Unregister(int32_t tag, Observer* o) {
    Observable* branch = GetBranch(tag);
    if (!branch) return false;
    branch->Unregister(o);
    return true;
}

void Observable::Tree::NotifyObservers(int32_t tag) { NotifyObservers(tag, std::any()); }

void Observable::Tree::NotifyObservers(int32_t tag, const std::any& arg) {
    // Hold the branch: an observer may replace it while being told.
    auto it = branches.find(tag);
    if (it == branches.end()) return;
    // If an observer replaces the branch, this call still finishes with the old subject's
    // observers; the new subject hears only later notifications.
    std::shared_ptr<Observable> branch = it->second;
    branch->NotifyObservers(arg);
}

}  // namespace kubrin
