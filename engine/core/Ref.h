#pragma once
// Reference counting shared by every engine object (nodes, actions, textures, records).
// A new object starts with one reference owned by its creator; autorelease() hands that
// reference to the current pool, which the director drains once per frame.
#include <cstddef>
#include <utility>
#include <vector>

namespace engine {

class Ref {
public:
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    virtual ~Ref();

    void retain();
    // Drops one reference; the object deletes itself when none is left.
    void release();
    // Gives the creator's reference to the current autorelease pool.
    Ref* autorelease();
    unsigned int getReferenceCount() const { return mReferenceCount; }

protected:
    Ref() = default;

private:
    unsigned int mReferenceCount = 1;
};

// Objects whose release is deferred to the end of the frame.
class AutoreleasePool {
public:
    static AutoreleasePool& current();
    void addObject(Ref* object);
    // Releases every object added since the last drain (objects added while draining wait for the next).
    void drain();
    bool contains(const Ref* object) const;
    std::size_t size() const { return mObjects.size(); }

private:
    std::vector<Ref*> mObjects;
};

// Owning smart pointer over a Ref: retains on copy, releases on destruction.
template <class T>
class RefPtr {
public:
    RefPtr() = default;
    RefPtr(T* p) : mPtr(p) {
        if (mPtr) mPtr->retain();
    }
    RefPtr(const RefPtr& o) : RefPtr(o.mPtr) {}
    RefPtr(RefPtr&& o) noexcept : mPtr(o.mPtr) { o.mPtr = nullptr; }
    ~RefPtr() { reset(); }
    RefPtr& operator=(RefPtr o) noexcept {
        std::swap(mPtr, o.mPtr);
        return *this;
    }
    void reset() {
        if (mPtr) mPtr->release();
        mPtr = nullptr;
    }
    T* get() const { return mPtr; }
    T* operator->() const { return mPtr; }
    T& operator*() const { return *mPtr; }
    explicit operator bool() const { return mPtr != nullptr; }
    bool operator==(const T* p) const { return mPtr == p; }
    bool operator!=(const T* p) const { return mPtr != p; }

private:
    T* mPtr = nullptr;
};

// The end of a create(): a fresh object whose set-up succeeded (`ok`) is handed to the
// autorelease pool and returned; one whose set-up failed is deleted, and nullptr returned.
template <class T>
T* autoreleasedOrNull(T* object, bool ok) {
    if (!ok) {
        delete object;
        return nullptr;
    }
    object->autorelease();
    return object;
}

// The create() pattern: runs init(args...) on a fresh object and returns it autoreleased,
// or nullptr when init() fails.
template <class T, class... Args>
T* createAutoreleased(Args&&... args) {
    T* object = new T();
    return autoreleasedOrNull(object, object->init(std::forward<Args>(args)...));
}

}  // namespace engine
