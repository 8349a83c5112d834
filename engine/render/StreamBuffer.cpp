#include "engine/render/StreamBuffer.h"

#include <EGL/egl.h>

#include <cassert>
#include <cstring>

#include "engine/core/Log.h"

namespace engine {

namespace {

// The core GLES 3 calls the persistent mapping needs, looked up at run time: the engine is built
// against GLES 2, where they need not exist.
struct PersistentCalls {
    PFNGLBUFFERSTORAGEEXTPROC bufferStorage = nullptr;
    PFNGLMAPBUFFERRANGEEXTPROC mapBufferRange = nullptr;
    PFNGLFENCESYNCAPPLEPROC fenceSync = nullptr;
    PFNGLCLIENTWAITSYNCAPPLEPROC clientWaitSync = nullptr;
    PFNGLDELETESYNCAPPLEPROC deleteSync = nullptr;

    bool load() {
        const char* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
        if (!extensions || !std::strstr(extensions, "GL_EXT_buffer_storage")) return false;
        bufferStorage = reinterpret_cast<PFNGLBUFFERSTORAGEEXTPROC>(eglGetProcAddress("glBufferStorageEXT"));
        mapBufferRange = reinterpret_cast<PFNGLMAPBUFFERRANGEEXTPROC>(eglGetProcAddress("glMapBufferRange"));
        fenceSync = reinterpret_cast<PFNGLFENCESYNCAPPLEPROC>(eglGetProcAddress("glFenceSync"));
        clientWaitSync = reinterpret_cast<PFNGLCLIENTWAITSYNCAPPLEPROC>(eglGetProcAddress("glClientWaitSync"));
        deleteSync = reinterpret_cast<PFNGLDELETESYNCAPPLEPROC>(eglGetProcAddress("glDeleteSync"));
        return bufferStorage && mapBufferRange && fenceSync && clientWaitSync && deleteSync;
    }
};

PersistentCalls gCalls;

// The values of the core GLES 3 names, which the GLES 2 headers give only as extension names.
constexpr GLenum kSyncGpuCommandsComplete = GL_SYNC_GPU_COMMANDS_COMPLETE_APPLE;
constexpr GLbitfield kSyncFlushCommands = GL_SYNC_FLUSH_COMMANDS_BIT_APPLE;
constexpr GLuint64 kWaitForever = GL_TIMEOUT_IGNORED_APPLE;
constexpr GLenum kWaitFailed = GL_WAIT_FAILED_APPLE;

}  // namespace

StreamBuffer::StreamBuffer(std::size_t bytes, Upload upload) : mQuarter(bytes / 4) {
    glGenBuffers(1, &mBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, mBuffer);
    if (upload == Upload::BEST && gCalls.load()) {
        const GLbitfield flags = GL_MAP_WRITE_BIT_EXT | GL_MAP_PERSISTENT_BIT_EXT | GL_MAP_COHERENT_BIT_EXT;
        gCalls.bufferStorage(GL_ARRAY_BUFFER, GLsizeiptr(4 * mQuarter), nullptr, flags);
        mMapped = static_cast<unsigned char*>(gCalls.mapBufferRange(GL_ARRAY_BUFFER, 0, GLsizeiptr(4 * mQuarter), flags));
        if (!mMapped) {
            // The storage of a buffer made with glBufferStorage cannot change: start afresh.
            log("StreamBuffer: no persistent mapping (GL error 0x%x), glBufferSubData instead", glGetError());
            glDeleteBuffers(1, &mBuffer);
            glGenBuffers(1, &mBuffer);
            glBindBuffer(GL_ARRAY_BUFFER, mBuffer);
        }
    }
    if (!mMapped) glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(4 * mQuarter), nullptr, GL_DYNAMIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

StreamBuffer::~StreamBuffer() {
    for (int q = 0; q < 4; ++q) {
        void* fence = mFences[q];
        if (!fence) continue;
        for (void*& f : mFences)
            if (f == fence) f = nullptr;
        gCalls.deleteSync(static_cast<GLsync>(fence));
    }
    // Deleting the buffer also ends its mapping.
    if (mBuffer) glDeleteBuffers(1, &mBuffer);
}

void StreamBuffer::fenceLeftQuarters() {
    if (!mLeft) return;
    void* fence = gCalls.fenceSync(kSyncGpuCommandsComplete, 0);
    for (int q = 0; q < 4; ++q)
        if (mLeft & (1u << q)) mFences[q] = fence;
    mLeft = 0;
}

void StreamBuffer::endFrame() {
    if (mMapped) fenceLeftQuarters();
}

void StreamBuffer::nextQuarter() {
    if (mMapped) mLeft |= 1u << mQuarterAt;
    mQuarterAt = (mQuarterAt + 1) % 4;
    mAt = std::size_t(mQuarterAt) * mQuarter;
    if (!mMapped) return;
    // One frame went round the whole ring: the draws it made from this quarter get their fence now.
    if (mLeft & (1u << mQuarterAt)) fenceLeftQuarters();
    void* fence = mFences[mQuarterAt];
    if (!fence) return;
    if (gCalls.clientWaitSync(static_cast<GLsync>(fence), kSyncFlushCommands, kWaitForever) == kWaitFailed)
        log("StreamBuffer: waiting for the draws of a quarter failed");
    // The draws before it are done too: every quarter behind this fence is free.
    for (void*& f : mFences)
        if (f == fence) f = nullptr;
    gCalls.deleteSync(static_cast<GLsync>(fence));
}

std::size_t StreamBuffer::write(const void* data, std::size_t size) {
    assert(size <= mQuarter);
    if (mAt + size > std::size_t(mQuarterAt + 1) * mQuarter) nextQuarter();
    const std::size_t offset = mAt;
    mAt += size;
    glBindBuffer(GL_ARRAY_BUFFER, mBuffer);
    if (mMapped) std::memcpy(mMapped + offset, data, size);
    else glBufferSubData(GL_ARRAY_BUFFER, GLintptr(offset), GLsizeiptr(size), data);
    return offset;
}

}  // namespace engine
