#pragma once
// A vertex buffer the CPU fills a piece at a time and draws from at once (a batch of quads each
// draw). Where the driver can map a buffer for good (GL_EXT_buffer_storage, persistent and
// coherent) the pieces are copied straight into that mapping, so a piece costs the driver no call
// and no allocation; elsewhere each piece goes in with glBufferSubData.
#include <cstddef>

#include "engine/render/GL.h"

namespace engine {

class StreamBuffer {
  public:
    enum class Upload {
        BEST,      // the persistent mapping where the driver offers it, else glBufferSubData
        SUB_DATA,  // always glBufferSubData
    };
    // Needs a current context. A piece may be up to a quarter of bytes long.
    explicit StreamBuffer(std::size_t bytes, Upload upload = Upload::BEST);
    ~StreamBuffer();
    StreamBuffer(const StreamBuffer&) = delete;
    StreamBuffer& operator=(const StreamBuffer&) = delete;

    // Copies the piece into the buffer after the last one (round the ring), binds the buffer to
    // GL_ARRAY_BUFFER and returns the piece's offset in it, for glVertexAttribPointer.
    std::size_t write(const void* data, std::size_t size);

    GLuint name() const { return mBuffer; }
    bool persistent() const { return mMapped != nullptr; }
    std::size_t pieceMax() const { return mQuarter; }

  private:
    // Moves on to the next quarter: the draws that read the one left are fenced, and the next is
    // written again only once the draws that read it last are done.
    void nextQuarter();

    GLuint mBuffer = 0;
    unsigned char* mMapped = nullptr;
    std::size_t mQuarter = 0;
    std::size_t mAt = 0;
    int mQuarterAt = 0;
    // One fence per quarter (GLsync), null while none is pending: persistent mapping only.
    void* mFences[4] = {};
};

}  // namespace engine
