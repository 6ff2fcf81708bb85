/*
 * Compiles both shader stages, links them into a program and hands its name to the caller, who
 * must delete it; the GL calls need a current context.
 */
#include "gl/program.h"

#include <epoxy/gl.h>

#include <m/log.h>

namespace gl {

namespace {

GLuint compile(GLenum kind, const char* source, const char* what) {
    GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        // The size limits the copy, so a longer log is cut and stays terminated.
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        ORVEX_LOG(orvex::general_error_channel()) << what << " shader: " << log << std::endl;
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

} // namespace

unsigned build_program(const char* vertex_source, const char* fragment_source, const char* what) {
    GLuint vs = compile(GL_VERTEX_SHADER, vertex_source, what);
    GLuint fs = compile(GL_FRAGMENT_SHADER, fragment_source, what);
    // Both stages are compiled before this test, so one call logs the errors of both.
    if (!vs || !fs) {
        if (vs) glDeleteShader(vs);
        if (fs) glDeleteShader(fs);
        return 0;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    // Attached shaders are only flagged here; GL frees them once the program is deleted.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        ORVEX_LOG(orvex::general_error_channel()) << what << " program does not link" << std::endl;
        glDeleteProgram(program);
        return 0;
    }
    return program;
}

} // namespace gl
