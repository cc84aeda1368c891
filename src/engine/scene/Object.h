#pragma once
// Scene objects and the weak handles that point at them.
//
//   Object                         base of Node and Component: name, instance id, destroy state
//   Ref<T>                         weak handle; reads null once the target is destroyed
//   StaticRefCast<T>(ref)          the same target seen as T (caller knows it is one)
//   DynamicRefCast<T>(ref)         the same target seen as T, or null when it is not one
//   Destroy(object)                destroy at the end of the current frame
//   DestroyImmediate(object)       destroy now
//
// Nothing holds a raw pointer to a scene object across frames: cross-object
// references are Ref<T>. Handles belong to the main thread (their count is
// not atomic); worker threads never hold scene objects.
#include <cstdint>
#include <string>
#include <type_traits>
#include <utility>

namespace kubrin {

class Object;

namespace detail {
// Shared by an object and its handles; lives as long as whichever goes last.
struct ObjectLink {
    Object* object = nullptr;  // null once the object is gone
    std::uint32_t refs = 0;    // handles pointing here
};
}  // namespace detail

enum class ObjectKind : std::uint8_t { Node, Component };

class Object {
public:
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object();

    virtual const std::string& Name() const = 0;
    std::int64_t InstanceId() const { return mInstanceId; }   // unique in this process
    ObjectKind Kind() const { return mKind; }
    // True from the moment the teardown starts (OnDisable / OnDestroy running).
    bool IsDestroyed() const { return mDestroying; }
    // True once Destroy() queued the object for the end of the frame.
    bool IsDestroyScheduled() const { return mDestroyScheduled; }

protected:
    explicit Object(ObjectKind kind);

private:
    template <class T>
    friend class Ref;
    friend class Lifecycle;

    detail::ObjectLink* Link();  // created on the first handle
    void Unlink();               // every handle reads null from here on

    // Identity
    std::int64_t mInstanceId;
    ObjectKind mKind;
    // Destroy state
    bool mDestroying = false;
    bool mDestroyScheduled = false;
    // Handles
    detail::ObjectLink* mLink = nullptr;
};

template <class T>
class Ref {
    static_assert(!std::is_const_v<T>, "Ref<const T> is not supported; use Ref<T>");

public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* object) : mLink(object ? static_cast<Object*>(object)->Link() : nullptr) { Retain(); }
    Ref(const Ref& other) : mLink(other.mLink) { Retain(); }
    Ref(Ref&& other) noexcept : mLink(std::exchange(other.mLink, nullptr)) {}
    template <class U>
        requires std::is_convertible_v<U*, T*>
    Ref(const Ref<U>& other) : mLink(other.mLink) { Retain(); }
    template <class U>
        requires std::is_convertible_v<U*, T*>
    Ref(Ref<U>&& other) noexcept : mLink(std::exchange(other.mLink, nullptr)) {}
    Ref& operator=(Ref other) noexcept {
        std::swap(mLink, other.mLink);
        return *this;
    }
    ~Ref() { Release(); }

    T* Get() const { return mLink && mLink->object ? static_cast<T*>(mLink->object) : nullptr; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    void Reset() { Ref().Swap(*this); }
    void Swap(Ref& other) noexcept { std::swap(mLink, other.mLink); }

    friend bool operator==(const Ref& a, const Ref& b) { return a.Get() == b.Get(); }
    friend bool operator==(const Ref& a, std::nullptr_t) { return a.Get() == nullptr; }
    friend bool operator==(const Ref& a, const T* b) { return a.Get() == b; }

private:
    template <class U>
    friend class Ref;
    template <class To, class From>
    friend Ref<To> StaticRefCast(const Ref<From>& from);

    void Retain() {
        if (mLink) ++mLink->refs;
    }
    void Release() {
        if (mLink && --mLink->refs == 0 && mLink->object == nullptr) delete mLink;
        mLink = nullptr;
    }

    detail::ObjectLink* mLink = nullptr;
};

template <class To, class From>
Ref<To> StaticRefCast(const Ref<From>& from) {
    Ref<To> to;
    if (from.Get()) {  // a dead handle casts to an empty one
        to.mLink = from.mLink;
        to.Retain();
    }
    return to;
}

template <class To, class From>
Ref<To> DynamicRefCast(const Ref<From>& from) {
    return dynamic_cast<To*>(from.Get()) ? StaticRefCast<To>(from) : Ref<To>();
}

// Destroys the object (a node with its children and components, or one
// component) after the frame's last step. Null and already destroyed objects
// are ignored.
void Destroy(Object* object);
// Destroys the object now. Refused, with an error, while the list that holds
// it is being walked.
void DestroyImmediate(Object* object);

template <class T>
void Destroy(const Ref<T>& ref) {
    Destroy(ref.Get());
}
template <class T>
void DestroyImmediate(const Ref<T>& ref) {
    DestroyImmediate(ref.Get());
}

}  // namespace kubrin
