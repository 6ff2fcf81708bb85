#pragma once
// Builds GL programs on the current context.

namespace gl {

// Compiles and links a vertex and a fragment shader; 0 when either fails to
// compile or the program does not link (the reason goes to the error log,
// prefixed by what).
unsigned build_program(const char* vertex_source, const char* fragment_source, const char* what);

} // namespace gl
