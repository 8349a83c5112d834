/*
 * Keeps an object alive by a count that deletes it on reaching zero; autorelease leaves the count
 * unchanged and queues one release for the next drain.
 */
#include "engine/core/Ref.h"

#include <algorithm>
#include <cassert>

namespace engine {

Ref::~Ref() = default;

void Ref::retain() {
    assert(mReferenceCount > 0);
    ++mReferenceCount;
}

void Ref::release() {
    assert(mReferenceCount > 0);
    if (--mReferenceCount == 0) delete this;
}

Ref* Ref::autorelease() {
    AutoreleasePool::current().addObject(this);
    return this;
}

AutoreleasePool& AutoreleasePool::current() {
    static AutoreleasePool pool;
    return pool;
}

void AutoreleasePool::addObject(Ref* object) { mObjects.push_back(object); }

void AutoreleasePool::drain() {
    // Swapping the list out first lets a destructor run by this loop autorelease more objects
    // without invalidating the iteration; an object queued twice is released twice.
    std::vector<Ref*> objects;
    objects.swap(mObjects);
    for (Ref* object : objects) object->release();
}

bool AutoreleasePool::contains(const Ref* object) const {
    return std::find(mObjects.begin(), mObjects.end(), object) != mObjects.end();
}

}  // namespace engine
