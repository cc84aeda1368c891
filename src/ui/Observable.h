#pragma once
// Subjects and observers: a subject with an integer identity notifies an
// ordered list of observers; a Tree holds such subjects under integer tags.
//
//   class Title : public Observer { void OnUpdate(Observable& s, const std::any& arg) override; };
//   Observable::Tree tree;  tree.AddSimpleBranch(1);
//   tree.Register(1, &title);      // false when there is no branch 1
//   tree.NotifyObservers(1);       // Title::OnUpdate(branch, {})
//
// Observers are not owned: each unregisters before it goes away. Registering
// or unregistering on a subject while it notifies is refused with an error.
#include <any>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace kubrin {

class Observable;

class Observer {
public:
    virtual ~Observer() = default;
    // `source` tells several subjects apart by its ID(); `arg` is empty for none.
    virtual void OnUpdate(Observable& source, const std::any& arg) = 0;
};

class Observable {
public:
    class Tree;

    Observable();                    // ID(): a per-object identity number
    explicit Observable(int32_t id);
    virtual ~Observable() = default;
    Observable(const Observable&) = delete;
    Observable& operator=(const Observable&) = delete;

    int32_t ID() const { return mID; }
    void SetID(int32_t id) { mID = id; }

    void Register(Observer* o);      // null: std::invalid_argument; already present: ignored
    void Unregister(Observer* o);    // first occurrence; absent: ignored
    void NotifyObservers(const std::any& arg);   // in registration order
    void NotifyObservers();                      // with an empty argument
    int GetObserversCount() const { return int(observers.size()); }

private:
    void RefuseWhileNotifying(const char* what) const;

    int32_t mID = 0;
    std::vector<Observer*> observers;   // no duplicates; insertion order is notification order
    int mNotifying = 0;                 // depth of NotifyObservers on this subject
};

// A plain holder of subjects by tag (not itself a subject).
class Observable::Tree {
public:
    void AddBranch(int32_t tag, std::shared_ptr<Observable> o);   // o's ID becomes tag; replaces
    void AddSimpleBranch(int32_t tag);                             // a new subject with ID tag; replaces
    void RemoveObservableBranch(int32_t tag, const std::shared_ptr<Observable>& o = nullptr);  // o is not consulted

    bool Register(int32_t tag, Observer* o);     // false when there is no branch of that tag
    bool Unregister(int32_t tag, Observer* o);
    void NotifyObservers(int32_t tag);           // nothing when there is no branch of that tag
    void NotifyObservers(int32_t tag, const std::any& arg);

    Observable* GetBranch(int32_t tag) const;    // nullptr when absent

private:
    std::map<int32_t, std::shared_ptr<Observable>> branches;
};

}  // namespace kubrin
