#pragma once
// The framework's 3D drawing interface on the Direct3D device layer: it
// makes the device on the application's window, turns images into texture
// pieces on demand, maps the Graphics state onto device states, carries out
// the hardware images' drawing operations and ends every frame with the
// cursor, the copy of the screen picture, the present and the cleared bars.

#include "d3d/Device.h"
#include "d3d/framework/BatchRenderer.h"
#include "d3d/framework/VideoImage.h"

#include "sexy/Interface3D.h"
#include "sexy/Rect.h"
#include "sexy/SexyMatrix.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <set>

namespace Sexy {

class BaseCursorDrawer;
struct Color;
class D3dScreenImage;
class Graphics;
class Image;
class MemoryImage;
class RTImage;
class SexyAppBase;
struct TriVertex;

// Reports a failing Direct3D result: message + ": " + the error's name goes
// to the registry value "Test3D\RuntimeError" under the application's key
// and to a log line tagged "CheckDXError". True when the result failed;
// never throws.
bool CheckDXError(HRESULT result, const char* message);

// Sets sampler 0's three filters to linear or point unless the process-wide
// linear-filter flag already says so.
void set_linear_filter(orvex::g::d3d::Device& device, bool linear);

class D3DInterface : public Interface3D {
public:
    explicit D3DInterface(SexyAppBase* app);
    ~D3DInterface() override;
    D3DInterface(const D3DInterface&) = delete;
    D3DInterface& operator=(const D3DInterface&) = delete;

    // The interface installed in the application, when it is one of these.
    static D3DInterface* current();

    // ---- Lifecycle ----
    bool init(HWND window, bool windowed) override;
    bool create_device();
    void cleanup() override;

    // ---- Frame ----
    void begin_drawing();
    void end_drawing();
    bool pre_draw(Graphics* g);
    void update_viewport();
    bool redraw() override;
    bool flush();

    // ---- Images ----
    bool prepare_image(MemoryImage* image);
    void remove_image(MemoryImage* image) override;
    void add_rt_image(RTImage* image);
    void remove_rt_image(RTImage* image);
    void release_textures();
    Image* screen_image() override;
    bool holds_picture() const override;
    // Limits drawing into the back buffer and the present to the region
    // while the picture fills the back buffer and the interface draws no
    // cursor of its own.
    bool set_frame_region(const Rect* region) override;

    // ---- Cursor ----
    bool set_cursor_drawer(const std::shared_ptr<BaseCursorDrawer>& drawer) override;
    bool set_cursor_image(const std::shared_ptr<Image>& image);
    void set_cursor_position(int x, int y) override;

    // ---- Drawing state ----
    bool apply_graphics_state(Graphics* g);
    void set_blend_mode(int mode, MemoryImage* image, Graphics* g);

    // ---- Drawing operations of the hardware images ----
    void fill_rect(const Rect& rect, const Color& colour, int mode, Graphics* g);
    void draw_line(double x1, double y1, double x2, double y2, const Color& colour, int mode, Graphics* g);
    void fill_polygon(const Point* points, int count, const Rect* clip, const Color& colour, int mode, int offset_x,
                      int offset_y, Graphics* g);
    void draw_image(Image* source, float x, float y, const Rect& source_rect, const Color& colour, int mode,
                    Graphics* g, bool smooth);
    void draw_image_clipped(Image* source, float x, float y, const Rect& source_rect, const Rect& clip,
                            const Color& colour, int mode, Graphics* g);
    void draw_image_mirrored(Image* source, float x, float y, const Rect& source_rect, const Color& colour,
                             int mode, Graphics* g, bool smooth);
    void draw_image_stretched(Image* source, const Rect& dest, const Rect& source_rect, const Rect& clip,
                              const Color& colour, int mode, bool fast, Graphics* g, bool mirror);
    void draw_image_rotated(Image* source, float x, float y, const Rect& clip, const Color& colour, int mode,
                            double angle, float centre_x, float centre_y, const Rect& source_rect, Graphics* g);
    void draw_image_transformed(Image* source, const Rect* clip, const Color& colour, int mode,
                                const Rect& source_rect, const SexyMatrix3& matrix, bool smooth, Graphics* g,
                                float x, float y, bool centred);
    void draw_triangles(const TriVertex (*triangles)[3], int count, const Color& colour, int mode, Image* source,
                        Graphics* g, float offset_x, float offset_y, bool smooth, float u_offset, float v_offset,
                        float u_scale, float v_scale, float mask_u_offset, float mask_v_offset, float mask_u_scale,
                        float mask_v_scale);
    void draw_triangles_3d(const TriVertex (*triangles)[3], int count, const Color& colour, int mode,
                           Image* source, Graphics* g, float offset_x, float offset_y, bool smooth, float u_offset,
                           float v_offset, float u_scale, float v_scale, float mask_u_offset, float mask_v_offset,
                           float mask_u_scale, float mask_v_scale);

    // ---- Counters of the frame in progress ----
    int triangles() const override;
    int render_states() const override;
    int video_time() const override;
    int draw_calls() const override;
    void clear_frame_counters() override;
    int ms_per_frame() const override { return ms_per_frame_; }

    // ---- State ----
    orvex::g::d3d::Device& device() { return device_; }
    bool has_device() const { return device_.device_p() != nullptr; }
    IDirect3D9* direct3d() const { return direct3d_; }
    SexyAppBase* app() const { return app_; }
    int app_width() const { return app_width_; }
    int app_height() const { return app_height_; }
    int client_width() const { return client_width_; }
    int client_height() const { return client_height_; }
    int refresh_rate() const { return refresh_rate_; }
    int drawing_depth() const { return drawing_depth_; }
    bool scene_begun() const { return scene_begun_; }
    bool windowed() const { return windowed_; }
    const Rect& content_rect() const { return content_; }
    D3dScreenImage* screen() const { return screen_.get(); }
    const std::set<MemoryImage*>& textured_images() const { return textured_images_; }
    const std::set<RTImage*>& rt_images() const { return rt_images_; }
    const std::shared_ptr<BaseCursorDrawer>& cursor_drawer() const { return cursor_drawer_; }
    Point cursor_position() const;
    std::recursive_mutex& critical_section() { return critical_section_; }

private:
    bool fill_is_clear(const Color& colour, int mode, Graphics* g);
    bool draws_opaque(Image* source, const Color& colour, int mode, Graphics* g);
    // The image's texture data after the common steps of an image draw;
    // null when nothing is to be drawn.
    class TextureData* begin_image_draw(Image* source, int mode, Graphics* g, bool smooth);
    void draw_untextured(D3DPRIMITIVETYPE type, int primitives, const orvex::g::d3d::_D3DTLVERTEX* vertices,
                         int mode, Graphics* g);
    void draw_triangle_list(bool transformed, const TriVertex (*triangles)[3], int count, const Color& colour,
                            int mode, Image* source, Graphics* g, float offset_x, float offset_y, bool smooth,
                            const float params[8]);

    HWND window_ = nullptr;
    int app_width_ = 640;
    int app_height_ = 480;
    int client_width_ = 0;
    int client_height_ = 0;
    int refresh_rate_ = 60;
    int drawing_depth_ = 0;
    IDirect3D9* direct3d_ = nullptr;
    D3DVIEWPORT9 viewport_{0, 0, 0, 0, 0.0f, 1.0f};
    Rect content_;
    bool scene_begun_ = false;
    // No drawn frame was presented since the device was made or lost its surfaces.
    bool picture_lost_ = true;
    bool windowed_ = true;
    std::set<MemoryImage*> textured_images_;
    std::set<RTImage*> rt_images_;
    int ms_per_frame_ = 16;
    std::recursive_mutex critical_section_;
    std::atomic<std::uint64_t> cursor_{0};
    SexyAppBase* app_ = nullptr;
    // This interface set the stand-in's draw observer (writing to its app's
    // frame log) and clears it when it goes, without asking the app again.
    bool observes_draws_ = false;
    orvex::g::d3d::Device device_;
    std::shared_ptr<BaseCursorDrawer> cursor_drawer_;
    std::unique_ptr<D3dScreenImage> screen_;
    std::unique_ptr<orvex::g::d3d::BatchRenderer<orvex::g::d3d::_D3DTLVERTEX>> frame_batch_;
    // Frame counters: the device's counts when they were last cleared.
    int base_triangles_ = 0;
    int base_draw_calls_ = 0;
    int base_state_changes_ = 0;
};

} // namespace Sexy
