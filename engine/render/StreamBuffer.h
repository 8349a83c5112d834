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

    // The frame's draws are all issued: the quarters it left behind get their fence (one fence for
    // them all, made here rather than mid-frame, where it would split the frame's rendering).
    void endFrame();

    GLuint name() const { return mBuffer; }
    bool persistent() const { return mMapped != nullptr; }
    std::size_t pieceMax() const { return mQuarter; }

  private:
    // Moves on to the next quarter, written again only once the draws that read it last are done.
    void nextQuarter();
    // One fence after the draws of the quarters left since the last one.
    void fenceLeftQuarters();

    GLuint mBuffer = 0;
    unsigned char* mMapped = nullptr;
    std::size_t mQuarter = 0;
    std::size_t mAt = 0;
    int mQuarterAt = 0;
    // Persistent mapping only: the fence (GLsync) after the last draws of each quarter, null once
    // passed; several quarters may share one. The quarters left since their fence was made.
    void* mFences[4] = {};
    unsigned mLeft = 0;
};

}  // namespace engine
