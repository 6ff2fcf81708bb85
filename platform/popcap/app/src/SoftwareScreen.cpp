#include "SoftwareScreen.h"

#include <epoxy/gl.h>

#include <gl/program.h>

#include <m/log.h>

namespace Sexy {

namespace {

const char* kVertex = R"(#version 330 core
out vec2 uv;
void main() {
    vec2 p = vec2(float(gl_VertexID & 1), float((gl_VertexID >> 1) & 1));
    uv = vec2(p.x, 1.0 - p.y);
    gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";

const char* kFragment = R"(#version 330 core
in vec2 uv;
out vec4 color;
uniform sampler2D screen;
// The texture holds the pixels' bytes as they lie in memory (B, G, R, A).
void main() { color = vec4(texture(screen, uv).bgr, 1.0); }
)";

} // namespace

SoftwareScreen::~SoftwareScreen() {
    if (!mReady) return;
    glDeleteTextures(1, &mTexture);
    glDeleteProgram(mProgram);
    glDeleteVertexArrays(1, &mVao);
}

bool SoftwareScreen::Init(int width, int height) {
    if (epoxy_gl_version() < 33) return false;
    mWidth = width;
    mHeight = height;
    mProgram = gl::build_program(kVertex, kFragment, "software screen");
    if (!mProgram) return false;
    glGenVertexArrays(1, &mVao);
    glGenTextures(1, &mTexture);
    glBindTexture(GL_TEXTURE_2D, mTexture);
    SetFilter(false);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Uploaded as RGBA bytes, the pixels go in as they are: a BGRA upload
    // into RGBA storage is swizzled pixel by pixel in software drivers.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    mReady = glGetError() == GL_NO_ERROR;
    return mReady;
}

void SoftwareScreen::SetFilter(bool linear) {
    if (mFilterSet && mLinear == linear) return;
    const GLint filter = linear ? GL_LINEAR : GL_NEAREST;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    mLinear = linear;
    mFilterSet = true;
}

bool SoftwareScreen::Present(const uint32_t* bits, int width, int height, const Rect& content, int drawableW,
                             int drawableH) {
    if (!mReady || !bits || width != mWidth || height != mHeight) return false;
    glBindTexture(GL_TEXTURE_2D, mTexture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, bits);
    // Black bars only where the picture leaves room for them.
    if (content != Rect(0, 0, drawableW, drawableH)) {
        glViewport(0, 0, drawableW, drawableH);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    // Drawn at its own size each pixel is one texel: no filtering needed.
    SetFilter(content.mWidth != width || content.mHeight != height);
    // GL's origin is the bottom-left corner.
    glViewport(content.mX, drawableH - content.mY - content.mHeight, content.mWidth, content.mHeight);
    glUseProgram(mProgram);
    glBindVertexArray(mVao);
    glActiveTexture(GL_TEXTURE0);
    glUniform1i(glGetUniformLocation(mProgram, "screen"), 0);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glBindVertexArray(0);
    return glGetError() == GL_NO_ERROR;
}

bool SoftwareScreen::ReadBack(int drawableW, int drawableH, std::vector<uint32_t>& out) const {
    if (!mReady || drawableW <= 0 || drawableH <= 0) return false;
    std::vector<uint32_t> rows(size_t(drawableW) * drawableH);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, drawableW, drawableH, GL_BGRA, GL_UNSIGNED_BYTE, rows.data());
    if (glGetError() != GL_NO_ERROR) return false;
    out.resize(rows.size());
    for (int y = 0; y < drawableH; ++y)
        std::copy_n(&rows[size_t(drawableH - 1 - y) * drawableW], drawableW, &out[size_t(y) * drawableW]);
    return true;
}

} // namespace Sexy
