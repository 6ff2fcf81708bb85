#pragma once
// The one fixed-function program: both vertex paths end in Direct3D screen
// coordinates, offset by half a pixel for GL; two texture stages over
// TEXTURE, DIFFUSE and CURRENT; alpha test by discard; exponential fog.

#include <string>

namespace d3d9_standin::detail {

inline const char* vertex_source = R"(#version 330 core
layout(location = 0) in vec4 a_pos;
layout(location = 1) in vec4 a_color;
layout(location = 2) in vec4 a_uv;
uniform bool u_pretransformed;
uniform vec4 u_viewport;
uniform mat4 u_wvp;
uniform mat4 u_wv;
uniform mat4 u_tex_matrix0;
uniform mat4 u_tex_matrix1;
uniform bool u_tex_transform0;
uniform bool u_tex_transform1;
uniform int u_coord_index0;
uniform int u_coord_index1;
out vec4 v_color;
out vec2 v_uv0;
out vec2 v_uv1;
out float v_fog;
void main() {
    if (u_pretransformed) {
        float w = a_pos.w;
        vec2 ndc = ((a_pos.xy + 0.5) - u_viewport.xy) / u_viewport.zw * 2.0 - 1.0;
        gl_Position = vec4(ndc * w, (a_pos.z * 2.0 - 1.0) * w, w);
        v_fog = w;
    } else {
        vec4 p = vec4(a_pos.xyz, 1.0);
        vec4 c = u_wvp * p;
        gl_Position = vec4(c.x + c.w / u_viewport.z, -c.y + c.w / u_viewport.w, 2.0 * c.z - c.w, c.w);
        v_fog = (u_wv * p).z;
    }
    v_color = a_color;
    vec2 t0 = u_coord_index0 == 1 ? a_uv.zw : a_uv.xy;
    vec2 t1 = u_coord_index1 == 1 ? a_uv.zw : a_uv.xy;
    if (u_tex_transform0) t0 = (u_tex_matrix0 * vec4(t0, 1.0, 1.0)).xy;
    if (u_tex_transform1) t1 = (u_tex_matrix1 * vec4(t1, 1.0, 1.0)).xy;
    v_uv0 = t0;
    v_uv1 = t1;
}
)";

// The fragment program's body; the stage operations, the texture presence,
// the alpha test's function and the fog switch come before it as constants
// (see fragment_source), so each state combination compiles to straight code.
inline const char* fragment_body = R"(
in vec4 v_color;
in vec2 v_uv0;
in vec2 v_uv1;
in float v_fog;
uniform sampler2D u_tex0;
uniform sampler2D u_tex1;
uniform int u_alpha_ref;
uniform float u_fog_density;
uniform vec3 u_fog_color;
out vec4 o_color;

vec4 pick(int a, vec4 tex, vec4 cur, vec4 diff) {
    int sel = a & 15;
    vec4 r = sel == 2 ? tex : (sel == 0 ? diff : cur);
    if ((a & 16) != 0) r = vec4(1.0) - r;
    if ((a & 32) != 0) r = vec4(r.a);
    return r;
}

vec4 combine(int op, vec4 a1, vec4 a2) {
    if (op == 2) return a1;
    if (op == 3) return a2;
    if (op == 5) return min(a1 * a2 * 2.0, vec4(1.0));
    if (op == 6) return min(a1 * a2 * 4.0, vec4(1.0));
    if (op == 7) return min(a1 + a2, vec4(1.0));
    return a1 * a2;
}

vec4 stage(ivec3 color, ivec3 alpha, vec4 tex, vec4 cur, vec4 diff) {
    vec3 rgb = combine(color.x, pick(color.y, tex, cur, diff), pick(color.z, tex, cur, diff)).rgb;
    float a = alpha.x == 1 ? cur.a : combine(alpha.x, pick(alpha.y, tex, cur, diff), pick(alpha.z, tex, cur, diff)).a;
    return vec4(rgb, a);
}

bool passes(int f, int a, int ref) {
    if (f == 1) return false;
    if (f == 2) return a < ref;
    if (f == 3) return a == ref;
    if (f == 4) return a <= ref;
    if (f == 5) return a > ref;
    if (f == 6) return a != ref;
    if (f == 7) return a >= ref;
    return true;
}

void main() {
    vec4 diff = v_color;
    vec4 cur = diff;
    if (u_color0.x != 1) {
        vec4 t0 = u_has_tex0 ? texture(u_tex0, v_uv0) : vec4(1.0);
        cur = stage(u_color0, u_alpha0, t0, cur, diff);
        if (u_color1.x != 1) {
            vec4 t1 = u_has_tex1 ? texture(u_tex1, v_uv1) : vec4(1.0);
            cur = stage(u_color1, u_alpha1, t1, cur, diff);
        }
    }
    cur = clamp(cur, 0.0, 1.0);
    if (u_alpha_test && !passes(u_alpha_func, int(floor(cur.a * 255.0 + 0.5)), u_alpha_ref)) discard;
    if (u_fog) {
        float f = clamp(exp(-u_fog_density * abs(v_fog)), 0.0, 1.0);
        cur.rgb = mix(u_fog_color, cur.rgb, f);
    }
    o_color = cur;
}
)";

// What a fragment program is specialised on.
struct FragmentKey {
    int colour[2][3];
    int alpha[2][3];
    bool has_texture[2];
    bool alpha_test;
    int alpha_func;
    bool fog;

};

inline std::string fragment_source(const FragmentKey& k) {
    std::string s = "#version 330 core\n";
    auto ivec3 = [](const int (&v)[3]) {
        return "ivec3(" + std::to_string(v[0]) + ", " + std::to_string(v[1]) + ", " + std::to_string(v[2]) + ")";
    };
    auto flag = [](bool b) { return std::string(b ? "true" : "false"); };
    for (int i = 0; i < 2; ++i) {
        const std::string n = std::to_string(i);
        s += "const ivec3 u_color" + n + " = " + ivec3(k.colour[i]) + ";\n";
        s += "const ivec3 u_alpha" + n + " = " + ivec3(k.alpha[i]) + ";\n";
        s += "const bool u_has_tex" + n + " = " + flag(k.has_texture[i]) + ";\n";
    }
    s += "const bool u_alpha_test = " + flag(k.alpha_test) + ";\n";
    s += "const int u_alpha_func = " + std::to_string(k.alpha_func) + ";\n";
    s += "const bool u_fog = " + flag(k.fog) + ";\n";
    return s + fragment_body;
}

// The present's copy of a back-buffer rectangle into the window's viewport:
// drawn, not blitted, so the driver's first present reuses the programs it
// keeps instead of building its blitter's (the texture's rows run top-down,
// the window's bottom-up).
inline const char* copy_vertex_source = R"(#version 330 core
uniform vec4 u_source;
out vec2 v_uv;
void main() {
    vec2 p = vec2(float(gl_VertexID & 1), float((gl_VertexID >> 1) & 1));
    v_uv = mix(u_source.xy, u_source.zw, p);
    gl_Position = vec4(p.x * 2.0 - 1.0, 1.0 - p.y * 2.0, 0.0, 1.0);
}
)";

inline const char* copy_fragment_source = R"(#version 330 core
in vec2 v_uv;
out vec4 o_color;
uniform sampler2D u_picture;
void main() { o_color = texture(u_picture, v_uv); }
)";

} // namespace d3d9_standin::detail
