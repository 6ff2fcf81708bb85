// The 3D interface: device creation, textures of images, the frame and its
// end, the cursor and the error check.
#include "d3d/framework/D3DInterface.h"

#include "d3d/framework/CursorImageDrawer.h"
#include "d3d/framework/D3DImage.h"
#include "d3d/framework/TextureData.h"

#include "sexy/Graphics.h"
#include "sexy/MemoryImage.h"
#include "sexy/SexyAppBase.h"

#include <d3d9/standin.h>
#include <dxerr.h>
#include <m/clock.h>
#include <m/log.h>
#include <win/user.h>

#include <string>
#include <vector>

namespace Sexy {

namespace d3d = orvex::g::d3d;

// Makes the Direct3D device, keeps image textures in step with their images and ends each frame.
// init stores the window and picture sizes, then create_device builds the device, the viewport and
// the screen image. Draws open the scene through begin_drawing; redraw then adds the cursor, and
// flush copies the screen picture, closes the scene, presents and clears the bars. When the device
// is lost, release_textures drops the texture data, and prepare_image makes it again on demand.
// critical_section_ guards the cursor drawer and textured_images_, while the cursor position
// travels in one atomic value.
bool CheckDXError(HRESULT result, const char* message) {
    if (result >= 0) return false;
    try {
        // A null message counts as empty. The registry is written before the log, so an exception
        // there skips the log line, yet the caller still gets true.
        const std::string text = std::string(message ? message : "") + ": " + DXGetErrorString(result);
        if (gSexyAppBase) gSexyAppBase->RegistryWriteString("Test3D\\RuntimeError", text);
        ORVEX_LOG(orvex::general_error_channel(), "CheckDXError", 0) << text << std::endl;
    } catch (...) {
        // Reporting never stops drawing.
    }
    return true;
}

D3DInterface::D3DInterface(SexyAppBase* app) : app_(app) {
    frame_batch_ = std::make_unique<d3d::BatchRenderer<d3d::_D3DTLVERTEX>>();
    frame_batch_->set_primitive_type(0x7FFFFFFF);
    reset_texture_limits();
    install_memory_image_hooks();
    // release_textures leaves the images with null texture data, so the next prepare_image builds
    // it anew.
    device_.set_lost_handler([this] { release_textures(); });
    try {
        d3d::init();
        direct3d_ = d3d::direct3d();
    } catch (...) {
        // A null direct3d_ makes create_device return false, so a failed start shows up there and
        // not as an exception from the constructor.
        direct3d_ = nullptr;
    }
}

D3DInterface::~D3DInterface() {
    // cleanup has to come first: it ends open drawing through screen_ and frame_batch_, which are
    // reset further down.
    cleanup();
    D3DImage::forget_interface(this);
    try {
        d3d::exit();
    } catch (...) {
    }
    direct3d_ = nullptr;
    frame_batch_.reset();
    screen_.reset();
    // Declared outside the locked block, so the drawer's destructor runs after the mutex is
    // released.
    std::shared_ptr<BaseCursorDrawer> drawer;
    {
        std::lock_guard<std::recursive_mutex> lock(critical_section_);
        drawer.swap(cursor_drawer_);
    }
}

D3DInterface* D3DInterface::current() {
    return gSexyAppBase ? dynamic_cast<D3DInterface*>(gSexyAppBase->mInterface3D.get()) : nullptr;
}

// ---- Lifecycle ----

bool D3DInterface::init(HWND window, bool windowed) {
    window_ = window;
    RECT client{0, 0, 0, 0};
    // A client rectangle starts at 0, 0, so right and bottom are its width and height. Without a
    // window both sizes stay 0.
    if (window) GetClientRect(window, &client);
    client_width_ = client.right;
    client_height_ = client.bottom;
    if (app_) {
        app_width_ = app_->mWidth;
        app_height_ = app_->mHeight;
    }
    windowed_ = windowed;
    // The developer's frame log lists what each frame draws.
    if (app_ && app_->mFrameLog.IsOpen()) {
        Sexy::FrameLog* log = &app_->mFrameLog;
        d3d9_standin::set_draw_observer([log](const d3d9_standin::DrawnPicture& p) {
            log->AddDraw({p.x, p.y, p.width, p.height, p.source_width, p.source_height, p.texture_width,
                          p.texture_height, p.blend});
        });
        observes_draws_ = true;
    }
    return create_device();
}

bool D3DInterface::create_device() {
    // Set before any early return, so holds_picture answers false until flush has handled a drawn
    // frame on the new device.
    picture_lost_ = true;
    if (!direct3d_) return false;
    try {
        int adapter = 0;
        bool perf_hud = false;
        const UINT count = direct3d_->GetAdapterCount();
        for (UINT i = 0; i < count; ++i) {
            D3DADAPTER_IDENTIFIER9 id{};
            // The first adapter with a matching description wins; with no match adapter 0 stays.
            if (direct3d_->GetAdapterIdentifier(i, 0, &id) >= 0 && std::string(id.Description).find("PerfHUD") != std::string::npos) {
                adapter = int(i);
                perf_hud = true;
                break;
            }
        }
        d3d::DeviceModeRequest request;
        request.window = window_;
        request.adapter = 0;
        request.width = client_width_;
        request.height = client_height_;
        request.pixel_format_class = 3;
        request.refresh_choice = 0;
        request.full_screen = windowed_ ? 0 : 1;
        request.device_type = perf_hud ? 4 : 0;
        request.back_buffer_count = 2;
        request.lockable_back_buffer = 0;
        request.multisampling = 0;
        request.depth_kind = 0;
        request.stencil_column = 0;
        request.pure_device_wish = 0;
        d3d::DeviceMode mode;
        mode.create(request);
        // create fills the mode from a request for adapter 0, so the chosen adapter and device
        // type must be written afterwards, before the device is made.
        mode.adapter = adapter;
        if (perf_hud) mode.device_type = d3d::device_ref;
        mode.multithreaded = 1;
        device_.create(mode);

        D3DDISPLAYMODE display{};
        if (CheckDXError(direct3d_->GetAdapterDisplayMode(0, &display), "") || display.Format == D3DFMT_UNKNOWN)
            return false;
        refresh_rate_ = int(display.RefreshRate);
        // A display that reports no rate is paced as 60 Hz.
        ms_per_frame_ = refresh_rate_ > 0 ? 1000 / refresh_rate_ : 16;

        D3DCAPS9 caps{};
        if (CheckDXError(device_.device_p()->GetDeviceCaps(&caps), "")) return false;
        set_texture_limits(caps);

        update_viewport();
        device_.clear(0, nullptr, D3DCLEAR_TARGET, 0, 0, 1.0f);

        screen_ = std::make_unique<D3dScreenImage>(this);
        screen_->set_size(app_width_, app_height_);
        // Read after set_size. RECT holds edges and Rect holds sizes: edges 160, 0, 1120, 720
        // become x 160, y 0, width 960, height 720.
        const RECT& c = screen_->content();
        content_ = Rect(c.left, c.top, c.right - c.left, c.bottom - c.top);
        return true;
    } catch (const orvex::Exception& e) {
        ORVEX_LOG(orvex::general_error_channel()) << "D3DInterface::create_device: " << e.what() << std::endl;
        return false;
    }
}

void D3DInterface::cleanup() {
    // The screen's own bracket closes first, then every open drawing level, and only then is the
    // device freed.
    if (screen_ && screen_->drawing()) screen_->end_draw();
    while (drawing_depth_ > 0) end_drawing();
    scene_begun_ = false;
    device_.free();
    if (observes_draws_) d3d9_standin::set_draw_observer(nullptr);
    observes_draws_ = false;
}

// ---- Frame ----

void D3DInterface::begin_drawing() {
    // Only the outermost call opens the scene and the batch; nested calls just count.
    if (drawing_depth_ == 0 && has_device()) {
        device_.begin_scene();
        frame_batch_->begin(&device_, 2);
    }
    // Counted even without a device, so that each end_drawing still finds its partner.
    ++drawing_depth_;
}

void D3DInterface::end_drawing() {
    if (drawing_depth_ <= 0) return;
    if (--drawing_depth_ == 0) {
        // From depth 2 to 1 nothing happens; from 1 to 0 the batch ends before the scene, because
        // draws belong between the scene's begin and end.
        frame_batch_->end();
        if (has_device()) device_.end_scene();
    }
}

void D3DInterface::update_viewport() {
    viewport_ = D3DVIEWPORT9{0, 0, DWORD(client_width_), DWORD(client_height_), 0.0f, 1.0f};
    device_.set_viewport(viewport_);
}

bool D3DInterface::redraw() {
    // Held through flush, so the drawer can't be swapped in mid-frame. The mutex is recursive,
    // which lets release_textures take it again on this thread.
    std::lock_guard<std::recursive_mutex> lock(critical_section_);
    if (!has_device() || !screen_) return false;
    if (cursor_drawer_) {
        // Started by the first redraw that has a cursor drawer.
        static orvex::PerformanceTimer timer;
        // Milliseconds become seconds: 16 ms is passed as 0.016. The restart below makes the next
        // value the time since this update.
        cursor_drawer_->update(float(timer.elapsed_ms()) / 1000.0f);
        timer.start_from(0);
        Graphics g(screen_.get());
        const Point p = cursor_position();
        cursor_drawer_->draw(&g, p.mX, p.mY);
    }
    // The frame's drawing bracket on the screen closes before the copy.
    if (screen_->drawing()) screen_->end_draw();
    return flush();
}

// Returns true even without a device or after a caught exception, so the result doesn't tell
// whether a picture was shown.
bool D3DInterface::flush() {
    if (app_) {
        if (app_->mFramesSinceFlush == 0)
            ORVEX_LOG(orvex::general_info_channel()) << "Flush without drawing" << std::endl;
        app_->mFramesSinceFlush = 0;
    }
    if (!has_device()) return true;
    try {
        // Set by the first pre_draw of a frame. When nothing was drawn, the copy is skipped and
        // only the present and the bars remain.
        if (scene_begun_) {
            // The copy comes while the scene is still open; end_drawing then closes it ahead of
            // the present.
            if (screen_) screen_->copy_to_back_buffer();
            if (drawing_depth_ > 0) end_drawing();
            scene_begun_ = false;
            // Cleared before the present, so a loss during the present can set it again through
            // release_textures.
            picture_lost_ = false;
        }
        device_.present(nullptr, nullptr, nullptr);
        // The present can leave no device, and then there is nothing to clear.
        if (!has_device()) return true;
        const int x = content_.mX, y = content_.mY, w = content_.mWidth, h = content_.mHeight;
        const int W = client_width_, H = client_height_;
        std::vector<RECT> bars;
        // With a 1280 x 720 client and content at 160, 0 of 960 x 720, the left bar is 0 to 160
        // and the right one 1120 to 1280. No bar is needed above or below, since y is 0 and 0 +
        // 720 reaches H.
        if (x >= 1) bars.push_back({0, 0, x, H});
        if (x + w < W) bars.push_back({x + w, 0, W, H});
        if (y > 0) bars.push_back({0, 0, W, y});
        if (y + h < H) bars.push_back({0, y + h, W, H});
        // A picture filling the back buffer stays there: the next frame may
        // redraw only what changes.
        if (!bars.empty()) device_.clear(int(bars.size()), bars.data(), D3DCLEAR_TARGET, 0, 0, 1.0f);
    } catch (const orvex::Exception& e) {
        ORVEX_LOG(orvex::general_error_channel()) << "D3DInterface::flush: " << e.what() << std::endl;
    }
    return true;
}

// ---- Images ----

bool D3DInterface::prepare_image(MemoryImage* image) {
    if (!image || !has_device()) return false;
    // An image with its own texture is wrapped once and stays out of textured_images_; its bits
    // are never uploaded here.
    if (void* own = image->own_texture()) {
        if (!image->mTextureData) {
            auto* data = new TextureData();
            data->wrap_texture(static_cast<IDirect3DTexture9*>(own), image->mWidth, image->mHeight);
            image->mTextureData = data;
        }
        return true;
    }
    bool purge = false;
    if (!image->mTextureData) {
        image->mTextureData = new TextureData();
        // Only the call that first makes the data purges the bits, and only after the textures
        // were created from the image.
        purge = image->mPurgeBits;
        std::lock_guard<std::recursive_mutex> lock(critical_section_);
        textured_images_.insert(image);
    }
    TextureData* data = image->mTextureData;
    // Unchanged images skip the upload. A changed size, flag set or bits version, say from 4 to 5,
    // rebuilds the pieces at the next draw.
    if (!data->valid() || data->image_width != image->mWidth || data->image_height != image->mHeight ||
        data->bits_version != image->GetBitsVersion() || data->image_flags != image->mD3DFlags)
        data->create_direct3d_textures(image, device_, direct3d_);
    if (purge) image->PurgeBits();
    return data->valid();
}

void D3DInterface::remove_image(MemoryImage* image) {
    if (!image || !image->mTextureData) return;
    delete image->mTextureData;
    image->mTextureData = nullptr;
    std::lock_guard<std::recursive_mutex> lock(critical_section_);
    // The set holds bare pointers, so an image must leave it before it is destroyed; otherwise
    // release_textures would write to freed memory.
    textured_images_.erase(image);
}

void D3DInterface::add_rt_image(RTImage* image) { rt_images_.insert(image); }

void D3DInterface::remove_rt_image(RTImage* image) { rt_images_.erase(image); }

void D3DInterface::release_textures() {
    picture_lost_ = true;
    std::set<MemoryImage*> textured;
    {
        std::lock_guard<std::recursive_mutex> lock(critical_section_);
        // Swapping empties the set under the lock and lets the deletions run outside it.
        textured.swap(textured_images_);
    }
    for (MemoryImage* image : textured) {
        delete image->mTextureData;
        image->mTextureData = nullptr;
    }
    std::set<RTImage*> targets;
    // The loop walks a private copy, so a cleanup that calls remove_rt_image can't disturb the
    // iteration.
    targets.swap(rt_images_);
    for (RTImage* image : targets) {
        delete image->mTextureData;
        image->mTextureData = nullptr;
        image->cleanup();
    }
    if (screen_) screen_->release_targets();
}

Image* D3DInterface::screen_image() { return has_device() ? screen_.get() : nullptr; }

bool D3DInterface::holds_picture() const { return has_device() && screen_ && !picture_lost_; }

bool D3DInterface::set_frame_region(const Rect* region) {
    if (!has_device()) return false;
    // True when the content covers the whole client area, thus without bars, and the screen has no
    // offscreen target.
    const bool fills = content_ == Rect(0, 0, client_width_, client_height_) && screen_ &&
                       !screen_->offscreen_target();
    std::lock_guard<std::recursive_mutex> lock(critical_section_);
    if (!region || !fills || cursor_drawer_) {
        // Lifts any earlier limit, so a stale region can't cut the next full frame; false tells
        // the caller that no limit is in force.
        d3d9_standin::set_frame_region(device_.device_p(), nullptr);
        return false;
    }
    // Position and size become edges: 10, 20, 30, 40 gives 10, 20, 40, 60.
    const RECT r{region->mX, region->mY, region->mX + region->mWidth, region->mY + region->mHeight};
    d3d9_standin::set_frame_region(device_.device_p(), &r);
    return true;
}

// ---- Cursor ----

bool D3DInterface::set_cursor_drawer(const std::shared_ptr<BaseCursorDrawer>& drawer) {
    // Declared before the lock and so destroyed after it: a drawer that dies here does so with the
    // mutex free.
    std::shared_ptr<BaseCursorDrawer> old;
    std::lock_guard<std::recursive_mutex> lock(critical_section_);
    if (drawer == cursor_drawer_) return false;
    old = cursor_drawer_;
    cursor_drawer_ = drawer;
    return true;
}

bool D3DInterface::set_cursor_image(const std::shared_ptr<Image>& image) {
    if (!image) return set_cursor_drawer(nullptr);
    // Each call wraps the image in a new drawer, so setting the same image twice still returns
    // true.
    return set_cursor_drawer(std::make_shared<CursorImageDrawer>(image));
}

void D3DInterface::set_cursor_position(int x, int y) {
    // x fills the low half and y the high half, so a reader never sees the x of one move with the
    // y of another. The step through uint32 stops a negative x from spilling its sign into y: -1,
    // 2 packs as 0x00000002FFFFFFFF.
    cursor_.store(std::uint64_t(std::uint32_t(x)) | (std::uint64_t(std::uint32_t(y)) << 32),
                  std::memory_order_relaxed);
}

Point D3DInterface::cursor_position() const {
    const std::uint64_t v = cursor_.load(std::memory_order_relaxed);
    // Undoes the packing: the low half 0xFFFFFFFF becomes -1 again and the shifted half gives 2.
    return Point(int(std::int32_t(std::uint32_t(v))), int(std::int32_t(std::uint32_t(v >> 32))));
}

// ---- Counters ----

int D3DInterface::triangles() const {
    // The device's count less the count at the last clear: 1500 now and 1200 then gives 300.
    return has_device() ? d3d9_standin::current_frame_stats(device_.device_p()).triangles - base_triangles_ : 0;
}

int D3DInterface::draw_calls() const {
    return has_device() ? d3d9_standin::current_frame_stats(device_.device_p()).draw_calls - base_draw_calls_ : 0;
}

int D3DInterface::render_states() const {
    return has_device() ? d3d9_standin::current_frame_stats(device_.device_p()).state_changes - base_state_changes_
                        : 0;
}

int D3DInterface::video_time() const { return video_decode_ms().load(); }

void D3DInterface::clear_frame_counters() {
    // Zeroed before the device check because decode time is kept apart from the device. The
    // device's own counts aren't reset, only remembered as a base.
    video_decode_ms() = 0;
    if (!has_device()) return;
    const d3d9_standin::FrameStats s = d3d9_standin::current_frame_stats(device_.device_p());
    base_triangles_ = s.triangles;
    base_draw_calls_ = s.draw_calls;
    base_state_changes_ = s.state_changes;
}

} // namespace Sexy
