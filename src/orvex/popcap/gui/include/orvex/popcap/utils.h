// Drawing utilities over the framework graphics: images with an alpha, a
// colour, a draw mode, a scale, a rotation, a stretch, onto a quad or through
// a 4 x 4 transform; snapshots of controls and of the window; small numeric
// and path helpers; a hue / saturation / intensity shift; the system font
// cache; the a3d cursor drawer.
#pragma once

#include <m/geometry.h>
#include <sexy/BaseCursorDrawer.h>
#include <sexy/Color.h>
#include <sexy/Rect.h>

#include <map>
#include <memory>
#include <string>

namespace Sexy {
class Graphics;
class Image;
class MemoryImage;
class SexyAppBase;
class SysFont;
class Widget;
class WidgetManager;
} // namespace Sexy

namespace orvex::popcap::a3d {
class Animation;
}

namespace orvex::popcap {

class Control;

// Application and numbers.
Sexy::SexyAppBase* app_base();
math::Point2<int> content_offset();
// The framework application's window size; without an application the
// content size of the skin settings.
math::Dimensions2<int> application_dimensions();
float random_in_range(float min, float max);
// True for a speed (or a time step) that makes progress: above 0 and finite.
// A motion or fade driven by one that is not would never end.
bool makes_progress(float speed);
void next_power_of_two(unsigned& value);
Sexy::Color white_with_alpha(float alpha);
bool closer_to_screen_aspect(float a, float b);
void fit_dimensions(const math::Dimensions2<int>& outer, math::Dimensions2<int>& inner,
                    math::Point2<int>& offset);
void fit_dimensions(const math::Dimensions2<float>& outer, math::Dimensions2<float>& inner,
                    math::Point2<float>& offset);

// Paths.
std::string file_name_of_path(const std::string& path);
std::string folder_of_path(const std::string& path);
std::string stem_of_path(const std::string& path);

// A render-target image: a memory image whose drawing keeps the larger alpha.
std::shared_ptr<Sexy::MemoryImage> create_rt_image(int width, int height);
// A memory image of the image's size with the image drawn into it at (0, 0);
// empty for a null image.
std::shared_ptr<Sexy::MemoryImage> copy_to_memory_image(Sexy::Image* image);

// Snapshots.
void set_widget_manager_recursive(Sexy::Widget* widget, Sexy::WidgetManager* manager);
std::shared_ptr<Sexy::MemoryImage> create_control_image(Control* control);
std::shared_ptr<Sexy::MemoryImage> create_control_rt_image(Control* control);
std::shared_ptr<Sexy::MemoryImage> capture_screen_to_rt_image();
std::shared_ptr<Sexy::MemoryImage> capture_screen_to_rt_image_exact();
void capture_screen(Sexy::MemoryImage* image);

// Image drawing; nothing for a null image or graphics.
void draw_image_colored(Sexy::Image* image, Sexy::Graphics* g, int x, int y, const Sexy::Color& colour,
                        int draw_mode);
void draw_image_alpha(Sexy::Image* image, Sexy::Graphics* g, int x, int y, float alpha, int draw_mode = 0);
void draw_image(Sexy::Image* image, Sexy::Graphics* g, int x, int y);
void draw_image(const std::shared_ptr<Sexy::Image>& image, Sexy::Graphics* g, int x, int y);
void draw_image_scaled(Sexy::Image* image, Sexy::Graphics* g, int x, int y, const Sexy::Color& colour, float scale,
                       int draw_mode);
void draw_image_scaled_alpha(Sexy::Image* image, Sexy::Graphics* g, int x, int y, float alpha, float scale,
                             int draw_mode);
void draw_image_f(Sexy::Image* image, Sexy::Graphics* g, float x, float y, const Sexy::Color& colour,
                  int draw_mode);
void draw_image_rotated(Sexy::Image* image, Sexy::Graphics* g, float x, float y, const Sexy::Color& colour,
                        float angle, float centre_x, float centre_y, int draw_mode);
void draw_image_rotated_alpha(Sexy::Image* image, Sexy::Graphics* g, float x, float y, float alpha, float angle,
                              float centre_x, float centre_y, int draw_mode);
void draw_image_rotated_centered(Sexy::Image* image, Sexy::Graphics* g, float x, float y,
                                 const Sexy::Color& colour, float angle, int draw_mode);
void draw_image_rotated_centered_alpha(Sexy::Image* image, Sexy::Graphics* g, float x, float y, float alpha,
                                       float angle, int draw_mode);
void draw_image_stretched(Sexy::Image* image, Sexy::Graphics* g, int x, int y, int width, int height);
void draw_image_scaled_xy(Sexy::Image* image, Sexy::Graphics* g, float x, float y, float sx, float sy,
                          const Sexy::Color& colour, int draw_mode);
void draw_image_quad(Sexy::Image* image, Sexy::Graphics* g, const math::Point2<float> corners[4],
                     const Sexy::Color& colour, int draw_mode);
void draw_image_quad_alpha(Sexy::Image* image, Sexy::Graphics* g, const math::Point2<float> corners[4],
                           float alpha, int draw_mode);
// Row-vector 4 x 4 matrix, m[row][column].
void DrawImageTransform3F(Sexy::Graphics* g, Sexy::Image* image, const Sexy::Rect& source, const float matrix[4][4]);

// Colour space.
void rgb_to_hsi(double r, double g, double b, double& h, double& s, double& i);
void hsi_to_rgb(double h, double s, double i, double& r, double& g, double& b);
std::shared_ptr<Sexy::MemoryImage> shift_image_hsi(Sexy::Image* image, double dh, double ds, double di);

// System fonts by face and point size, emptied by the application's destructor.
class SysFontCache {
public:
    std::shared_ptr<Sexy::SysFont> font(const std::string& face, int point_size);
    void clear() { fonts_.clear(); }
    bool empty() const { return fonts_.empty(); }

private:
    std::map<std::string, std::map<int, std::shared_ptr<Sexy::SysFont>>> fonts_;
};
SysFontCache& sys_font_cache();

// An a3d animation as the mouse cursor.
class A3DCursorDrawer : public Sexy::BaseCursorDrawer {
public:
    explicit A3DCursorDrawer(std::shared_ptr<orvex::popcap::a3d::Animation> animation);
    ~A3DCursorDrawer() override;
    void update(float seconds) override;
    void draw(Sexy::Graphics* g, int x, int y) override;
    bool animated() const override { return true; }
    float time() const { return time_; }

private:
    std::shared_ptr<orvex::popcap::a3d::Animation> animation_;
    float time_ = 0;
};

} // namespace orvex::popcap
