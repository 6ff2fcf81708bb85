// The device: state, loss, batching of converted vertices and GL drawing.

#include "Device.h"
#include "Program.h"

#include <sexy/Window.h>

#include <SDL.h>
#include <epoxy/gl.h>
#include <gl/program.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace d3d9_standin::detail {

namespace {

// Carries out Direct3D 9 fixed-function calls on OpenGL: setters record state, draw calls turn
// vertices into one common layout and gather them in batch_, and flush translates the recorded
// state and draws the batch. Pictures go into an off-screen back buffer that Present copies to the
// window, whole or in part. Because the batch is drawn with the state found at flush time, a state
// it depends on must not change while vertices wait; setters call changed() before they store such
// a value. A lost device accepts most calls but draws nothing until Reset succeeds. The Direct3D
// methods count themselves and refuse threads other than the one that made the device.
D3DMATRIX identity() {
    D3DMATRIX m;
    std::memset(&m, 0, sizeof m);
    m._11 = m._22 = m._33 = m._44 = 1.0f;
    return m;
}

// Plain row-by-column product for Direct3D's row vectors: a vector times the result goes through a
// first and b second. World, view and projection must therefore be passed in that order; swapping
// them gives another transform.
D3DMATRIX multiply(const D3DMATRIX& a, const D3DMATRIX& b) {
    D3DMATRIX r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            float s = 0;
            for (int k = 0; k < 4; ++k) s += a.m[i][k] * b.m[k][j];
            r.m[i][j] = s;
        }
    return r;
}

// Float render states such as the fog density travel as the bits of a float inside a DWORD:
// 0x3F800000 means 1.0. Copying the bytes keeps the bits, where a cast would convert the integer's
// value.
float as_float(DWORD v) {
    float f;
    std::memcpy(&f, &v, sizeof f);
    return f;
}

// The two BOTH factors are written to the source blend state but decide both sides, so the flag
// tells which side is asked for: D3DBLEND_BOTHSRCALPHA gives GL_SRC_ALPHA for the source and
// GL_ONE_MINUS_SRC_ALPHA for the destination. Values without a case become GL_ONE.
GLenum blend_factor(DWORD b, bool source_side_of_both) {
    switch (b) {
    case D3DBLEND_ZERO: return GL_ZERO;
    case D3DBLEND_ONE: return GL_ONE;
    case D3DBLEND_SRCCOLOR: return GL_SRC_COLOR;
    case D3DBLEND_INVSRCCOLOR: return GL_ONE_MINUS_SRC_COLOR;
    case D3DBLEND_SRCALPHA: return GL_SRC_ALPHA;
    case D3DBLEND_INVSRCALPHA: return GL_ONE_MINUS_SRC_ALPHA;
    case D3DBLEND_DESTALPHA: return GL_DST_ALPHA;
    case D3DBLEND_INVDESTALPHA: return GL_ONE_MINUS_DST_ALPHA;
    case D3DBLEND_DESTCOLOR: return GL_DST_COLOR;
    case D3DBLEND_INVDESTCOLOR: return GL_ONE_MINUS_DST_COLOR;
    case D3DBLEND_SRCALPHASAT: return GL_SRC_ALPHA_SATURATE;
    case D3DBLEND_BOTHSRCALPHA: return source_side_of_both ? GL_SRC_ALPHA : GL_ONE_MINUS_SRC_ALPHA;
    case D3DBLEND_BOTHINVSRCALPHA: return source_side_of_both ? GL_ONE_MINUS_SRC_ALPHA : GL_SRC_ALPHA;
    case D3DBLEND_BLENDFACTOR: return GL_CONSTANT_COLOR;
    case D3DBLEND_INVBLENDFACTOR: return GL_ONE_MINUS_CONSTANT_COLOR;
    default: return GL_ONE;
    }
}

GLenum blend_equation(DWORD op) {
    switch (op) {
    case D3DBLENDOP_SUBTRACT: return GL_FUNC_SUBTRACT;
    case D3DBLENDOP_REVSUBTRACT: return GL_FUNC_REVERSE_SUBTRACT;
    case D3DBLENDOP_MIN: return GL_MIN;
    case D3DBLENDOP_MAX: return GL_MAX;
    default: return GL_FUNC_ADD;
    }
}

// D3DTADDRESS_MIRRORONCE shares the repeating mirror, which picks the same texels for coordinates
// from -1 to 1. Values without a case wrap, as D3DTADDRESS_WRAP does.
GLint address_mode(DWORD mode) {
    switch (mode) {
    case D3DTADDRESS_MIRROR: return GL_MIRRORED_REPEAT;
    case D3DTADDRESS_CLAMP: return GL_CLAMP_TO_EDGE;
    case D3DTADDRESS_BORDER: return GL_CLAMP_TO_BORDER;
    case D3DTADDRESS_MIRRORONCE: return GL_MIRRORED_REPEAT;
    default: return GL_REPEAT;
    }
}

// SetTextureStageState logs an operation outside this list but still stores it, so that the getter
// gives it back; apply_state then puts D3DTOP_MODULATE in its place when it picks a program. An
// operation added here needs support in the generated fragment source too.
bool supported_op(DWORD op) {
    return op == D3DTOP_DISABLE || op == D3DTOP_SELECTARG1 || op == D3DTOP_SELECTARG2 || op == D3DTOP_MODULATE ||
           op == D3DTOP_MODULATE2X || op == D3DTOP_MODULATE4X || op == D3DTOP_ADD;
}

// Byte layout of a flexible vertex format; false for formats without position.
struct Layout {
    // Offsets count from the start of a vertex. diffuse means something only when has_diffuse is
    // set, tex only when tex_count is above zero; size is the least stride a draw may use.
    std::size_t size = 0, diffuse = 0, tex = 0;
    int tex_count = 0;
    bool has_diffuse = false, pretransformed = false;
};

// Walks the parts in the fixed order Direct3D lays them out, so each offset is the size summed so
// far. For XYZRHW with diffuse and one texture set: position 16 bytes, diffuse at 16, texture at
// 20, size 28. The parts are added onto l, so l must arrive freshly initialised.
bool layout_of(DWORD fvf, Layout& l) {
    const DWORD position = fvf & D3DFVF_POSITION_MASK;
    switch (position) {
    case D3DFVF_XYZ: l.size = 12; break;
    case D3DFVF_XYZRHW: l.size = 16; l.pretransformed = true; break;
    case D3DFVF_XYZW: l.size = 16; break;
    case D3DFVF_XYZB1: case D3DFVF_XYZB2: case D3DFVF_XYZB3: case D3DFVF_XYZB4: case D3DFVF_XYZB5:
        l.size = 12 + 4 * ((position - D3DFVF_XYZ) / 2);
        break;
    default: return false;
    }
    if (fvf & D3DFVF_NORMAL) l.size += 12;
    if (fvf & D3DFVF_PSIZE) l.size += 4;
    if (fvf & D3DFVF_DIFFUSE) {
        l.has_diffuse = true;
        l.diffuse = l.size;
        l.size += 4;
    }
    if (fvf & D3DFVF_SPECULAR) l.size += 4;
    l.tex = l.size;
    l.tex_count = int((fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT);
    // Each texture set counts as two floats, 8 bytes, and append reads u and v from them in the
    // same way.
    l.size += 8 * std::size_t(l.tex_count);
    return true;
}

// Vertices a draw reads from its source, before append unrolls strips and fans: 2 triangles take 6
// vertices as a list but 4 as a strip or fan. Zero for an unknown type, which append tells from an
// empty draw by looking at the primitive count.
UINT vertices_of(D3DPRIMITIVETYPE type, UINT primitives) {
    switch (type) {
    case D3DPT_POINTLIST: return primitives;
    case D3DPT_LINELIST: return primitives * 2;
    case D3DPT_LINESTRIP: return primitives + 1;
    case D3DPT_TRIANGLELIST: return primitives * 3;
    case D3DPT_TRIANGLESTRIP:
    case D3DPT_TRIANGLEFAN: return primitives + 2;
    default: return 0;
    }
}

// Held in a function so that the free setter below and the device's methods share one value for
// the process. It is read when vertices are appended, so switching it leaves triangles already in
// the batch as they were judged.
bool& nearest_for_whole_texels() {
    static bool on = true;
    return on;
}

bool& region_pixels_to_window() {
    static bool on = true;
    return on;
}

// One observer for the process, not one per device. An empty function means no observer, which
// append tests before it does the work of measuring pictures.
std::function<void(const DrawnPicture&)>& draw_observer() {
    static std::function<void(const DrawnPicture&)> observer;
    return observer;
}

} // namespace

// ---- Creation ----

HRESULT DeviceImpl::check_parameters(const AdapterDescription& a, const D3DPRESENT_PARAMETERS& pp) {
    // A8R8G8B8 passes even when the adapter does not list it. D3DFMT_UNKNOWN passes for a window
    // only: the constructor and Reset replace it with the format of the adapter's current mode,
    // while full screen has to name its format.
    const D3DFORMAT bb = pp.BackBufferFormat;
    if (bb != D3DFMT_UNKNOWN && bb != D3DFMT_A8R8G8B8 &&
        std::find(a.back_buffer_formats.begin(), a.back_buffer_formats.end(), bb) == a.back_buffer_formats.end())
        return invalid(Method::CreateDevice, "back-buffer format not offered");
    if (bb == D3DFMT_UNKNOWN && !pp.Windowed) return invalid(Method::CreateDevice, "full screen needs a format");
    if (std::find(a.multisample.begin(), a.multisample.end(), int(pp.MultiSampleType)) == a.multisample.end())
        return invalid(Method::CreateDevice, "multisample type not offered");
    // The depth format matters only when an automatic depth buffer is asked for. An adapter with
    // an empty depth_formats list, the default of the description, therefore refuses such a
    // request.
    if (pp.EnableAutoDepthStencil && std::find(a.depth_formats.begin(), a.depth_formats.end(),
                                               pp.AutoDepthStencilFormat) == a.depth_formats.end())
        return invalid(Method::CreateDevice, "depth format not offered");
    return D3D_OK;
}

// Each early return leaves ready_ unset, so a device that failed half way can be told from a
// working one and can still be destroyed. The creating thread becomes owner_, against which later
// calls are checked. DeviceShared sits behind a shared pointer because textures and buffers may
// live longer than the device.
DeviceImpl::DeviceImpl(IDirect3D9* d3d, const AdapterDescription& adapter, UINT ordinal, D3DDEVTYPE type,
                       HWND window, DWORD flags, const D3DPRESENT_PARAMETERS& pp)
    : d3d_(d3d), adapter_(adapter), ordinal_(ordinal), type_(type), window_(window), flags_(flags), pp_(pp),
      owner_(std::this_thread::get_id()), shared_(std::make_shared<DeviceShared>()) {
    software_vp_ = (flags & D3DCREATE_SOFTWARE_VERTEXPROCESSING) != 0;
    if (!window_ || !window_->sdl || !window_->gl) return;
    context_ = window_->gl;
    if (SDL_GL_MakeCurrent(window_->sdl, static_cast<SDL_GLContext>(context_)) != 0) return;
    if (epoxy_gl_version() < 33) return;
    // Presents wait for the display where the driver offers it.
    if (SDL_GL_SetSwapInterval(1) != 0) SDL_GL_SetSwapInterval(0);
    // The present's program shows that programs build here; the drawing
    // programs are built when a state first needs one.
    if (!build_copy_program()) return;
    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vbo_);
    glGenSamplers(2, samplers_);
    // A vertex array remembers for each attribute the buffer that was bound when its pointer was
    // set, so vbo_ has to be bound before the pointers below. flush can then bind vao_ alone to
    // get the layout back after a present has used another array.
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, sizeof(GLVertex), reinterpret_cast<void*>(0));
    glEnableVertexAttribArray(1);
    // A Direct3D colour is 0xAARRGGBB, which lies in little-endian memory as blue, green, red,
    // alpha. GL_BGRA puts the channels in order without touching each vertex, and GL_TRUE scales
    // the bytes 0 to 255 to 0.0 to 1.0.
    glVertexAttribPointer(1, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(GLVertex),
                          reinterpret_cast<void*>(offsetof(GLVertex, diffuse)));
    // Both texture sets go through as one four-float attribute that starts at u0, so u0, v0, u1
    // and v1 must stay next to each other in GLVertex.
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(GLVertex),
                          reinterpret_cast<void*>(offsetof(GLVertex, u0)));
    if (pp_.BackBufferFormat == D3DFMT_UNKNOWN) pp_.BackBufferFormat = adapter_.current.format;
    // A zero width or height means the window's own size, each on its own: 0 x 600 on an 800 x 600
    // window becomes 800 x 600. At least 1 is used, since a window can report an empty drawable
    // and a texture of size zero has no storage.
    if (pp_.BackBufferWidth == 0 || pp_.BackBufferHeight == 0) {
        int w = 0, h = 0;
        SDL_GL_GetDrawableSize(window_->sdl, &w, &h);
        if (pp_.BackBufferWidth == 0) pp_.BackBufferWidth = UINT(std::max(w, 1));
        if (pp_.BackBufferHeight == 0) pp_.BackBufferHeight = UINT(std::max(h, 1));
    }
    create_back_buffer();
    if (!back_buffer_ || !back_buffer_->framebuffer(0)) return;
    // The partial presents rest on this answer, so it is found once, before the first picture. The
    // direct way to the screen is opened only for a window that keeps its picture, because
    // present_to_window uses it for region presents alone.
    keeps_picture_ = window_keeps_picture();
    if (keeps_picture_) window_copy_ = WindowCopy::open(window_->sdl);
    // Comes after the back buffer is made, since it binds that buffer's surface as the render
    // target and sizes the viewport and scissor from it.
    reset_state();
    ready_ = glGetError() == GL_NO_ERROR;
}

// Two nearly black pictures in turn, each read back after its swap: a window
// whose back buffer is exchanged or discarded at a swap gives something else.
// Only the pixel read is drawn: the driver need not fill the whole window.
bool DeviceImpl::window_keeps_picture() {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, 1, 1);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    bool kept = true;
    // With two buffers that trade places, the second swap brings back the picture with blue 1
    // where 2 is expected, and the answer is no. One picture would not be enough to notice that.
    // The blue value is at most 2 of 255, so the pixel is hardly visible on the screen.
    for (int blue = 1; blue <= 2 && kept; ++blue) {
        glClearColor(0, 0, float(blue) / 255.0f, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        SDL_GL_SwapWindow(window_->sdl);
        GLubyte pixel[4] = {0, 0, 0, 0};
        glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
        kept = pixel[0] == 0 && pixel[1] == 0 && pixel[2] == blue;
    }
    glDisable(GL_SCISSOR_TEST);
    // The test has drawn over a corner of the window's buffer. Zero sizes make the first present
    // copy the whole picture, since a region present needs them to equal the window's size.
    copied_width_ = copied_height_ = 0;
    return kept && glGetError() == GL_NO_ERROR;
}

// Takes a copy, so the caller's rectangle need not outlive the call. changed() comes first because
// vertices already waiting were drawn under the old region, and apply_state reads the region only
// when they are flushed. Present and Reset drop the region again, so it has to be set anew for
// each frame.
void DeviceImpl::set_frame_region(const RECT* region) {
    changed();
    frame_region_.reset();
    if (region) frame_region_ = *region;
}

// Finds or builds the GL program for a combination of texture operations, alpha test and fog. The
// key is laid out by apply_state: slots 0 to 5 for stage 0 and 6 to 11 for stage 1, then two
// texture flags, the alpha test, its function and fog. Both methods must agree on that order.
DeviceImpl::Program* DeviceImpl::program_for(const ProgramKey& key) {
    auto it = programs_.find(key);
    // A program that failed to build stays in the map with id 0, so later draws with the same
    // state get null at once instead of compiling it again each time.
    if (it != programs_.end()) return it->second.id ? &it->second : nullptr;
    FragmentKey k{};
    for (int s = 0; s < 2; ++s)
        for (int i = 0; i < 3; ++i) {
            // Within a stage's six slots the first three are the colour operation and its two
            // arguments and the next three the same for alpha: slot 10 is stage 1, alpha, first
            // argument (1 * 6 + 3 + 1).
            k.colour[s][i] = key[std::size_t(s * 6 + i)];
            k.alpha[s][i] = key[std::size_t(s * 6 + 3 + i)];
        }
    k.has_texture[0] = key[12] != 0;
    k.has_texture[1] = key[13] != 0;
    k.alpha_test = key[14] != 0;
    k.alpha_func = key[15];
    k.fog = key[16] != 0;
    Program& p = programs_[key];
    p.id = gl::build_program(vertex_source, fragment_source(k).c_str(), "Direct3D stand-in");
    if (!p.id) return nullptr;
    auto at = [&p](const std::string& name) { return glGetUniformLocation(p.id, name.c_str()); };
    // glUniform1i writes to the program in use, so it must be made current first. The texture
    // units never change for a program and are set here once; the other uniforms only have their
    // locations looked up, for apply_state to fill.
    glUseProgram(p.id);
    glUniform1i(at("u_tex0"), 0);
    glUniform1i(at("u_tex1"), 1);
    p.u.pretransformed = at("u_pretransformed");
    p.u.viewport = at("u_viewport");
    p.u.wvp = at("u_wvp");
    p.u.wv = at("u_wv");
    p.u.alpha_ref = at("u_alpha_ref");
    p.u.fog_density = at("u_fog_density");
    p.u.fog_color = at("u_fog_color");
    for (int s = 0; s < 2; ++s) {
        const std::string n = std::to_string(s);
        p.u.tex_matrix[s] = at("u_tex_matrix" + n);
        p.u.tex_transform[s] = at("u_tex_transform" + n);
        p.u.coord_index[s] = at("u_coord_index" + n);
    }
    return &p;
}

// Drops the device's reference to the old buffer and makes one from pp_, so pp_ must already hold
// the final size and format. Reset also lets go of the render target beforehand, which may be a
// surface of the old buffer.
void DeviceImpl::create_back_buffer() {
    if (back_buffer_) {
        back_buffer_->release();
        back_buffer_ = nullptr;
    }
    back_buffer_ = new TextureImpl(this, shared_, pp_.BackBufferWidth, pp_.BackBufferHeight, 1,
                                   D3DUSAGE_RENDERTARGET, pp_.BackBufferFormat, D3DPOOL_DEFAULT, true);
}

// The references the device holds go first, then the resources that callers still keep are cut
// loose, then GL names are deleted, and the Direct3D object is let go last. Without a usable
// context the GL part is skipped, while the counting of references still runs to the end.
DeviceImpl::~DeviceImpl() {
    const bool gl = make_current();
    batch_.clear();
    for (auto& t : textures_)
        if (t) t->release(), t = nullptr;
    for (auto& s : streams_)
        if (s.buffer) s.buffer->release(), s.buffer = nullptr;
    if (render_target_) render_target_->release();
    render_target_ = nullptr;
    if (back_buffer_) back_buffer_->release();
    back_buffer_ = nullptr;
    {
        // The lock covers both the flag and the walk over the live list, so a release on another
        // thread sees the device either whole or gone. orphan runs with the mutex held and must
        // not lock it again.
        std::lock_guard<std::mutex> lock(shared_->mutex);
        shared_->device_alive = false;
        // Live resources outlive the device: their GL objects go now.
        for (auto [object, kind] : shared_->live) {
            if (kind == 0) static_cast<TextureImpl*>(const_cast<void*>(object))->orphan(*shared_);
            else if (kind == 1) static_cast<VertexBufferImpl*>(const_cast<void*>(object))->orphan();
        }
    }
    if (gl) {
        // Comes after the orphaning, so that GL names queued by it are deleted too, while the
        // context is still current.
        collect_dead();
        glDeleteSamplers(2, samplers_);
        if (copy_program_) {
            glDeleteProgram(copy_program_);
            glDeleteSamplers(1, &copy_sampler_);
            glDeleteVertexArrays(1, &copy_vao_);
        }
        glDeleteBuffers(1, &vbo_);
        glDeleteVertexArrays(1, &vao_);
        for (auto& [key, program] : programs_)
            if (program.id) glDeleteProgram(program.id);
    }
    release_direct3d(d3d_);
}

// Every path to GL begins here. It refuses when the window has meanwhile been given another
// context, because the names held by the device would mean nothing there, and it switches contexts
// only when another one is current. Callers must handle false.
bool DeviceImpl::make_current() {
    if (!context_ || !window_ || window_->gl != context_ || !window_->sdl) return false;
    if (SDL_GL_GetCurrentContext() != context_ &&
        SDL_GL_MakeCurrent(window_->sdl, static_cast<SDL_GLContext>(context_)) != 0)
        return false;
    // Resources can be released on other threads, where no GL call is possible, so their names
    // wait in a queue. This is the regular moment to delete them; the atomic flag spares the lock
    // when nothing waits.
    if (shared_->has_dead.load(std::memory_order_acquire) && same_thread(owner_)) collect_dead();
    return true;
}

void DeviceImpl::collect_dead() {
    std::vector<unsigned> textures, framebuffers;
    {
        std::lock_guard<std::mutex> lock(shared_->mutex);
        // Swapping takes the lists away in one short step under the lock, and the GL calls run
        // after it is let go, so threads that release resources do not wait for the driver.
        textures.swap(shared_->dead_textures);
        framebuffers.swap(shared_->dead_framebuffers);
        shared_->has_dead.store(false, std::memory_order_relaxed);
    }
    if (!textures.empty()) glDeleteTextures(GLsizei(textures.size()), textures.data());
    if (!framebuffers.empty()) glDeleteFramebuffers(GLsizei(framebuffers.size()), framebuffers.data());
}

bool DeviceImpl::on_owner_thread(Method method) {
    if (same_thread(owner_)) return true;
    invalid(method, "called off the main thread");
    return false;
}

// Looks up the address alone and never reads through it, so it can be asked about a pointer whose
// object is already gone. That is why it must run before the casts and calls in the methods that
// take a resource.
bool DeviceImpl::is_live(const void* object) {
    std::lock_guard<std::mutex> lock(shared_->mutex);
    return shared_->live.count(object) != 0;
}

// Null comes back both for a null argument, without a report, and for a dead texture, which is
// reported here. Callers that accept null must compare with the argument to tell the two apart, as
// SetTexture does.
TextureImpl* DeviceImpl::live_texture(Method method, IDirect3DBaseTexture9* texture) {
    if (!texture) return nullptr;
    if (!is_live(texture)) {
        invalid(method, "texture released or of another device");
        return nullptr;
    }
    return static_cast<TextureImpl*>(texture);
}

SurfaceImpl* DeviceImpl::live_surface(Method method, IDirect3DSurface9* surface) {
    if (!surface) return nullptr;
    if (!is_live(surface)) {
        invalid(method, "surface released or of another device");
        return nullptr;
    }
    return static_cast<SurfaceImpl*>(surface);
}

int DeviceImpl::default_pool_objects() {
    std::lock_guard<std::mutex> lock(shared_->mutex);
    return shared_->default_pool_objects;
}

// Brings the device to Direct3D's documented starting state, for the constructor and for Reset.
// Bound textures and stream buffers are released, the batch is dropped undrawn, and the back
// buffer becomes the render target. It needs a back buffer to exist and pp_ to be final.
void DeviceImpl::reset_state() {
    batch_.clear();
    for (DWORD s = 0; s < 256; ++s) render_[s] = default_render_state(s);
    for (DWORD st = 0; st < 8; ++st) {
        for (DWORD t = 0; t < 33; ++t) stage_[st][t] = default_stage_state(st, t);
        for (DWORD t = 0; t < 14; ++t) sampler_[st][t] = default_sampler_state(t);
    }
    // The documented default of the depth test depends on the device: it is on when an automatic
    // depth buffer was asked for, which the table of defaults cannot know.
    if (pp_.EnableAutoDepthStencil) render_[D3DRS_ZENABLE] = D3DZB_TRUE;
    for (auto& t : textures_)
        if (t) t->release(), t = nullptr;
    for (auto& s : streams_) {
        if (s.buffer) s.buffer->release();
        s = Stream{};
    }
    transforms_.clear();
    fvf_ = 0;
    palettes_.clear();
    current_palette_ = 0xFFFF;
    scissor_ = {0, 0, LONG(pp_.BackBufferWidth), LONG(pp_.BackBufferHeight)};
    // acquire_surface hands out a reference of its own and set_render_target_object takes another.
    // The release gives the first one back, leaving exactly the one held in render_target_.
    SurfaceImpl* back = back_buffer_->acquire_surface(0);
    set_render_target_object(back);
    back->release();
    in_scene_ = false;
}

void DeviceImpl::set_render_target_object(SurfaceImpl* surface) {
    // The new surface is referenced before the old one is released, so setting the current target
    // again cannot destroy it in between.
    surface->add_ref();
    if (render_target_) render_target_->release();
    render_target_ = surface;
    // As in Direct3D 9 the viewport becomes the whole target; the scissor
    // rectangle is kept, so a caller's cache of it stays true.
    const Level& l = surface->texture()->level(surface->level());
    viewport_ = {0, 0, l.width, l.height, 0.0f, 1.0f};
}

void DeviceImpl::target_size(int& width, int& height) {
    const Level& l = render_target_->texture()->level(render_target_->level());
    width = int(l.width);
    height = int(l.height);
}

// ---- Loss and presentation ----

HRESULT DeviceImpl::TestCooperativeLevel() {
    count(Method::TestCooperativeLevel);
    if (!on_owner_thread(Method::TestCooperativeLevel)) return D3DERR_INVALIDCALL;
    // For a lost device the answer depends on the scripted faults: with lost_frames at 2, two
    // presents count it down to 0, and from then on the caller hears DEVICENOTRESET and may call
    // Reset.
    if (!lost_) return D3D_OK;
    return faults().lost_frames > 0 ? D3DERR_DEVICELOST : D3DERR_DEVICENOTRESET;
}

HRESULT DeviceImpl::Reset(D3DPRESENT_PARAMETERS* parameters) {
    count(Method::Reset);
    if (!on_owner_thread(Method::Reset)) return D3DERR_INVALIDCALL;
    if (!parameters) return invalid(Method::Reset, "no present parameters");
    // A scripted failure marks the device lost as well, so a caller that ignores the result finds
    // its presents failing until a later Reset succeeds.
    if (faults().reset_failures > 0) {
        --faults().reset_failures;
        log_fault("Reset: failing as scripted");
        lost_ = true;
        return D3DERR_DEVICELOST;
    }
    // As in Direct3D 9, the caller must have released its default-pool resources. This test and
    // the check of the parameters come before any change, so a refused Reset leaves the batch, the
    // state and the back buffer as they were.
    if (int n = default_pool_objects(); n > 0)
        return invalid(Method::Reset, (std::to_string(n) + " default-pool objects still alive").c_str());
    if (FAILED(check_parameters(adapter_, *parameters))) return D3DERR_INVALIDCALL;
    const bool gl = make_current();
    batch_.clear();
    D3DPRESENT_PARAMETERS pp = *parameters;
    if (pp.BackBufferFormat == D3DFMT_UNKNOWN) pp.BackBufferFormat = adapter_.current.format;
    if ((pp.BackBufferWidth == 0 || pp.BackBufferHeight == 0) && window_ && window_->sdl) {
        int w = 0, h = 0;
        SDL_GL_GetDrawableSize(window_->sdl, &w, &h);
        if (pp.BackBufferWidth == 0) pp.BackBufferWidth = UINT(std::max(w, 1));
        if (pp.BackBufferHeight == 0) pp.BackBufferHeight = UINT(std::max(h, 1));
    }
    // Compared before pp_ is overwritten and after zero sizes and the unknown format have been
    // filled in. A Reset to the same size and format keeps the existing back buffer and its
    // picture.
    const bool same_buffer = pp.BackBufferWidth == pp_.BackBufferWidth &&
                             pp.BackBufferHeight == pp_.BackBufferHeight &&
                             pp.BackBufferFormat == pp_.BackBufferFormat;
    pp_ = pp;
    if (!same_buffer && gl) {
        // The render target holds a reference to a surface, perhaps one of the old back buffer; it
        // has to go before the buffer is replaced. reset_state then binds the new buffer's
        // surface.
        if (render_target_) render_target_->release();
        render_target_ = nullptr;
        create_back_buffer();
    }
    reset_state();
    frame_region_.reset();
    copied_width_ = copied_height_ = 0;
    lost_ = false;
    return D3D_OK;
}

// Ends the frame: draws what is waiting, shows the back buffer, then closes the frame's statistics
// and region. The statistics move on for a lost device too, so the last frame can be asked for in
// either case.
HRESULT DeviceImpl::Present(const RECT* source, const RECT* dest, HWND dest_window, const RGNDATA*) {
    count(Method::Present);
    if (!on_owner_thread(Method::Present)) return D3DERR_INVALIDCALL;
    Faults& f = faults();
    // A scripted loss starts here and lost_ outlives the countdown: once lost_frames is 0 the
    // presents still answer DEVICELOST, until Reset clears lost_.
    if (lost_ || f.lost_frames > 0) {
        if (!lost_) batch_.clear();
        lost_ = true;
        if (f.lost_frames > 0) --f.lost_frames;
        frame_region_.reset();
        last_frame_ = frame_;
        frame_ = {};
        return D3DERR_DEVICELOST;
    }
    if (make_current()) {
        // The vertices still waiting belong to this picture, and flushing also settles
        // outside_region_, which present_to_window needs to choose between a partial and a whole
        // copy.
        flush();
        present_to_window(source, dest, dest_window);
    }
    frame_region_.reset();
    last_frame_ = frame_;
    frame_ = {};
    return D3D_OK;
}

// Shows the back buffer in one of three ways. The region can go to the screen directly, it can be
// copied into the window's GL buffer followed by a swap, or everything is copied and swapped. The
// first two are shortcuts that hold only while the window is known to carry the previous picture,
// and any doubt leads to the whole copy.
void DeviceImpl::present_to_window(const RECT* source, const RECT* dest, HWND window) {
    SDL_Window* target = window && window->sdl ? window->sdl : window_->sdl;
    if (target != window_->sdl && SDL_GL_MakeCurrent(target, static_cast<SDL_GLContext>(context_)) != 0) return;
    int dw = 0, dh = 0;
    SDL_GL_GetDrawableSize(target, &dw, &dh);
    RECT s = source ? *source : RECT{0, 0, LONG(pp_.BackBufferWidth), LONG(pp_.BackBufferHeight)};
    RECT d = dest ? *dest : RECT{0, 0, dw, dh};
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    // When the target rectangle leaves part of the window free, that part becomes black; otherwise
    // it would show whatever the window's buffer held.
    if (d.left > 0 || d.top > 0 || d.right < dw || d.bottom < dh) {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    const bool same = s.right - s.left == d.right - d.left && s.bottom - s.top == d.bottom - d.top;
    // Whole means a copy one to one from the top left corner that covers the device's own window.
    // An 800 x 600 back buffer on an 800 x 600 window qualifies; on a 1024 x 768 window it is
    // stretched, and each present is then a full one.
    const bool whole = same && target == window_->sdl && s.left == 0 && s.top == 0 && d.left == 0 && d.top == 0 &&
                       d.right == dw && d.bottom == dh;
    // A window that lost pixels on the screen gets all of its back buffer.
    const bool exposed = target == window_->sdl && window_copy_ && window_copy_->take_exposed();
    bool swap = true;
    // A region present needs every condition: a region was set, nothing was drawn outside it, the
    // window keeps its picture, and the last full copy had exactly the present window size.
    // Dropping one of them would leave stale pixels around the region.
    const bool region = whole && frame_region_ && !outside_region_ && keeps_picture_ && copied_width_ == dw &&
                        copied_height_ == dh;
    if (region && window_copy_ && !exposed) {
        // The screen holds the last frame: only what this one drew changes.
        const RECT r = clipped_region(dw, dh);
        // An empty region, as when nothing changed, draws nothing and still counts as presented.
        if (r.left < r.right && r.top < r.bottom) {
            const int w = int(r.right - r.left), h = int(r.bottom - r.top);
            if (window_copy_->can_put() && region_pixels_to_window() && back_buffer_->bytes() == 4) {
                // Read back and put on the window straight: the window's GL
                // buffer misses this part from now on.
                put_pixels_.resize(std::size_t(w) * std::size_t(h));
                back_buffer_->read_level(0, r, reinterpret_cast<std::uint8_t*>(put_pixels_.data()), w * 4);
                window_copy_->put(int(r.left), int(r.top), w, h, put_pixels_.data(), w);
                // From here on the window's GL buffer is older than the screen. A later present
                // that would swap that buffer has to fill it completely first, which is why the
                // next branch is closed while this flag is set.
                window_behind_ = true;
                frame_.pixels_put += w * h;
            } else {
                // Only this rectangle then leaves the GL buffer for the screen, so it does not
                // matter here whether the rest of that buffer is behind.
                copy_to_window(r, r, dh, false);
                window_copy_->copy(int(r.left), int(r.top), w, h, dh);
            }
        }
        swap = false;
    } else if (region && !window_behind_) {
        // The window's buffer holds the last frame: this one's part, then a swap.
        const RECT r = clipped_region(dw, dh);
        if (r.left < r.right && r.top < r.bottom) copy_to_window(r, r, dh, false);
    } else {
        // The whole copy brings the window's buffer up to date again. Its size is recorded only if
        // it covered the window one to one; a stretched or partial one records 0 and so rules out
        // region presents until the next whole copy.
        window_behind_ = false;
        copy_to_window(s, d, dh, !same);
        copied_width_ = whole ? dw : 0;
        copied_height_ = whole ? dh : 0;
    }
    outside_region_ = false;
    if (swap) SDL_GL_SwapWindow(target);
    // A present into another window has moved the context there; later drawing expects it on the
    // device's own window.
    if (target != window_->sdl) SDL_GL_MakeCurrent(window_->sdl, static_cast<SDL_GLContext>(context_));
}

// Requires frame_region_ to be set. Cuts it to the window: a region from (-10, 590) to (50, 700)
// on 800 x 600 gives (0, 590) to (50, 600). A region wholly outside gives a rectangle with its
// edges crossed, which callers must test for before using its size.
RECT DeviceImpl::clipped_region(int width, int height) const {
    return RECT{std::max(frame_region_->left, LONG(0)), std::max(frame_region_->top, LONG(0)),
                std::min(frame_region_->right, LONG(width)), std::min(frame_region_->bottom, LONG(height))};
}

// The source rectangle is the one uniform that changes from copy to copy, so its location is kept.
// Clamping the edges keeps a stretched copy from blending in texels of the opposite border.
bool DeviceImpl::build_copy_program() {
    copy_program_ = gl::build_program(copy_vertex_source, copy_fragment_source, "Direct3D stand-in present");
    if (!copy_program_) return false;
    glGenVertexArrays(1, &copy_vao_);
    glGenSamplers(1, &copy_sampler_);
    glSamplerParameteri(copy_sampler_, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glSamplerParameteri(copy_sampler_, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glUseProgram(copy_program_);
    glUniform1i(glGetUniformLocation(copy_program_, "u_picture"), 0);
    copy_source_ = glGetUniformLocation(copy_program_, "u_source");
    return true;
}

// Draws part of the back buffer onto the framebuffer bound by the caller, who must also have
// switched off the scissor test and opened the colour mask. Empty rectangles are skipped. source
// is in back-buffer pixels and dest in window pixels, both counted from the top.
void DeviceImpl::copy_to_window(const RECT& source, const RECT& dest, int dh, bool linear) {
    const unsigned picture = back_buffer_->gl_texture();
    if (!picture || source.right <= source.left || source.bottom <= source.top || dest.right <= dest.left ||
        dest.bottom <= dest.top)
        return;
    if (!copy_program_) return;
    const GLint filter = linear ? GL_LINEAR : GL_NEAREST;
    glSamplerParameteri(copy_sampler_, GL_TEXTURE_MIN_FILTER, filter);
    glSamplerParameteri(copy_sampler_, GL_TEXTURE_MAG_FILTER, filter);
    // Every state the draw depends on: the next flush sets its own again.
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_DEPTH_CLAMP);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    // GL counts window rows from the bottom, Direct3D from the top. In a window 600 high, a target
    // from row 100 to 200 gets the viewport bottom 600 - 200 = 400 and height 100.
    glViewport(dest.left, dh - dest.bottom, dest.right - dest.left, dest.bottom - dest.top);
    glUseProgram(copy_program_);
    const float w = float(pp_.BackBufferWidth), h = float(pp_.BackBufferHeight);
    // Pixels become texture coordinates: columns 200 to 400 of an 800 pixel wide back buffer
    // become 0.25 to 0.5.
    glUniform4f(copy_source_, float(source.left) / w, float(source.top) / h, float(source.right) / w,
                float(source.bottom) / h);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, picture);
    // A sampler object of its own leaves the parameters of the drawing samplers alone, so the
    // values apply_state remembers for them stay true. apply_state binds its own sampler again
    // before the next draw.
    glBindSampler(0, copy_sampler_);
    glBindVertexArray(copy_vao_);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
}

// Draws the waiting vertices first, so the pixels include each draw call made so far in the
// unfinished frame. On a device that is not ready it returns false and leaves the output arguments
// as they were.
bool DeviceImpl::read_back_buffer(std::vector<std::uint32_t>& pixels, int& width, int& height) {
    if (!ready_ || !make_current()) return false;
    flush();
    width = int(pp_.BackBufferWidth);
    height = int(pp_.BackBufferHeight);
    RECT all{0, 0, width, height};
    pixels.assign(std::size_t(width) * height, 0);
    if (back_buffer_->bytes() == 4) {
        // An X8R8G8B8 back buffer holds alpha 1 itself.
        back_buffer_->read_level(0, all, reinterpret_cast<std::uint8_t*>(pixels.data()), width * 4);
        return true;
    }
    std::vector<std::uint16_t> rows(std::size_t(width) * height);
    back_buffer_->read_level(0, all, reinterpret_cast<std::uint8_t*>(rows.data()), width * 2);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const std::uint32_t v = rows[i];
        // Widens five and six bits to eight so that the ends meet exactly: 31 * 255 / 31 is 255,
        // and a half-strength 16 gives 131. The pixel 0xF800 comes out as 0xFFFF0000, opaque red.
        const std::uint32_t r = ((v >> 11) & 31) * 255 / 31, g = ((v >> 5) & 63) * 255 / 63, b = (v & 31) * 255 / 31;
        pixels[i] = 0xFF000000u | r << 16 | g << 8 | b;
    }
    return true;
}

// ---- Simple state ----

HRESULT DeviceImpl::GetDeviceCaps(D3DCAPS9* caps) {
    count(Method::GetDeviceCaps);
    if (!on_owner_thread(Method::GetDeviceCaps)) return D3DERR_INVALIDCALL;
    if (!caps) return invalid(Method::GetDeviceCaps, "null caps");
    // The largest texture size may be taken from the current GL context when the adapter
    // description leaves it at 0, so the device's context has to be current before the caps are
    // filled.
    make_current();
    fill_caps(adapter_, ordinal_, type_, *caps);
    return D3D_OK;
}

HRESULT DeviceImpl::BeginScene() {
    count(Method::BeginScene);
    if (!on_owner_thread(Method::BeginScene)) return D3DERR_INVALIDCALL;
    if (in_scene_) return invalid(Method::BeginScene, "scene already begun");
    // The flag pairs the two scene calls and nothing more; the drawing methods here do not look at
    // it.
    in_scene_ = true;
    return D3D_OK;
}

HRESULT DeviceImpl::EndScene() {
    count(Method::EndScene);
    if (!on_owner_thread(Method::EndScene)) return D3DERR_INVALIDCALL;
    if (!in_scene_) return invalid(Method::EndScene, "no scene begun");
    in_scene_ = false;
    return D3D_OK;
}

HRESULT DeviceImpl::SetViewport(const D3DVIEWPORT9* viewport) {
    count(Method::SetViewport);
    if (!on_owner_thread(Method::SetViewport)) return D3DERR_INVALIDCALL;
    if (!viewport) return invalid(Method::SetViewport, "null viewport");
    int w = 0, h = 0;
    target_size(w, h);
    // The rectangle must lie wholly inside the current target: X 700 with Width 200 on a target
    // 800 wide is refused. Since a new render target resets the viewport, the stored one always
    // fits, and may_reach_pixels and the scissor arithmetic can rely on it.
    if (viewport->Width == 0 || viewport->Height == 0 || viewport->X + viewport->Width > DWORD(w) ||
        viewport->Y + viewport->Height > DWORD(h))
        return invalid(Method::SetViewport, "viewport outside the render target");
    changed();
    viewport_ = *viewport;
    return D3D_OK;
}

HRESULT DeviceImpl::GetViewport(D3DVIEWPORT9* viewport) {
    count(Method::GetViewport);
    if (!on_owner_thread(Method::GetViewport)) return D3DERR_INVALIDCALL;
    if (!viewport) return invalid(Method::GetViewport, "null viewport");
    *viewport = viewport_;
    return D3D_OK;
}

HRESULT DeviceImpl::SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) {
    count(Method::SetTransform);
    if (!on_owner_thread(Method::SetTransform)) return D3DERR_INVALIDCALL;
    if (!matrix) return invalid(Method::SetTransform, "null matrix");
    ++frame_.state_changes;
    changed();
    transforms_[state] = *matrix;
    return D3D_OK;
}

HRESULT DeviceImpl::GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix) {
    count(Method::GetTransform);
    if (!on_owner_thread(Method::GetTransform)) return D3DERR_INVALIDCALL;
    if (!matrix) return invalid(Method::GetTransform, "null matrix");
    // A transform that was never set is not in the map and reads as the identity, the Direct3D
    // default. apply_state and observe follow the same rule.
    auto it = transforms_.find(state);
    *matrix = it == transforms_.end() ? identity() : it->second;
    return D3D_OK;
}

HRESULT DeviceImpl::SetRenderState(D3DRENDERSTATETYPE state, DWORD value) {
    count(Method::SetRenderState);
    if (!on_owner_thread(Method::SetRenderState)) return D3DERR_INVALIDCALL;
    if (state >= render_.size()) return invalid(Method::SetRenderState, "no such render state");
    ++frame_.state_changes;
    // Setting the value already held leaves the batch alone, so redundant calls cost no extra GL
    // draw. They still count as state changes, which therefore measure what the caller did.
    if (render_[state] == value) return D3D_OK;
    // Depth states are recorded only: there is no depth buffer.
    if (state != D3DRS_ZENABLE && state != D3DRS_ZWRITEENABLE && state != D3DRS_ZFUNC) changed();
    render_[state] = value;
    return D3D_OK;
}

HRESULT DeviceImpl::GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) {
    count(Method::GetRenderState);
    if (!on_owner_thread(Method::GetRenderState)) return D3DERR_INVALIDCALL;
    if (state >= render_.size() || !value) return invalid(Method::GetRenderState, "no such render state");
    *value = render_[state];
    return D3D_OK;
}

HRESULT DeviceImpl::SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) {
    count(Method::SetTextureStageState);
    if (!on_owner_thread(Method::SetTextureStageState)) return D3DERR_INVALIDCALL;
    if (stage >= 8 || type >= 33 || type == 0) return invalid(Method::SetTextureStageState, "no such stage state");
    ++frame_.state_changes;
    // An unchanged value returns before the operation is examined, so an unsupported one is logged
    // when it is first set and not on each repeat.
    if (stage_[stage][type] == value) return D3D_OK;
    if ((type == D3DTSS_COLOROP || type == D3DTSS_ALPHAOP) && !supported_op(value))
        log_fault("texture operation " + std::to_string(value) + " runs as MODULATE");
    changed();
    stage_[stage][type] = value;
    return D3D_OK;
}

HRESULT DeviceImpl::GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value) {
    count(Method::GetTextureStageState);
    if (!on_owner_thread(Method::GetTextureStageState)) return D3DERR_INVALIDCALL;
    if (stage >= 8 || type >= 33 || !value) return invalid(Method::GetTextureStageState, "no such stage state");
    *value = stage_[stage][type];
    return D3D_OK;
}

HRESULT DeviceImpl::SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value) {
    count(Method::SetSamplerState);
    if (!on_owner_thread(Method::SetSamplerState)) return D3DERR_INVALIDCALL;
    if (sampler >= 8 || type >= 14 || type == 0) return invalid(Method::SetSamplerState, "no such sampler state");
    ++frame_.state_changes;
    if (sampler_[sampler][type] == value) return D3D_OK;
    changed();
    sampler_[sampler][type] = value;
    return D3D_OK;
}

HRESULT DeviceImpl::GetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD* value) {
    count(Method::GetSamplerState);
    if (!on_owner_thread(Method::GetSamplerState)) return D3DERR_INVALIDCALL;
    if (sampler >= 8 || type >= 14 || !value) return invalid(Method::GetSamplerState, "no such sampler state");
    *value = sampler_[sampler][type];
    return D3D_OK;
}

HRESULT DeviceImpl::SetTexture(DWORD stage, IDirect3DBaseTexture9* texture) {
    count(Method::SetTexture);
    if (!on_owner_thread(Method::SetTexture)) return D3DERR_INVALIDCALL;
    if (stage >= 8) return invalid(Method::SetTexture, "no such stage");
    TextureImpl* t = live_texture(Method::SetTexture, texture);
    if (texture && !t) return D3DERR_INVALIDCALL;
    if (t && t->device() != this) return invalid(Method::SetTexture, "texture of another device");
    // System-memory textures serve as sources for UpdateTexture and UpdateSurface and cannot be
    // drawn from, as in Direct3D 9.
    if (t && t->pool() == D3DPOOL_SYSTEMMEM) return invalid(Method::SetTexture, "system-memory texture");
    ++frame_.state_changes;
    if (textures_[stage] == t) return D3D_OK;
    // Must precede the swap of textures: the waiting triangles were meant for the old texture, and
    // both their drawing and the whole-texel judgement in copies_whole_texels refer to the texture
    // bound at that time.
    changed();
    if (t) t->add_ref();
    if (textures_[stage]) textures_[stage]->release();
    textures_[stage] = t;
    return D3D_OK;
}

HRESULT DeviceImpl::GetTexture(DWORD stage, IDirect3DBaseTexture9** texture) {
    count(Method::GetTexture);
    if (!on_owner_thread(Method::GetTexture)) return D3DERR_INVALIDCALL;
    if (stage >= 8 || !texture) return invalid(Method::GetTexture, "no such stage");
    *texture = textures_[stage];
    // The caller receives a reference of its own and has to release it; an empty stage gives null
    // with success.
    if (textures_[stage]) textures_[stage]->add_ref();
    return D3D_OK;
}

HRESULT DeviceImpl::SetFVF(DWORD fvf) {
    count(Method::SetFVF);
    if (!on_owner_thread(Method::SetFVF)) return D3DERR_INVALIDCALL;
    ++frame_.state_changes;
    // No call to changed() is needed: append has already converted the waiting vertices to
    // GLVertex, and the format matters only to draws still to come. The layout is examined at the
    // draw, so a format without a position is stored here and refused there.
    fvf_ = fvf;
    return D3D_OK;
}

HRESULT DeviceImpl::GetFVF(DWORD* fvf) {
    count(Method::GetFVF);
    if (!on_owner_thread(Method::GetFVF)) return D3DERR_INVALIDCALL;
    if (!fvf) return invalid(Method::GetFVF, "null result");
    *fvf = fvf_;
    return D3D_OK;
}

HRESULT DeviceImpl::SetVertexShader(IDirect3DVertexShader9* shader) {
    count(Method::SetVertexShader);
    if (!on_owner_thread(Method::SetVertexShader)) return D3DERR_INVALIDCALL;
    if (shader) return invalid(Method::SetVertexShader, "only the fixed function is offered");
    return D3D_OK;
}

HRESULT DeviceImpl::SetPixelShader(IDirect3DPixelShader9* shader) {
    count(Method::SetPixelShader);
    if (!on_owner_thread(Method::SetPixelShader)) return D3DERR_INVALIDCALL;
    if (shader) return invalid(Method::SetPixelShader, "only the fixed function is offered");
    return D3D_OK;
}

BOOL DeviceImpl::GetSoftwareVertexProcessing() {
    count(Method::GetSoftwareVertexProcessing);
    if (!on_owner_thread(Method::GetSoftwareVertexProcessing)) return FALSE;
    return software_vp_ ? TRUE : FALSE;
}

HRESULT DeviceImpl::SetSoftwareVertexProcessing(BOOL software) {
    count(Method::SetSoftwareVertexProcessing);
    if (!on_owner_thread(Method::SetSoftwareVertexProcessing)) return D3DERR_INVALIDCALL;
    if (!(flags_ & D3DCREATE_MIXED_VERTEXPROCESSING))
        return invalid(Method::SetSoftwareVertexProcessing, "not a mixed vertex-processing device");
    software_vp_ = software != FALSE;
    return D3D_OK;
}

HRESULT DeviceImpl::SetStreamSource(UINT stream, IDirect3DVertexBuffer9* buffer, UINT offset, UINT stride) {
    count(Method::SetStreamSource);
    if (!on_owner_thread(Method::SetStreamSource)) return D3DERR_INVALIDCALL;
    if (stream >= 16) return invalid(Method::SetStreamSource, "no such stream");
    if (buffer && !is_live(buffer)) return invalid(Method::SetStreamSource, "buffer released or of another device");
    auto* b = static_cast<VertexBufferImpl*>(buffer);
    if (b && b->device() != this) return invalid(Method::SetStreamSource, "buffer of another device");
    if (b && offset > b->data().size()) return invalid(Method::SetStreamSource, "offset past the buffer");
    ++frame_.state_changes;
    // There is no early return for the buffer already bound, so the order counts: if the device
    // held the last reference, releasing first would destroy the buffer that is about to be
    // stored.
    if (b) b->add_ref();
    if (streams_[stream].buffer) streams_[stream].buffer->release();
    streams_[stream] = {b, offset, stride};
    return D3D_OK;
}

HRESULT DeviceImpl::GetStreamSource(UINT stream, IDirect3DVertexBuffer9** buffer, UINT* offset, UINT* stride) {
    count(Method::GetStreamSource);
    if (!on_owner_thread(Method::GetStreamSource)) return D3DERR_INVALIDCALL;
    if (stream >= 16 || !buffer || !offset || !stride) return invalid(Method::GetStreamSource, "no such stream");
    *buffer = streams_[stream].buffer;
    if (*buffer) streams_[stream].buffer->add_ref();
    *offset = streams_[stream].offset;
    *stride = streams_[stream].stride;
    return D3D_OK;
}

HRESULT DeviceImpl::SetScissorRect(const RECT* rect) {
    count(Method::SetScissorRect);
    if (!on_owner_thread(Method::SetScissorRect)) return D3DERR_INVALIDCALL;
    if (!rect) return invalid(Method::SetScissorRect, "null rectangle");
    if (rect->left == scissor_.left && rect->top == scissor_.top && rect->right == scissor_.right &&
        rect->bottom == scissor_.bottom)
        return D3D_OK;
    // The rectangle takes part in drawing only while the scissor test is on. With the test off it
    // is stored without disturbing the batch, and switching the test on goes through
    // SetRenderState, which announces the change itself.
    if (render_[D3DRS_SCISSORTESTENABLE]) changed();
    scissor_ = *rect;
    return D3D_OK;
}

HRESULT DeviceImpl::GetScissorRect(RECT* rect) {
    count(Method::GetScissorRect);
    if (!on_owner_thread(Method::GetScissorRect)) return D3DERR_INVALIDCALL;
    if (!rect) return invalid(Method::GetScissorRect, "null rectangle");
    *rect = scissor_;
    return D3D_OK;
}

HRESULT DeviceImpl::SetPaletteEntries(UINT palette, const PALETTEENTRY* entries) {
    count(Method::SetPaletteEntries);
    if (!on_owner_thread(Method::SetPaletteEntries)) return D3DERR_INVALIDCALL;
    if (palette > 0xFFFF || !entries) return invalid(Method::SetPaletteEntries, "bad palette");
    std::array<PALETTEENTRY, 256> table;
    // Direct3D palettes have 256 entries, and that many are read, so the caller's array must be
    // full size.
    std::memcpy(table.data(), entries, sizeof(PALETTEENTRY) * 256);
    palettes_[palette] = table;
    return D3D_OK;
}

HRESULT DeviceImpl::GetPaletteEntries(UINT palette, PALETTEENTRY* entries) {
    count(Method::GetPaletteEntries);
    if (!on_owner_thread(Method::GetPaletteEntries)) return D3DERR_INVALIDCALL;
    auto it = palettes_.find(palette);
    if (it == palettes_.end() || !entries) return invalid(Method::GetPaletteEntries, "palette never set");
    std::memcpy(entries, it->second.data(), sizeof(PALETTEENTRY) * 256);
    return D3D_OK;
}

HRESULT DeviceImpl::SetCurrentTexturePalette(UINT palette) {
    count(Method::SetCurrentTexturePalette);
    if (!on_owner_thread(Method::SetCurrentTexturePalette)) return D3DERR_INVALIDCALL;
    if (!palettes_.count(palette)) return invalid(Method::SetCurrentTexturePalette, "palette never set");
    current_palette_ = palette;
    return D3D_OK;
}

HRESULT DeviceImpl::GetCurrentTexturePalette(UINT* palette) {
    count(Method::GetCurrentTexturePalette);
    if (!on_owner_thread(Method::GetCurrentTexturePalette)) return D3DERR_INVALIDCALL;
    if (!palette) return invalid(Method::GetCurrentTexturePalette, "null result");
    *palette = current_palette_;
    return D3D_OK;
}

// ---- Render targets ----

HRESULT DeviceImpl::SetRenderTarget(DWORD index, IDirect3DSurface9* target) {
    count(Method::SetRenderTarget);
    if (!on_owner_thread(Method::SetRenderTarget)) return D3DERR_INVALIDCALL;
    if (index != 0) return invalid(Method::SetRenderTarget, "one render target only");
    SurfaceImpl* s = live_surface(Method::SetRenderTarget, target);
    // A dead surface has been reported by live_surface, so only the null argument is reported
    // here; either way the old target stays.
    if (!s) return target ? D3DERR_INVALIDCALL : invalid(Method::SetRenderTarget, "null target");
    if (s->texture()->device() != this || !s->texture()->is_render_target())
        return invalid(Method::SetRenderTarget, "not a render target of this device");
    // The waiting vertices belong to the old target and viewport, both of which the next line
    // replaces.
    changed();
    set_render_target_object(s);
    return D3D_OK;
}

HRESULT DeviceImpl::GetRenderTarget(DWORD index, IDirect3DSurface9** target) {
    count(Method::GetRenderTarget);
    if (!on_owner_thread(Method::GetRenderTarget)) return D3DERR_INVALIDCALL;
    if (index != 0 || !target) return invalid(Method::GetRenderTarget, "one render target only");
    render_target_->add_ref();
    *target = render_target_;
    return D3D_OK;
}

HRESULT DeviceImpl::SetDepthStencilSurface(IDirect3DSurface9* surface) {
    count(Method::SetDepthStencilSurface);
    if (!on_owner_thread(Method::SetDepthStencilSurface)) return D3DERR_INVALIDCALL;
    if (surface) return invalid(Method::SetDepthStencilSurface, "no depth surfaces exist");
    return D3D_OK;
}

HRESULT DeviceImpl::GetDepthStencilSurface(IDirect3DSurface9** surface) {
    count(Method::GetDepthStencilSurface);
    if (!on_owner_thread(Method::GetDepthStencilSurface)) return D3DERR_INVALIDCALL;
    // Callers that look at the pointer rather than the result find null, since no depth surface is
    // ever handed out.
    if (surface) *surface = nullptr;
    return D3DERR_NOTFOUND;
}

HRESULT DeviceImpl::GetBackBuffer(UINT swap_chain, UINT index, D3DBACKBUFFER_TYPE, IDirect3DSurface9** surface) {
    count(Method::GetBackBuffer);
    if (!on_owner_thread(Method::GetBackBuffer)) return D3DERR_INVALIDCALL;
    if (swap_chain != 0 || index != 0 || !surface) return invalid(Method::GetBackBuffer, "one back buffer only");
    *surface = back_buffer_->acquire_surface(0);
    return D3D_OK;
}

// ---- Resources ----

HRESULT DeviceImpl::CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                  IDirect3DTexture9** texture, HANDLE* shared) {
    count(Method::CreateTexture);
    if (!on_owner_thread(Method::CreateTexture)) return D3DERR_INVALIDCALL;
    if (!texture || shared) return invalid(Method::CreateTexture, "bad arguments");
    *texture = nullptr;
    Faults& f = faults();
    // With the counter at 2, two textures are created and the third call fails, after which -1
    // switches the fault off. The countdown sits behind the checks further down, so refused calls
    // do not use it up.
    if (f.textures_before_failure == 0) {
        f.textures_before_failure = -1;
        log_fault("CreateTexture: out of video memory as scripted");
        return D3DERR_OUTOFVIDEOMEMORY;
    }
    make_current();
    D3DCAPS9 caps;
    fill_caps(adapter_, ordinal_, type_, caps);
    if (width == 0 || height == 0 || width > caps.MaxTextureWidth || height > caps.MaxTextureHeight)
        return invalid(Method::CreateTexture, "size out of range");
    if (stored_format_bytes(format) == 0) return invalid(Method::CreateTexture, "format not stored");
    if (usage & D3DUSAGE_DEPTHSTENCIL) return invalid(Method::CreateTexture, "no depth formats");
    if ((usage & D3DUSAGE_RENDERTARGET) && pool != D3DPOOL_DEFAULT)
        return invalid(Method::CreateTexture, "render targets live in the default pool");
    if ((usage & D3DUSAGE_RENDERTARGET) && format == D3DFMT_A4R4G4B4)
        return invalid(Method::CreateTexture, "format cannot be a render target");
    if ((usage & D3DUSAGE_DYNAMIC) && pool == D3DPOOL_MANAGED)
        return invalid(Method::CreateTexture, "dynamic textures are not managed");
    if (pool > D3DPOOL_SYSTEMMEM) return invalid(Method::CreateTexture, "bad pool");
    UINT full = 1;
    // Counts the full mip chain, each side halving but staying at least 1: 256 x 64 needs eight
    // halvings to reach 1 x 1 and so has 9 levels. Asking for 0 levels, or for more than exist,
    // gives the full chain; render targets get a single level.
    for (UINT w = width, h = height; w > 1 || h > 1; w = std::max(1u, w / 2), h = std::max(1u, h / 2)) ++full;
    if (levels == 0 || levels > full) levels = full;
    if (usage & D3DUSAGE_RENDERTARGET) levels = 1;
    if (f.textures_before_failure > 0) --f.textures_before_failure;
    *texture = new TextureImpl(this, shared_, width, height, levels, usage, format, pool, false);
    return D3D_OK;
}

HRESULT DeviceImpl::CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                                       IDirect3DVertexBuffer9** buffer, HANDLE* shared) {
    count(Method::CreateVertexBuffer);
    if (!on_owner_thread(Method::CreateVertexBuffer)) return D3DERR_INVALIDCALL;
    if (!buffer || shared || length == 0) return invalid(Method::CreateVertexBuffer, "bad arguments");
    // A format of 0 means the contents are not described and skips the size test. With a format,
    // the buffer must have room for at least one whole vertex.
    Layout l;
    if (fvf && (!layout_of(fvf, l) || length < l.size))
        return invalid(Method::CreateVertexBuffer, "length below one vertex");
    if (pool > D3DPOOL_SYSTEMMEM) return invalid(Method::CreateVertexBuffer, "bad pool");
    *buffer = new VertexBufferImpl(this, shared_, length, usage, fvf, pool);
    return D3D_OK;
}

HRESULT DeviceImpl::UpdateTexture(IDirect3DBaseTexture9* source, IDirect3DBaseTexture9* dest) {
    count(Method::UpdateTexture);
    if (!on_owner_thread(Method::UpdateTexture)) return D3DERR_INVALIDCALL;
    TextureImpl* s = live_texture(Method::UpdateTexture, source);
    TextureImpl* d = live_texture(Method::UpdateTexture, dest);
    if (!s || !d) return D3DERR_INVALIDCALL;
    if (s->pool() != D3DPOOL_SYSTEMMEM || d->pool() != D3DPOOL_DEFAULT)
        return invalid(Method::UpdateTexture, "needs a system-memory source and a default-pool target");
    if (s->format() != d->format()) return invalid(Method::UpdateTexture, "formats differ");
    UINT first = 0;
    // The source may be larger than the target; its extra top levels are skipped. A 256 x 256
    // source with 9 levels fills a 64 x 64 target with 7: first becomes 2, and 9 - 2 = 7 levels
    // are enough.
    while (first < s->levels() &&
           (s->level(first).width != d->level(0).width || s->level(first).height != d->level(0).height))
        ++first;
    if (first == s->levels() || s->levels() - first < d->levels())
        return invalid(Method::UpdateTexture, "no matching levels");
    // Waiting triangles may show the target texture and must still be drawn with its old texels.
    changed();
    for (UINT i = 0; i < d->levels(); ++i) {
        Level& l = s->level(first + i);
        RECT all{0, 0, LONG(l.width), LONG(l.height)};
        d->write_level(i, all, l.cpu.data(), int(l.width) * s->bytes());
    }
    return D3D_OK;
}

HRESULT DeviceImpl::UpdateSurface(IDirect3DSurface9* source, const RECT* source_rect, IDirect3DSurface9* dest,
                                  const POINT* dest_point) {
    count(Method::UpdateSurface);
    if (!on_owner_thread(Method::UpdateSurface)) return D3DERR_INVALIDCALL;
    SurfaceImpl* s = live_surface(Method::UpdateSurface, source);
    SurfaceImpl* d = live_surface(Method::UpdateSurface, dest);
    if (!s || !d) return D3DERR_INVALIDCALL;
    TextureImpl* st = s->texture();
    TextureImpl* dt = d->texture();
    if (st->pool() != D3DPOOL_SYSTEMMEM || dt->pool() != D3DPOOL_DEFAULT || st->format() != dt->format())
        return invalid(Method::UpdateSurface, "needs a system-memory source and a default-pool target");
    const Level& sl = st->level(s->level());
    const Level& dl = dt->level(d->level());
    RECT r = source_rect ? *source_rect : RECT{0, 0, LONG(sl.width), LONG(sl.height)};
    POINT p = dest_point ? *dest_point : POINT{0, 0};
    const LONG w = r.right - r.left, h = r.bottom - r.top;
    if (r.left < 0 || r.top < 0 || w <= 0 || h <= 0 || r.right > LONG(sl.width) || r.bottom > LONG(sl.height) ||
        p.x < 0 || p.y < 0 || p.x + w > LONG(dl.width) || p.y + h > LONG(dl.height))
        return invalid(Method::UpdateSurface, "rectangle outside a surface");
    changed();
    // This write does not pass through the frame region, so the next present has to copy the whole
    // picture.
    if (dt == back_buffer_) outside_region_ = true;
    // The pitch is that of the full source level even when a part is copied. For a source 64
    // pixels wide at 4 bytes it is 256, and a rectangle starting at column 8, row 2 begins at byte
    // 2 * 256 + 8 * 4 = 544.
    const int pitch = int(sl.width) * st->bytes();
    dt->write_level(d->level(), RECT{p.x, p.y, p.x + w, p.y + h},
                    sl.cpu.data() + std::size_t(r.top) * pitch + std::size_t(r.left) * st->bytes(), pitch);
    return D3D_OK;
}

HRESULT DeviceImpl::GetRenderTargetData(IDirect3DSurface9* render_target, IDirect3DSurface9* dest) {
    count(Method::GetRenderTargetData);
    if (!on_owner_thread(Method::GetRenderTargetData)) return D3DERR_INVALIDCALL;
    SurfaceImpl* s = live_surface(Method::GetRenderTargetData, render_target);
    SurfaceImpl* d = live_surface(Method::GetRenderTargetData, dest);
    if (!s || !d) return D3DERR_INVALIDCALL;
    TextureImpl* st = s->texture();
    TextureImpl* dt = d->texture();
    const Level& sl = st->level(s->level());
    Level& dl = dt->level(d->level());
    if (!st->is_render_target() || dt->pool() != D3DPOOL_SYSTEMMEM || st->format() != dt->format() ||
        sl.width != dl.width || sl.height != dl.height)
        return invalid(Method::GetRenderTargetData, "needs a render target and a like system-memory surface");
    if (!make_current()) return D3DERR_INVALIDCALL;
    // The caller expects the result of the draws made so far, so the batch must reach the target
    // before its pixels are read.
    flush();
    st->read_level(s->level(), RECT{0, 0, LONG(sl.width), LONG(sl.height)}, dl.cpu.data(),
                   int(dl.width) * dt->bytes());
    return D3D_OK;
}

HRESULT DeviceImpl::StretchRect(IDirect3DSurface9* source, const RECT* source_rect, IDirect3DSurface9* dest,
                                const RECT* dest_rect, D3DTEXTUREFILTERTYPE filter) {
    count(Method::StretchRect);
    if (!on_owner_thread(Method::StretchRect)) return D3DERR_INVALIDCALL;
    SurfaceImpl* s = live_surface(Method::StretchRect, source);
    SurfaceImpl* d = live_surface(Method::StretchRect, dest);
    if (!s || !d) return D3DERR_INVALIDCALL;
    TextureImpl* st = s->texture();
    TextureImpl* dt = d->texture();
    if (st->pool() != D3DPOOL_DEFAULT || !dt->is_render_target())
        return invalid(Method::StretchRect, "needs a default-pool source and a render-target target");
    const Level& sl = st->level(s->level());
    const Level& dl = dt->level(d->level());
    RECT sr = source_rect ? *source_rect : RECT{0, 0, LONG(sl.width), LONG(sl.height)};
    RECT dr = dest_rect ? *dest_rect : RECT{0, 0, LONG(dl.width), LONG(dl.height)};
    auto inside = [](const RECT& r, const Level& l) {
        return r.left >= 0 && r.top >= 0 && r.left < r.right && r.top < r.bottom && r.right <= LONG(l.width) &&
               r.bottom <= LONG(l.height);
    };
    if (!inside(sr, sl) || !inside(dr, dl)) return invalid(Method::StretchRect, "rectangle outside a surface");
    // A lost device reports success without copying, as its draws and clears do; the arguments
    // have been checked by then, so mistakes still show.
    if (lost_) return D3D_OK;
    if (!make_current()) return D3DERR_INVALIDCALL;
    // Waiting vertices may draw into either surface, so they come before the copy.
    flush();
    // Called for its effect, since the result is dropped: it brings the source's GL texture into
    // being, with its uploads, before a framebuffer is asked to read from it.
    st->gl_texture();
    GLuint read = st->framebuffer(s->level()), draw = dt->framebuffer(d->level());
    if (!read || !draw) return invalid(Method::StretchRect, "surface without GL storage");
    if (dt == back_buffer_) outside_region_ = true;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, read);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, draw);
    // A blit obeys the scissor box of the draw framebuffer, and one left from earlier drawing
    // would cut the copy. The next apply_state sets scissor and colour mask again.
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glBlitFramebuffer(sr.left, sr.top, sr.right, sr.bottom, dr.left, dr.top, dr.right, dr.bottom,
                      GL_COLOR_BUFFER_BIT, filter == D3DTEXF_POINT ? GL_NEAREST : GL_LINEAR);
    // The copy takes alpha as stored: an X8R8G8B8 target must get 1 from a
    // source with alpha of its own, every target 1 from an X8R8G8B8 texture
    // that is no target (it stores the unused byte there).
    const bool odd_byte = st->alpha_is_one() && !st->is_render_target();
    const bool source_alpha = st->format() == D3DFMT_A8R8G8B8 || st->format() == D3DFMT_A4R4G4B4;
    if (odd_byte || (dt->alpha_is_one() && source_alpha)) dt->fill_alpha(d->level(), dr);
    return D3D_OK;
}

// ---- Drawing ----

HRESULT DeviceImpl::Clear(DWORD count_, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float, DWORD) {
    count(Method::Clear);
    if (!on_owner_thread(Method::Clear)) return D3DERR_INVALIDCALL;
    if (count_ && !rects) return invalid(Method::Clear, "rectangle count without rectangles");
    // Depth and stencil have no storage here, so a clear without the colour target has nothing to
    // do.
    if (!(flags & D3DCLEAR_TARGET) || lost_) return D3D_OK;
    if (!make_current()) return D3DERR_INVALIDCALL;
    // Draws issued before the clear must land before it; flushed later, they would appear on top
    // of the cleared surface.
    flush();
    glBindFramebuffer(GL_FRAMEBUFFER, render_target_->texture()->framebuffer(render_target_->level()));
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    // The colour 0x80FF0000 becomes red 1.0 with alpha 128 / 255, about 0.5. A target whose format
    // has no alpha gets 1 instead, which keeps its stored alpha valid for later reads and copies.
    glClearColor(float((color >> 16) & 0xFF) / 255.0f, float((color >> 8) & 0xFF) / 255.0f,
                 float(color & 0xFF) / 255.0f,
                 render_target_->texture()->alpha_is_one() ? 1.0f : float(color >> 24) / 255.0f);
    glEnable(GL_SCISSOR_TEST);
    const LONG vx0 = LONG(viewport_.X), vy0 = LONG(viewport_.Y);
    const LONG vx1 = vx0 + LONG(viewport_.Width), vy1 = vy0 + LONG(viewport_.Height);
    const RECT* region = limit();
    // Without a region to keep inside, the clear may touch any part of the back buffer, so the
    // next present must not be a partial one.
    if (!region && render_target_->texture() == back_buffer_) outside_region_ = true;
    // Cuts one rectangle to the viewport and the region and clears it through the scissor box,
    // since glClear ignores the viewport. Rows are not flipped: row 0 of a target is Direct3D's
    // top row, and only copy_to_window turns the picture over. Rectangles with nothing left are
    // skipped.
    auto clear = [&](LONG x0, LONG y0, LONG x1, LONG y1) {
        x0 = std::max(x0, vx0), y0 = std::max(y0, vy0), x1 = std::min(x1, vx1), y1 = std::min(y1, vy1);
        if (region)
            x0 = std::max(x0, region->left), y0 = std::max(y0, region->top), x1 = std::min(x1, region->right),
            y1 = std::min(y1, region->bottom);
        if (x0 >= x1 || y0 >= y1) return;
        glScissor(x0, y0, x1 - x0, y1 - y0);
        glClear(GL_COLOR_BUFFER_BIT);
    };
    if (count_ == 0) clear(vx0, vy0, vx1, vy1);
    for (DWORD i = 0; i < count_; ++i) clear(rects[i].x1, rects[i].y1, rects[i].x2, rects[i].y2);
    return D3D_OK;
}

HRESULT DeviceImpl::DrawPrimitive(D3DPRIMITIVETYPE type, UINT start, UINT primitives) {
    count(Method::DrawPrimitive);
    if (!on_owner_thread(Method::DrawPrimitive)) return D3DERR_INVALIDCALL;
    const Stream& s = streams_[0];
    if (!s.buffer) return invalid(Method::DrawPrimitive, "no vertex buffer on stream 0");
    // Computed in size_t so that a large start times the stride does not wrap at 32 bits. A
    // beginning exactly at the end of the data passes on with 0 bytes available, and append
    // refuses it unless the draw is empty.
    const std::size_t begin = std::size_t(s.offset) + std::size_t(start) * s.stride;
    const auto& data = s.buffer->data();
    if (begin > data.size()) return invalid(Method::DrawPrimitive, "draw past the bound data");
    return append(Method::DrawPrimitive, type, primitives, data.data() + begin, data.size() - begin, s.stride);
}

HRESULT DeviceImpl::DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitives, const void* vertices, UINT stride) {
    count(Method::DrawPrimitiveUP);
    if (!on_owner_thread(Method::DrawPrimitiveUP)) return D3DERR_INVALIDCALL;
    if (!vertices) return invalid(Method::DrawPrimitiveUP, "null vertices");
    // The size passed on follows from the vertex count itself, as the length of user memory is not
    // known here. The caller must supply that many strides of readable data.
    const std::size_t n = vertices_of(type, primitives);
    HRESULT hr = append(Method::DrawPrimitiveUP, type, primitives, static_cast<const std::uint8_t*>(vertices),
                        n * stride, stride);
    // Direct3D unbinds stream 0 after a draw from user memory.
    if (streams_[0].buffer) streams_[0].buffer->release();
    streams_[0] = Stream{};
    return hr;
}

// Checks a draw, converts its vertices to GLVertex and adds them to the batch; GL sees them at the
// next flush. Strips, fans and line strips become plain lists, so that draws of different types
// can share one GL call. On a refusal nothing has been added.
HRESULT DeviceImpl::append(Method method, D3DPRIMITIVETYPE type, UINT primitives, const std::uint8_t* data,
                           std::size_t available, UINT stride) {
    Layout l;
    if (!layout_of(fvf_, l)) return invalid(method, "no vertex format with a position set");
    if (stride < l.size) return invalid(method, "stride below the vertex size");
    const UINT n = vertices_of(type, primitives);
    if (n == 0 && primitives != 0) return invalid(method, "bad primitive type");
    if (std::size_t(n) * stride > available || (n && std::size_t(n - 1) * stride + l.size > available))
        return invalid(method, "draw past the bound data");
    // Counted once the arguments are sound, even on a lost device and for triangles discarded
    // further down, so the numbers describe the calls and not the pixels.
    ++frame_.draw_calls;
    if (type >= D3DPT_TRIANGLELIST) frame_.triangles += int(primitives);
    if (lost_ || primitives == 0) return D3D_OK;
    const unsigned mode = type == D3DPT_POINTLIST ? GL_POINTS : type <= D3DPT_LINESTRIP ? GL_LINES : GL_TRIANGLES;
    // One GL call has one primitive mode, and the vertex program treats screen coordinates and
    // world coordinates differently, so a change of either ends the batch.
    if (!batch_.empty() && (mode != batch_mode_ || l.pretransformed != batch_pretransformed_)) flush();
    batch_mode_ = mode;
    batch_pretransformed_ = l.pretransformed;
    const std::size_t first = batch_.size();
    auto vertex = [&](UINT i) {
        const std::uint8_t* p = data + std::size_t(i) * stride;
        GLVertex v{};
        std::memcpy(&v.x, p, 12);
        v.w = 1.0f;
        if (l.pretransformed) {
            float rhw;
            std::memcpy(&rhw, p + 12, 4);
            // Screen vertices carry 1 / w, GL wants w for perspective-correct texturing: rhw 0.5
            // gives w 2. Zero, negative or non-finite values have no usable inverse and fall back
            // to 1, a flat picture.
            v.w = rhw > 0.0f && std::isfinite(rhw) ? 1.0f / rhw : 1.0f;
        }
        // Opaque white is Direct3D's colour for vertices without one, and it leaves a texture
        // unchanged under MODULATE. The zero initialisation above does the same job for missing
        // texture coordinates.
        v.diffuse = 0xFFFFFFFFu;
        if (l.has_diffuse) std::memcpy(&v.diffuse, p + l.diffuse, 4);
        if (l.tex_count >= 1) std::memcpy(&v.u0, p + l.tex, 8);
        if (l.tex_count >= 2) std::memcpy(&v.u1, p + l.tex + 8, 8);
        batch_.push_back(v);
    };
    switch (type) {
    case D3DPT_TRIANGLESTRIP:
        for (UINT i = 0; i < primitives; ++i) {
            // Each second triangle of a strip is wound the other way, so its first two vertices
            // are exchanged to keep all of them facing alike. Three triangles become 0 1 2, 2 1 3
            // and 2 3 4; without the exchange, culling would drop every other one.
            if (i % 2 == 0) vertex(i), vertex(i + 1);
            else vertex(i + 1), vertex(i);
            vertex(i + 2);
        }
        break;
    case D3DPT_TRIANGLEFAN:
        for (UINT i = 0; i < primitives; ++i) vertex(0), vertex(i + 1), vertex(i + 2);
        break;
    case D3DPT_LINESTRIP:
        for (UINT i = 0; i < primitives; ++i) vertex(i), vertex(i + 1);
        break;
    default:
        for (UINT i = 0; i < n; ++i) vertex(i);
    }
    // Comes before the discard below, so the observer hears of pictures outside the visible area
    // too.
    if (draw_observer() && mode == GL_TRIANGLES) observe(first);
    // Triangles that no pixel would take stay out of the batch.
    if (mode == GL_TRIANGLES && l.pretransformed && !may_reach_pixels(first)) {
        batch_.resize(first);
        return D3D_OK;
    }
    // The flag holds for the whole batch: it starts as true with the first vertices, and one draw
    // that does not qualify keeps it false until the batch is empty again, because a batch has one
    // filter setting.
    if (first == 0) batch_whole_texels_ = true;
    if (batch_whole_texels_) batch_whole_texels_ = copies_whole_texels(first);
    return D3D_OK;
}

// Compares the bounding box of the new vertices with the viewport, cut by scissor and region. It
// may answer true for triangles that draw nothing but should not answer false for one that takes a
// pixel. It reads batch_[first], so at least one vertex must have been appended.
bool DeviceImpl::may_reach_pixels(std::size_t first) const {
    float x0 = batch_[first].x, y0 = batch_[first].y, x1 = x0, y1 = y0;
    for (std::size_t i = first + 1; i < batch_.size(); ++i) {
        x0 = std::min(x0, batch_[i].x), y0 = std::min(y0, batch_[i].y);
        x1 = std::max(x1, batch_[i].x), y1 = std::max(y1, batch_[i].y);
    }
    // An infinite bound cannot be compared sensibly, so such triangles are kept and left to GL.
    if (!std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1) || !std::isfinite(y1)) return true;
    RECT open{LONG(viewport_.X), LONG(viewport_.Y), LONG(viewport_.X + viewport_.Width),
              LONG(viewport_.Y + viewport_.Height)};
    auto cut = [&open](const RECT& r) {
        open = RECT{std::max(open.left, r.left), std::max(open.top, r.top), std::min(open.right, r.right),
                    std::min(open.bottom, r.bottom)};
    };
    if (render_[D3DRS_SCISSORTESTENABLE]) cut(scissor_);
    if (const RECT* region = limit()) cut(*region);
    // A triangle takes the pixels whose centres, at whole coordinates, lie
    // inside it: none outside its bounds, widened by a pixel for safety.
    return x1 >= float(open.left) - 1.0f && x0 <= float(open.right) && y1 >= float(open.top) - 1.0f &&
           y0 <= float(open.bottom);
}

// Tells whether the new triangles show texture 0 texel for pixel, in which case linear filtering
// would fetch exact texel centres and nearest sampling gives the same result. apply_state uses the
// answer to choose the cheaper filter.
bool DeviceImpl::copies_whole_texels(std::size_t first) {
    if (!nearest_for_whole_texels() || batch_mode_ != GL_TRIANGLES || !batch_pretransformed_ || !textures_[0])
        return false;
    const float tw = float(textures_[0]->level(0).width), th = float(textures_[0]->level(0).height);
    // Pixel centres lie at whole Direct3D coordinates, texel centres at
    // halves: each triangle must move texels by the same whole offset plus
    // a half, unscaled and unmirrored.
    constexpr float tolerance = 1.0f / 1024.0f;
    auto whole_and_a_half = [](float d) { return std::fabs(d - std::floor(d) - 0.5f) < tolerance; };
    for (std::size_t at = first; at + 3 <= batch_.size(); at += 3) {
        const GLVertex& a = batch_[at];
        // The offset from pixel to texel in texels. With a texture 64 wide, u 0 at x 9.5 gives
        // -9.5, which lies on a half and passes; u 0 at x 10 gives -10, where linear filtering
        // mixes neighbours, and fails.
        const float dx = a.u0 * tw - a.x, dy = a.v0 * th - a.y;
        if (!whole_and_a_half(dx) || !whole_and_a_half(dy)) return false;
        for (std::size_t i = at; i < at + 3; ++i) {
            const GLVertex& v = batch_[i];
            // All three corners must share the first one's offset. In the example above, u 1 at x
            // 73.5 gives 64 - 73.5 = -9.5 and passes, while a picture drawn at double width has
            // that corner at 137.5, gives -73.5 and fails. A w other than 1 would bend the mapping
            // between the corners.
            if (v.w != 1.0f || std::fabs(v.u0 * tw - v.x - dx) > tolerance || std::fabs(v.v0 * th - v.y - dy) > tolerance)
                return false;
        }
    }
    return true;
}

// Reports the triangles appended from first on, a quad (six vertices) at a time.
void DeviceImpl::observe(std::size_t first) {
    D3DMATRIX wvp = identity();
    if (!batch_pretransformed_) {
        auto matrix = [&](DWORD state) {
            auto it = transforms_.find(state);
            return it == transforms_.end() ? identity() : it->second;
        };
        // World, view and projection are read at the draw, when they are the ones the vertices
        // were issued with.
        wvp = multiply(multiply(matrix(D3DTS_WORLD), matrix(D3DTS_VIEW)), matrix(D3DTS_PROJECTION));
    }
    DrawnPicture picture;
    const TextureImpl* texture = textures_[0] && stage_[0][D3DTSS_COLOROP] != D3DTOP_DISABLE ? textures_[0] : nullptr;
    if (texture) {
        picture.texture_width = int(const_cast<TextureImpl*>(texture)->level(0).width);
        picture.texture_height = int(const_cast<TextureImpl*>(texture)->level(0).height);
    }
    if (render_[D3DRS_ALPHABLENDENABLE])
        picture.blend = render_[D3DRS_DESTBLEND] == D3DBLEND_ONE ? 2 : 1;
    // Six vertices are two triangles, also for a strip or fan of two, since append has unrolled
    // them. A rest of three is reported as a picture of its own.
    for (std::size_t at = first; at < batch_.size(); at += 6) {
        const std::size_t end = std::min(batch_.size(), at + 6);
        float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f, u0 = 1e30f, v0 = 1e30f, u1 = -1e30f, v1 = -1e30f;
        for (std::size_t i = at; i < end; ++i) {
            const GLVertex& v = batch_[i];
            float x = v.x, y = v.y;
            if (!batch_pretransformed_) {
                // Row vector times matrix, column by column; depth is not needed for a rectangle.
                // The divide by w gives -1 to 1, and y is turned over: in a viewport 800 x 600 at
                // the origin, (0, 1) lands at x 400, y 0, the middle of the top edge.
                const float cx = v.x * wvp._11 + v.y * wvp._21 + v.z * wvp._31 + wvp._41;
                const float cy = v.x * wvp._12 + v.y * wvp._22 + v.z * wvp._32 + wvp._42;
                const float cw = v.x * wvp._14 + v.y * wvp._24 + v.z * wvp._34 + wvp._44;
                const float w = cw != 0.0f ? cw : 1.0f;
                x = float(viewport_.X) + (cx / w + 1.0f) * 0.5f * float(viewport_.Width);
                y = float(viewport_.Y) + (1.0f - cy / w) * 0.5f * float(viewport_.Height);
            }
            x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
            u0 = std::min(u0, v.u0), v0 = std::min(v0, v.v0), u1 = std::max(u1, v.u0), v1 = std::max(v1, v.v0);
        }
        picture.x = int(std::lround(x0));
        picture.y = int(std::lround(y0));
        picture.width = int(std::lround(x1 - x0));
        picture.height = int(std::lround(y1 - y0));
        // The share of the texture between the smallest and largest u, in texels: u from 0 to 0.5
        // on a texture 256 wide is 128. Mirrored pictures give the same positive size.
        picture.source_width = texture ? int(std::lround((u1 - u0) * float(picture.texture_width))) : 0;
        picture.source_height = texture ? int(std::lround((v1 - v0) * float(picture.texture_height))) : 0;
        draw_observer()(picture);
    }
}

// Translates the recorded Direct3D state into GL for the batch about to be drawn: target,
// viewport, scissor, blending, culling, then the program with its uniforms, textures and samplers.
// GL state is set afresh each time, since presents, clears and blits change it in between. False
// means that no program could be built, and flush then drops the batch.
bool DeviceImpl::apply_state() {
    glBindFramebuffer(GL_FRAMEBUFFER, render_target_->texture()->framebuffer(render_target_->level()));
    glViewport(GLint(viewport_.X), GLint(viewport_.Y), GLsizei(viewport_.Width), GLsizei(viewport_.Height));
    const RECT* region = limit();
    if (!region && render_target_->texture() == back_buffer_) outside_region_ = true;
    if (render_[D3DRS_SCISSORTESTENABLE] || region) {
        RECT r = render_[D3DRS_SCISSORTESTENABLE] ? scissor_ : *region;
        // Both limits apply together: a scissor over columns 100 to 300 and a region over 200 to
        // 400 leave 200 to 300. If they do not meet, the width would be negative, which glScissor
        // rejects while keeping the old box; the clamp to 0 below makes the box empty instead.
        if (region)
            r = RECT{std::max(r.left, region->left), std::max(r.top, region->top), std::min(r.right, region->right),
                     std::min(r.bottom, region->bottom)};
        glEnable(GL_SCISSOR_TEST);
        glScissor(r.left, r.top, std::max<LONG>(0, r.right - r.left), std::max<LONG>(0, r.bottom - r.top));
    } else {
        glDisable(GL_SCISSOR_TEST);
    }
    if (render_[D3DRS_ALPHABLENDENABLE]) {
        glEnable(GL_BLEND);
        const DWORD src = render_[D3DRS_SRCBLEND], dst = render_[D3DRS_DESTBLEND];
        GLenum s = blend_factor(src, true), d = blend_factor(dst, false);
        // The BOTH factors override whatever destination factor is set, so the destination side is
        // derived from the source state.
        if (src == D3DBLEND_BOTHSRCALPHA || src == D3DBLEND_BOTHINVSRCALPHA) d = blend_factor(src, false);
        if (render_[D3DRS_SEPARATEALPHABLENDENABLE]) {
            glBlendFuncSeparate(s, d, blend_factor(render_[D3DRS_SRCBLENDALPHA], true),
                                blend_factor(render_[D3DRS_DESTBLENDALPHA], false));
            glBlendEquationSeparate(blend_equation(render_[D3DRS_BLENDOP]),
                                    blend_equation(render_[D3DRS_BLENDOPALPHA]));
        } else {
            glBlendFunc(s, d);
            glBlendEquation(blend_equation(render_[D3DRS_BLENDOP]));
        }
        const DWORD f = render_[D3DRS_BLENDFACTOR];
        glBlendColor(float((f >> 16) & 0xFF) / 255.0f, float((f >> 8) & 0xFF) / 255.0f, float(f & 0xFF) / 255.0f,
                     float(f >> 24) / 255.0f);
    } else {
        glDisable(GL_BLEND);
    }
    // Clockwise on the y-down screen is counter-clockwise in GL's frame.
    glFrontFace(GL_CCW);
    switch (render_[D3DRS_CULLMODE]) {
    case D3DCULL_CCW: glEnable(GL_CULL_FACE); glCullFace(GL_BACK); break;
    case D3DCULL_CW: glEnable(GL_CULL_FACE); glCullFace(GL_FRONT); break;
    default: glDisable(GL_CULL_FACE);
    }
    const DWORD fill = render_[D3DRS_FILLMODE];
    glPolygonMode(GL_FRONT_AND_BACK, fill == D3DFILL_WIREFRAME ? GL_LINE : fill == D3DFILL_POINT ? GL_POINT : GL_FILL);
    const DWORD mask = render_[D3DRS_COLORWRITEENABLE];
    // The mask bits are red 1, green 2, blue 4 and alpha 8. Alpha stays closed for a target
    // without alpha of its own, so that the 1 stored there survives blending and drawing.
    glColorMask(mask & 1, mask & 2, mask & 4, (mask & 8) && !render_target_->texture()->alpha_is_one());
    glDisable(GL_DEPTH_TEST);
    // Clamping depth switches off GL's clipping at the near and far planes, so vertices given
    // directly in screen coordinates are not cut away for their z.
    if (batch_pretransformed_) glEnable(GL_DEPTH_CLAMP);
    else glDisable(GL_DEPTH_CLAMP);

    auto op = [](DWORD o) { return int(supported_op(o) ? o : D3DTOP_MODULATE); };
    // Uploads bind textures on the active unit: make every name first.
    GLuint names[2] = {0, 0};
    for (int s = 0; s < 2; ++s) names[s] = textures_[s] ? textures_[s]->gl_texture() : 0;
    // Direct3D stops at the first disabled stage, so stage 1 counts only when stage 0 is enabled
    // as well.
    const bool stage1 = stage_[0][D3DTSS_COLOROP] != D3DTOP_DISABLE && stage_[1][D3DTSS_COLOROP] != D3DTOP_DISABLE;
    ProgramKey key{};
    for (int s = 0; s < 2; ++s) {
        const auto& st = stage_[s];
        if (s == 1 && !stage1) {
            // The other slots of an unused stage 1 stay 0, whatever its states hold, so that such
            // differences do not lead to further copies of the same program.
            key[6] = D3DTOP_DISABLE;
            continue;
        }
        const int base = s * 6;
        key[base] = op(st[D3DTSS_COLOROP]);
        key[base + 1] = int(st[D3DTSS_COLORARG1] & 0x3F);
        key[base + 2] = int(st[D3DTSS_COLORARG2] & 0x3F);
        key[base + 3] = op(st[D3DTSS_ALPHAOP]);
        key[base + 4] = int(st[D3DTSS_ALPHAARG1] & 0x3F);
        key[base + 5] = int(st[D3DTSS_ALPHAARG2] & 0x3F);
        key[12 + s] = names[s] != 0;
    }
    key[14] = render_[D3DRS_ALPHATESTENABLE] != 0;
    // The comparison function is left over from earlier drawing when the test is off; a fixed
    // value keeps those states on one program.
    key[15] = key[14] ? int(render_[D3DRS_ALPHAFUNC]) : int(D3DCMP_ALWAYS);
    key[16] = render_[D3DRS_FOGENABLE] &&
              (render_[D3DRS_FOGTABLEMODE] == D3DFOG_EXP ||
               (render_[D3DRS_FOGTABLEMODE] == D3DFOG_NONE && render_[D3DRS_FOGVERTEXMODE] == D3DFOG_EXP));
    Program* program = program_for(key);
    if (!program) return false;
    const Uniforms& u = program->u;
    SentUniforms& sent = program->sent;
    // Uniform values belong to a program and survive while others are in use, so each program has
    // its own record of what it was given. On its first use the record holds nothing sent, and the
    // comparisons are bypassed.
    const bool known = sent.known;
    sent.known = true;
    // Each uniform and sampler parameter goes to GL when it differs from
    // what was sent last.
    auto send_int = [known](int location, int& last, int value) {
        if (known && last == value) return;
        last = value;
        glUniform1i(location, value);
    };
    auto send_matrix = [known](int location, D3DMATRIX& last, const D3DMATRIX& value) {
        if (known && std::memcmp(&last, &value, sizeof value) == 0) return;
        last = value;
        // No transpose is needed: a matrix stored row by row for row vectors has the same bytes as
        // one stored column by column for GL's column vectors.
        glUniformMatrix4fv(location, 1, GL_FALSE, &value.m[0][0]);
    };
    auto send_floats = [known](float* last, const float* value, int n) {
        if (known && std::memcmp(last, value, sizeof(float) * std::size_t(n)) == 0) return false;
        std::memcpy(last, value, sizeof(float) * std::size_t(n));
        return true;
    };
    glUseProgram(program->id);
    send_int(u.pretransformed, sent.pretransformed, batch_pretransformed_);
    const float view[4] = {float(viewport_.X), float(viewport_.Y), float(viewport_.Width), float(viewport_.Height)};
    if (send_floats(sent.viewport, view, 4)) glUniform4fv(u.viewport, 1, view);
    auto matrix = [&](DWORD state) {
        auto it = transforms_.find(state);
        return it == transforms_.end() ? identity() : it->second;
    };
    if (!batch_pretransformed_) {
        const D3DMATRIX wv = multiply(matrix(D3DTS_WORLD), matrix(D3DTS_VIEW));
        const D3DMATRIX wvp = multiply(wv, matrix(D3DTS_PROJECTION));
        send_matrix(u.wvp, sent.wvp, wvp);
        send_matrix(u.wv, sent.wv, wv);
    }
    for (int s = 0; s < 2; ++s) {
        const auto& st = stage_[s];
        send_int(u.coord_index[s], sent.coord_index[s], GLint(st[D3DTSS_TEXCOORDINDEX] & 0xFFFF));
        // The low byte is the number of coordinates; Direct3D adds the projected flag above it,
        // which the mask removes before the comparison.
        const bool xf = (st[D3DTSS_TEXTURETRANSFORMFLAGS] & 0xFF) != D3DTTFF_DISABLE;
        send_int(u.tex_transform[s], sent.tex_transform[s], xf);
        if (xf) send_matrix(u.tex_matrix[s], sent.tex_matrix[s], matrix(D3DTS_TEXTURE0 + DWORD(s)));
        glActiveTexture(GL_TEXTURE0 + GLenum(s));
        glBindTexture(GL_TEXTURE_2D, names[s]);
        glBindSampler(GLuint(s), samplers_[s]);
        const auto& sm = sampler_[s];
        // Sampler parameters belong to the sampler object, which serves all programs, so this
        // record is kept per stage in the device and not with the program's uniforms.
        SentSampler& was = sent_samplers_[s];
        auto sampler_int = [&](GLenum name, int& last, GLint value) {
            if (last == value) return;
            last = value;
            glSamplerParameteri(samplers_[s], name, value);
        };
        sampler_int(GL_TEXTURE_WRAP_S, was.wrap_s, address_mode(sm[D3DSAMP_ADDRESSU]));
        sampler_int(GL_TEXTURE_WRAP_T, was.wrap_t, address_mode(sm[D3DSAMP_ADDRESSV]));
        // A one-to-one copy of whole texels samples nearest: the same pixels, less work.
        const bool whole = s == 0 && batch_whole_texels_ && st[D3DTSS_TEXCOORDINDEX] == 0 && !xf;
        const bool mag_linear = sm[D3DSAMP_MAGFILTER] >= D3DTEXF_LINEAR && !whole;
        const bool min_linear = sm[D3DSAMP_MINFILTER] >= D3DTEXF_LINEAR && !whole;
        sampler_int(GL_TEXTURE_MAG_FILTER, was.mag, mag_linear ? GL_LINEAR : GL_NEAREST);
        // Direct3D keeps the filter within a level and between levels as two states, GL joins them
        // in one value: linear with a mip filter of point is GL_LINEAR_MIPMAP_NEAREST. Without a
        // mip filter the plain value stays and only the top level is sampled. Filters above linear
        // are treated as linear.
        GLint min = min_linear ? GL_LINEAR : GL_NEAREST;
        if (whole)
            min = GL_NEAREST;
        else if (sm[D3DSAMP_MIPFILTER] == D3DTEXF_POINT)
            min = min_linear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
        else if (sm[D3DSAMP_MIPFILTER] >= D3DTEXF_LINEAR)
            min = min_linear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
        sampler_int(GL_TEXTURE_MIN_FILTER, was.min, min);
        const DWORD b = sm[D3DSAMP_BORDERCOLOR];
        const float border[4] = {float((b >> 16) & 0xFF) / 255.0f, float((b >> 8) & 0xFF) / 255.0f,
                                 float(b & 0xFF) / 255.0f, float(b >> 24) / 255.0f};
        if (std::memcmp(was.border, border, sizeof border) != 0) {
            std::memcpy(was.border, border, sizeof border);
            glSamplerParameterfv(samplers_[s], GL_TEXTURE_BORDER_COLOR, border);
        }
    }
    send_int(u.alpha_ref, sent.alpha_ref, GLint(render_[D3DRS_ALPHAREF] & 0xFF));
    const float density = as_float(render_[D3DRS_FOGDENSITY]);
    if (send_floats(&sent.fog_density, &density, 1)) glUniform1f(u.fog_density, density);
    const DWORD fc = render_[D3DRS_FOGCOLOR];
    const float fog[3] = {float((fc >> 16) & 0xFF) / 255.0f, float((fc >> 8) & 0xFF) / 255.0f,
                          float(fc & 0xFF) / 255.0f};
    if (send_floats(sent.fog_color, fog, 3)) glUniform3fv(u.fog_color, 1, fog);
    return true;
}

// Draws the waiting vertices and leaves the batch empty in every case. If the context is out of
// reach or no program fits the state, they are dropped, so that they cannot turn up later under
// another state. Calling it with an empty batch costs nothing and touches no GL state.
void DeviceImpl::flush() {
    if (batch_.empty()) return;
    if (!make_current()) {
        batch_.clear();
        return;
    }
    if (!apply_state()) {
        batch_.clear();
        return;
    }
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    const std::size_t bytes = batch_.size() * sizeof(GLVertex);
    if (bytes > vbo_capacity_) {
        // Grows to at least double, so that slowly rising batches do not enlarge the buffer each
        // time: from 1000 bytes, a need of 1200 makes 2000 and a need of 5000 makes 5000.
        vbo_capacity_ = std::max(bytes, vbo_capacity_ * 2);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vbo_capacity_), nullptr, GL_STREAM_DRAW);
    } else {
        // Specifying the storage anew with no data lets the driver hand out fresh memory while the
        // GPU may still read the previous batch; writing into the old storage could make the
        // upload wait for it.
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vbo_capacity_), nullptr, GL_STREAM_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(bytes), batch_.data());
    glDrawArrays(batch_mode_, 0, GLsizei(batch_.size()));
    ++frame_.batches;
    batch_.clear();
}

} // namespace d3d9_standin::detail

namespace d3d9_standin {

FrameStats current_frame_stats(IDirect3DDevice9* device) {
    return device ? static_cast<detail::DeviceImpl*>(device)->current_stats() : FrameStats{};
}

FrameStats last_frame_stats(IDirect3DDevice9* device) {
    return device ? static_cast<detail::DeviceImpl*>(device)->last_stats() : FrameStats{};
}

void set_nearest_for_whole_texels(bool on) {
    detail::nearest_for_whole_texels() = on;
}

void set_region_pixels_to_window(bool on) {
    detail::region_pixels_to_window() = on;
}

// Replaces the earlier observer for the whole process. It is called from inside draw calls, while
// the device is in the middle of adding vertices, so it should not draw on the device itself.
void set_draw_observer(std::function<void(const DrawnPicture&)> observer) {
    detail::draw_observer() = std::move(observer);
}

void set_frame_region(IDirect3DDevice9* device, const RECT* region) {
    if (device) static_cast<detail::DeviceImpl*>(device)->set_frame_region(region);
}

bool debug_read_back_buffer(IDirect3DDevice9* device, std::vector<std::uint32_t>& pixels, int& width, int& height) {
    return device && static_cast<detail::DeviceImpl*>(device)->read_back_buffer(pixels, width, height);
}

int live_default_pool_objects(IDirect3DDevice9* device) {
    return device ? static_cast<detail::DeviceImpl*>(device)->default_pool_objects() : 0;
}

} // namespace d3d9_standin
