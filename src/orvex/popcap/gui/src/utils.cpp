/*
 * Gathers helpers for fitting sizes, splitting paths, drawing images, rendering controls or the
 * screen into images, and shifting colours. The drawing helpers come in layers: alpha and centred
 * variants turn their arguments into a colour or a pivot and hand over to a coloured one, which
 * adds the translation of the Graphics and blits to its target image. Controls and the screen are
 * captured by making an image and then drawing the widgets into it. The application object is a
 * global that may be null, so it is tested before its fields are read.
 */
#include "orvex/popcap/utils.h"

#include "orvex/popcap/Control.h"
#include "orvex/popcap/Skin.h"
#include "orvex/popcap/a3d/Animation.h"

#include <d3d/framework/D3DImage.h>

#include <m/clock.h>
#include <m/exception.h>
#include <sexy/Graphics.h>
#include <sexy/MemoryImage.h>
#include <sexy/SexyAppBase.h>
#include <sexy/SexyMatrix.h>
#include <sexy/SysFont.h>
#include <sexy/Widget.h>
#include <sexy/WidgetManager.h>

#include <win/user.h>

#include <algorithm>
#include <cmath>

namespace orvex::popcap {

Sexy::SexyAppBase* app_base() { return Sexy::gSexyAppBase; }

math::Point2<int> content_offset() {
    if (!Sexy::gSexyAppBase) return {};
    return {Sexy::gSexyAppBase->mContentOffset.mX, Sexy::gSexyAppBase->mContentOffset.mY};
}

math::Dimensions2<int> application_dimensions() {
    if (Sexy::gSexyAppBase) return {Sexy::gSexyAppBase->mWidth, Sexy::gSexyAppBase->mHeight};
    return {content_dimensions().first, content_dimensions().second};
}

// Picks one of 101 evenly spaced values, both ends included: for a range of 2 to 4, r = 250 leaves
// 48 and gives 2.96. An empty or reversed range gives min.
float random_in_range(float min, float max) {
    if (!(max > min)) return min;
    const unsigned r = Sexy::gSexyAppBase ? Sexy::gSexyAppBase->mMTRand.Next() : static_cast<unsigned>(std::rand());
    return min + (max - min) * static_cast<float>(r % 101) / 100.0f;
}

bool makes_progress(float speed) { return speed > 0.0f && std::isfinite(speed); }

void next_power_of_two(unsigned& value) {
    // 0x80000000 is the largest power of two that fits; beyond it the shift would reach 0 and the
    // loop would not end, so such values stay as they are. Otherwise 800 becomes 1024, 1024 stays
    // and 0 becomes 1.
    if (value > 0x80000000u) return;
    unsigned p = 1;
    while (p < value) p <<= 1;
    value = p;
}

Sexy::Color white_with_alpha(float alpha) {
    // Clamping first keeps the result within 0 to 255; an alpha of 0.5 gives 128.
    alpha = std::clamp(alpha, 0.0f, 1.0f);
    return Sexy::Color(255, 255, 255, static_cast<int>(alpha * 255.0f + 0.5f));
}

bool closer_to_screen_aspect(float a, float b) {
    const int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
    // Without a usable screen height the shape is taken as 4:3. A tie gives false.
    const float screen = height > 0 ? static_cast<float>(width) / static_cast<float>(height) : 4.0f / 3.0f;
    return std::fabs(a - screen) < std::fabs(b - screen);
}

// Scales inner up or down to the largest size of the same shape that fits in outer, then centres
// it. With outer 800 by 600 and inner 400 by 200 the factor is min(2, 3) = 2, so inner becomes 800
// by 400 and offset {0, 100}. An inner with a side of 0 or less is centred unscaled, since the
// sides are divisors.
void fit_dimensions(const math::Dimensions2<int>& outer, math::Dimensions2<int>& inner, math::Point2<int>& offset) {
    if (inner.width <= 0 || inner.height <= 0) {
        offset = {(outer.width - inner.width) / 2, (outer.height - inner.height) / 2};
        return;
    }
    const float s = std::min(static_cast<float>(outer.width) / static_cast<float>(inner.width),
                             static_cast<float>(outer.height) / static_cast<float>(inner.height));
    inner = {static_cast<int>(static_cast<float>(inner.width) * s + 0.5f),
             static_cast<int>(static_cast<float>(inner.height) * s + 0.5f)};
    offset = {(outer.width - inner.width) / 2, (outer.height - inner.height) / 2};
}

void fit_dimensions(const math::Dimensions2<float>& outer, math::Dimensions2<float>& inner,
                    math::Point2<float>& offset) {
    if (inner.width > 0 && inner.height > 0) {
        const float s = std::min(outer.width / inner.width, outer.height / inner.height);
        inner = {inner.width * s, inner.height * s};
    }
    offset = {(outer.width - inner.width) / 2, (outer.height - inner.height) / 2};
}

std::string file_name_of_path(const std::string& path) {
    const std::size_t slash = path.find_last_of("\\/");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Keeps the closing slash, so the folder followed by file_name_of_path gives the path again. A
// path with no slash has an empty folder.
std::string folder_of_path(const std::string& path) {
    const std::size_t slash = path.find_last_of("\\/");
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string stem_of_path(const std::string& path) {
    std::string name = file_name_of_path(path);
    // The last dot counts: "a.tar.gz" gives "a.tar", and ".cfg" gives an empty stem.
    const std::size_t dot = name.rfind('.');
    if (dot != std::string::npos) name.resize(dot);
    return name;
}

std::shared_ptr<Sexy::MemoryImage> create_rt_image(int width, int height) {
    auto image = std::make_shared<Sexy::RTImage>();
    image->Create(std::max(width, 1), std::max(height, 1));
    return image;
}

std::shared_ptr<Sexy::MemoryImage> copy_to_memory_image(Sexy::Image* image) {
    if (!image) return {};
    auto copy = std::make_shared<Sexy::MemoryImage>(image->GetWidth(), image->GetHeight());
    copy->Clear();
    Sexy::Graphics g(copy.get());
    g.DrawImage(image, 0, 0);
    return copy;
}

void set_widget_manager_recursive(Sexy::Widget* widget, Sexy::WidgetManager* manager) {
    if (!widget) return;
    widget->mWidgetManager = manager;
    for (Sexy::Widget* child : widget->GetWidgets()) set_widget_manager_recursive(child, manager);
}

namespace {

void draw_control_into(Control* control, Sexy::MemoryImage* image) {
    Sexy::Widget* widget = control->widget();
    // A control outside any window has no widget manager, so the application's is lent to its
    // whole tree for the drawing and taken back afterwards. A control that has its own is left
    // alone, or that manager would be wiped at the end.
    const bool lend = widget->GetWidgetManager() == nullptr && Sexy::gSexyAppBase &&
                      Sexy::gSexyAppBase->mWidgetManager;
    if (lend) set_widget_manager_recursive(widget, Sexy::gSexyAppBase->mWidgetManager);
    {
        Sexy::Graphics g(image);
        control->draw_to(g, 0, 0);
    }
    if (lend) set_widget_manager_recursive(widget, nullptr);
}

} // namespace

// A control of no size still gives a 1 by 1 image here, while create_control_rt_image returns an
// empty pointer.
std::shared_ptr<Sexy::MemoryImage> create_control_image(Control* control) {
    if (!control) return {};
    const math::Dimensions2<int> size = control->dimensions();
    auto image = std::make_shared<Sexy::MemoryImage>(std::max(size.width, 1), std::max(size.height, 1));
    image->Clear();
    draw_control_into(control, image.get());
    return image;
}

std::shared_ptr<Sexy::MemoryImage> create_control_rt_image(Control* control) {
    if (!control) return {};
    const math::Dimensions2<int> size = control->dimensions();
    if (size.width <= 0 || size.height <= 0) return {};
    std::shared_ptr<Sexy::MemoryImage> image = create_rt_image(size.width, size.height);
    image->begin_draw();
    draw_control_into(control, image.get());
    image->end_draw();
    return image;
}

namespace {

// Draws the widgets into an image of the application's size or, when exact is false, of the next
// powers of two: 800 by 600 becomes 1024 by 1024, and the clip rectangle keeps the drawing to the
// top left 800 by 600. Without an application the image is 1 by 1 and nothing is drawn into it.
std::shared_ptr<Sexy::MemoryImage> capture(bool exact) {
    Sexy::SexyAppBase* app = Sexy::gSexyAppBase;
    unsigned w = app ? static_cast<unsigned>(app->mWidth) : 1u, h = app ? static_cast<unsigned>(app->mHeight) : 1u;
    if (!exact) {
        next_power_of_two(w);
        next_power_of_two(h);
    }
    std::shared_ptr<Sexy::MemoryImage> image = create_rt_image(static_cast<int>(w), static_cast<int>(h));
    if (app && app->mWidgetManager) {
        image->begin_draw();
        Sexy::Graphics g(image.get());
        if (exact) g.SetLinearBlend(true);
        else g.SetClipRect(0, 0, app->mWidth, app->mHeight);
        app->mWidgetManager->DrawWidgetsTo(&g);
        image->end_draw();
    }
    return image;
}

} // namespace

std::shared_ptr<Sexy::MemoryImage> capture_screen_to_rt_image() { return capture(false); }
std::shared_ptr<Sexy::MemoryImage> capture_screen_to_rt_image_exact() { return capture(true); }

// image must have exactly the application's size, or this throws. The shot may be larger because
// its sides are powers of two; drawn at 0, 0, its unused right and bottom parts fall outside
// image. If the shot yields no bits, image is left as it was.
void capture_screen(Sexy::MemoryImage* image) {
    ORVEX_PROFILE("capture_screen");
    Sexy::SexyAppBase* app = Sexy::gSexyAppBase;
    if (!image || !app || image->GetWidth() != app->mWidth || image->GetHeight() != app->mHeight)
        throw_runtime_error(ORVEX_HERE, "Attempt to capture the screen in the invalid size of the image");
    std::shared_ptr<Sexy::MemoryImage> shot = capture_screen_to_rt_image();
    if (!shot || !shot->GetBits()) return;
    Sexy::MemoryImage copy(shot->GetWidth(), shot->GetHeight());
    copy.SetBits(shot->GetBits(), shot->GetWidth(), shot->GetHeight());
    ORVEX_PROFILE("g.DrawImage(&dd_image, 0, 0)");
    Sexy::Graphics g(image);
    g.DrawImage(&copy, 0, 0);
}

void draw_image_colored(Sexy::Image* image, Sexy::Graphics* g, int x, int y, const Sexy::Color& colour,
                        int draw_mode) {
    if (!image || !g || !g->mDestImage) return;
    // Blt is called on the target image directly, so the translation, rounding and clipping are
    // done here by hand.
    Sexy::Image* dest = g->mDestImage;
    const int dx = static_cast<int>(g->mTransX + static_cast<float>(x) + 0.5f);
    const int dy = static_cast<int>(g->mTransY + static_cast<float>(y) + 0.5f);
    const Sexy::Rect placed(dx, dy, image->GetWidth(), image->GetHeight());
    const Sexy::Rect visible =
        placed.Intersection(Sexy::Rect(0, 0, dest->GetWidth(), dest->GetHeight())).Intersection(g->GetClipRect());
    if (visible.mWidth < 1 || visible.mHeight < 1) return;
    g->mDestImage->SetGraphics(g);
    // Cutting the left or top of the placed rectangle moves the start of the source by the same
    // amount: at dx = -5 the visible part begins at 0 and the source at 5.
    const Sexy::Rect source(visible.mX - dx, visible.mY - dy, visible.mWidth, visible.mHeight);
    dest->Blt(image, visible.mX, visible.mY, source, colour, draw_mode);
}

void draw_image_alpha(Sexy::Image* image, Sexy::Graphics* g, int x, int y, float alpha, int draw_mode) {
    if (alpha <= 0) return;
    draw_image_colored(image, g, x, y, white_with_alpha(alpha), draw_mode);
}

void draw_image(Sexy::Image* image, Sexy::Graphics* g, int x, int y) { draw_image_alpha(image, g, x, y, 1.0f, 0); }
void draw_image(const std::shared_ptr<Sexy::Image>& image, Sexy::Graphics* g, int x, int y) {
    draw_image(image.get(), g, x, y);
}

void draw_image_scaled(Sexy::Image* image, Sexy::Graphics* g, int x, int y, const Sexy::Color& colour, float scale,
                       int draw_mode) {
    if (!image || !g || !g->mDestImage || scale <= 0) return;
    if (scale == 1.0f) {
        draw_image_colored(image, g, x, y, colour, draw_mode);
        return;
    }
    g->mDestImage->SetGraphics(g);
    const Sexy::Rect dest(static_cast<int>(g->mTransX + static_cast<float>(x) + 0.5f),
                          static_cast<int>(g->mTransY + static_cast<float>(y) + 0.5f),
                          static_cast<int>(scale * static_cast<float>(image->GetWidth()) + 0.5f),
                          static_cast<int>(scale * static_cast<float>(image->GetHeight()) + 0.5f));
    g->mDestImage->StretchBlt(image, dest, image->GetRect(), g->GetClipRect(), colour, draw_mode, false);
}

void draw_image_scaled_alpha(Sexy::Image* image, Sexy::Graphics* g, int x, int y, float alpha, float scale,
                             int draw_mode) {
    if (alpha <= 0 || scale <= 0) return;
    draw_image_scaled(image, g, x, y, white_with_alpha(std::min(alpha, 1.0f)), scale, draw_mode);
}

void draw_image_f(Sexy::Image* image, Sexy::Graphics* g, float x, float y, const Sexy::Color& colour,
                  int draw_mode) {
    if (!image || !g || !g->mDestImage) return;
    g->mDestImage->SetGraphics(g);
    g->mDestImage->BltF(image, g->mTransX + x, g->mTransY + y, image->GetRect(), g->GetClipRect(), colour, draw_mode);
}

void draw_image_rotated(Sexy::Image* image, Sexy::Graphics* g, float x, float y, const Sexy::Color& colour,
                        float angle, float centre_x, float centre_y, int draw_mode) {
    if (!image || !g || !g->mDestImage) return;
    g->mDestImage->SetGraphics(g);
    // The angle changes sign on the way, so a positive angle here is a negative one for
    // BltRotated.
    g->mDestImage->BltRotated(image, g->mTransX + x, g->mTransY + y, image->GetRect(), g->GetClipRect(), colour,
                              draw_mode, -angle, centre_x, centre_y);
}

void draw_image_rotated_alpha(Sexy::Image* image, Sexy::Graphics* g, float x, float y, float alpha, float angle,
                              float centre_x, float centre_y, int draw_mode) {
    if (alpha <= 0) return;
    draw_image_rotated(image, g, x, y, white_with_alpha(std::min(alpha, 1.0f)), angle, centre_x, centre_y,
                       draw_mode);
}

void draw_image_rotated_centered(Sexy::Image* image, Sexy::Graphics* g, float x, float y,
                                 const Sexy::Color& colour, float angle, int draw_mode) {
    // The null test must come before the size is read. Whole-number division then puts the centre
    // of an image 15 wide at 7.
    if (!image) return;
    draw_image_rotated(image, g, x, y, colour, angle, static_cast<float>(image->GetWidth() / 2),
                       static_cast<float>(image->GetHeight() / 2), draw_mode);
}

void draw_image_rotated_centered_alpha(Sexy::Image* image, Sexy::Graphics* g, float x, float y, float alpha,
                                       float angle, int draw_mode) {
    if (alpha <= 0) return;
    draw_image_rotated_centered(image, g, x, y, white_with_alpha(std::min(alpha, 1.0f)), angle, draw_mode);
}

void draw_image_stretched(Sexy::Image* image, Sexy::Graphics* g, int x, int y, int width, int height) {
    if (!image || !g || width == 0 || height == 0) return;
    g->DrawImage(image, x, y, width, height);
}

void draw_image_scaled_xy(Sexy::Image* image, Sexy::Graphics* g, float x, float y, float sx, float sy,
                          const Sexy::Color& colour, int draw_mode) {
    if (!image || !g) return;
    // The caller's draw mode, colour and colourising switch are saved here and put back at the
    // end, so later drawing with the same Graphics is not affected.
    const int mode = g->GetDrawMode();
    const Sexy::Color saved = g->GetColor();
    const bool colourise = g->GetColorizeImages();
    g->SetDrawMode(draw_mode);
    g->SetColor(colour);
    g->SetColorizeImages(true);
    const float w = static_cast<float>(image->GetWidth()), h = static_cast<float>(image->GetHeight());
    Sexy::SexyTransform2D transform;
    transform.Translate(-w / 2, -h / 2);
    transform.Scale(sx, sy);
    transform.Translate(sx * w, sy * h);
    transform.Translate(x, y);
    g->DrawImageTransformF(image, transform, 0, 0);
    g->SetDrawMode(mode);
    g->SetColor(saved);
    g->SetColorizeImages(colourise);
}

namespace {

// Puts alpha in the top byte, then red, green and blue: opaque red is 0xFFFF0000. Each channel
// must be from 0 to 255, or its bits run into its neighbour's.
std::uint32_t packed(const Sexy::Color& c) {
    return (static_cast<std::uint32_t>(c.mAlpha) << 24) | (static_cast<std::uint32_t>(c.mRed) << 16) |
           (static_cast<std::uint32_t>(c.mGreen) << 8) | static_cast<std::uint32_t>(c.mBlue);
}

Sexy::TriVertex vertex(math::Point2<float> p, float u, float v, std::uint32_t colour) {
    Sexy::TriVertex t;
    t.x = p.x;
    t.y = p.y;
    t.z = 0;
    t.rhw = 1;
    t.u = u;
    t.v = v;
    t.color = colour;
    return t;
}

} // namespace

// The corners go round the quad: 0 takes the image's top left, 1 its top right, 2 its bottom right
// and 3 its bottom left. The two triangles share the diagonal from 0 to 2. The colour travels in
// the vertices, so the draw mode is the one setting to restore.
void draw_image_quad(Sexy::Image* image, Sexy::Graphics* g, const math::Point2<float> corners[4],
                     const Sexy::Color& colour, int draw_mode) {
    if (!image || !g) return;
    const int mode = g->GetDrawMode();
    g->SetDrawMode(draw_mode);
    const std::uint32_t c = packed(colour);
    const Sexy::TriVertex triangles[2][3] = {
        {vertex(corners[0], 0, 0, c), vertex(corners[1], 1, 0, c), vertex(corners[2], 1, 1, c)},
        {vertex(corners[0], 0, 0, c), vertex(corners[3], 0, 1, c), vertex(corners[2], 1, 1, c)}};
    g->DrawTrianglesTex(image, triangles, 2);
    g->SetDrawMode(mode);
}

// alpha has to be from 0 to 1, as it is not clamped here and packed() gives it eight bits.
void draw_image_quad_alpha(Sexy::Image* image, Sexy::Graphics* g, const math::Point2<float> corners[4],
                           float alpha, int draw_mode) {
    draw_image_quad(image, g, corners, Sexy::Color(255, 255, 255, static_cast<int>(alpha * 255.0f + 0.5f)),
                    draw_mode);
}

// Draws the source part of the image through a matrix with perspective. The part lies flat with
// its top left at the origin and z = 0, so row 2 of m plays no role. Points are row vectors, which
// puts the shift in row 3.
void DrawImageTransform3F(Sexy::Graphics* g, Sexy::Image* image, const Sexy::Rect& source, const float m[4][4]) {
    ORVEX_PROFILE("DrawImageTransform3F");
    if (!g || !image || image->GetWidth() <= 0 || image->GetHeight() <= 0) return;
    const float W = static_cast<float>(image->GetWidth()), H = static_cast<float>(image->GetHeight());
    // Texture coordinates are fractions of the whole image: source pixels 32 to 64 of 128 give
    // 0.25 to 0.5.
    const float left = static_cast<float>(source.mX) / W, right = static_cast<float>(source.mX + source.mWidth) / W;
    const float top = static_cast<float>(source.mY) / H, bottom = static_cast<float>(source.mY + source.mHeight) / H;
    const float w = static_cast<float>(source.mWidth), h = static_cast<float>(source.mHeight);
    auto make = [&](float x, float y, float u, float v) {
        const float tx = x * m[0][0] + y * m[1][0] + m[3][0];
        const float ty = x * m[0][1] + y * m[1][1] + m[3][1];
        const float tw = x * m[0][3] + y * m[1][3] + m[3][3];
        Sexy::TriVertex t;
        // The division by tw gives the perspective, so tw must not be 0; rhw carries 1 / tw so
        // that the texture follows it too. The half pixel lines texels up with pixel centres,
        // which lie at whole coordinates.
        t.x = tx / tw - 0.5f;
        t.y = ty / tw - 0.5f;
        t.z = 0;
        t.rhw = 1.0f / tw;
        t.u = u;
        t.v = v;
        t.color = 0xFFFFFFFFu;
        return t;
    };
    const Sexy::TriVertex triangles[2][3] = {
        {make(0, 0, left, top), make(w, 0, right, top), make(0, h, left, bottom)},
        {make(w, h, right, bottom), make(0, h, left, bottom), make(w, 0, right, top)}};
    g->DrawTrianglesTex(image, triangles, 2);
}

// Hue comes out as a fraction of a turn and intensity as the mean in the units of the input. Pure
// green of 255 gives i = 85, s = 1 and a ratio of -0.5, which is a third of a turn, so h is about
// 0.333. Greys and black get a hue of 0.
void rgb_to_hsi(double r, double g, double b, double& h, double& s, double& i) {
    i = (r + g + b) / 3.0;
    s = i > 0 ? 1.0 - std::min({r, g, b}) / i : 0.0;
    if (s == 0) {
        h = 0;
        return;
    }
    const double denominator = std::sqrt((r - g) * (r - g) + (r - b) * (g - b));
    double ratio = denominator > 0 ? ((r - g) + (r - b)) / 2.0 / denominator : 1.0;
    // Rounding can push the ratio just past 1, where acos would give NaN.
    ratio = std::clamp(ratio, -1.0, 1.0);
    const double theta = std::acos(ratio);
    const double turn = 6.2831855f;
    // acos covers half a turn; when blue exceeds green the hue lies in the other half, so the
    // angle is taken from the full turn.
    h = g >= b ? theta / turn : (turn - theta) / turn;
}

// In each third of the colour circle one channel gets the smallest share, (1 - s) / 3, the next
// follows from the angle, and the last is what remains of 1, so it must be worked out last.
// Multiplying by 3 * i turns shares into channel values. With h, s and i at 1/3, 1 and 1/3 the
// second branch gives pure green: r = 0, g = 1, b = 0.
void hsi_to_rgb(double h, double s, double i, double& r, double& g, double& b) {
    const double turn = 6.2831855f, third = 1.0471976f;
    auto ratio = [&](double hue) {
        const double H = hue * turn;
        return s * std::cos(H) / std::cos(third - H);
    };
    if (h < 1.0 / 3.0) {
        b = (1 - s) / 3;
        r = (1 + ratio(h)) / 3;
        g = 1 - (r + b);
    } else if (h < 2.0 / 3.0) {
        h -= 1.0 / 3.0;
        r = (1 - s) / 3;
        g = (1 + ratio(h)) / 3;
        b = 1 - (r + g);
    } else {
        h -= 2.0 / 3.0;
        g = (1 - s) / 3;
        b = (1 + ratio(h)) / 3;
        r = 1 - (g + b);
    }
    r *= 3 * i;
    g *= 3 * i;
    b *= 3 * i;
}

// Returns a shifted copy. dh counts in turns, ds on a scale of 0 to 1 and di on a scale of 0 to
// 255.
std::shared_ptr<Sexy::MemoryImage> shift_image_hsi(Sexy::Image* image, double dh, double ds, double di) {
    if (!image) return {};
    const int w = image->GetWidth(), h = image->GetHeight();
    auto result = std::make_shared<Sexy::MemoryImage>(std::max(w, 1), std::max(h, 1));
    Sexy::Image::Lock source(image, image->GetRect(), 1);
    Sexy::Image::Lock target(result.get(), result->GetRect(), 2);
    if (!source.mBits || !target.mBits) return result;
    for (int y = 0; y < h; ++y) {
        // mPitch counts bytes, so the start of a row is found through a char pointer.
        const auto* in = reinterpret_cast<const std::uint32_t*>(reinterpret_cast<const char*>(source.mBits) +
                                                               y * source.mPitch);
        auto* out = reinterpret_cast<std::uint32_t*>(reinterpret_cast<char*>(target.mBits) + y * target.mPitch);
        for (int x = 0; x < w; ++x) {
            const std::uint32_t p = in[x];
            // A fully transparent pixel shows no colour, so it is copied unchanged.
            if ((p >> 24) == 0) {
                out[x] = p;
                continue;
            }
            double hue = 0, sat = 0, inten = 0;
            rgb_to_hsi((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF, hue, sat, inten);
            hue += dh;
            sat += ds;
            inten += di;
            // One step brings the hue back into range, 0.9 + 0.3 = 1.2 becoming 0.2, so dh has to
            // stay within -1 to 1.
            if (hue < 0) hue += 1;
            else if (hue > 1) hue -= 1;
            sat = std::clamp(sat, 0.0, 1.0);
            inten = std::clamp(inten, 0.0, 255.0);
            // Channels as fractions of the whole (an intensity of a third), then scaled.
            double r = 0, g = 0, b = 0;
            hsi_to_rgb(hue, sat, 1.0 / 3.0, r, g, b);
            auto channel = [&](double v) {
                // A strong, bright colour can pass the top: a share of 1 at intensity 100 gives
                // 300, which is held at 255. Fractions are cut off, not rounded.
                return static_cast<std::uint32_t>(std::clamp(static_cast<int>(v * inten * 3), 0, 255));
            };
            out[x] = (p & 0xFF000000u) | (channel(r) << 16) | (channel(g) << 8) | channel(b);
        }
    }
    return result;
}

std::shared_ptr<Sexy::SysFont> SysFontCache::font(const std::string& face, int point_size) {
    // The lookup makes an empty slot for a new face and size. Holding it by reference stores the
    // new font in the cache, so later calls share it.
    std::shared_ptr<Sexy::SysFont>& slot = fonts_[face][point_size];
    if (!slot) slot = std::make_shared<Sexy::SysFont>(face, point_size, false, false, false);
    return slot;
}

SysFontCache& sys_font_cache() {
    static SysFontCache cache;
    return cache;
}

A3DCursorDrawer::A3DCursorDrawer(std::shared_ptr<orvex::popcap::a3d::Animation> animation)
    : animation_(std::move(animation)) {}
A3DCursorDrawer::~A3DCursorDrawer() = default;

void A3DCursorDrawer::update(float seconds) { time_ += seconds; }

// Shows the animation at the time that update() has summed up. Drawing does not move time on, so
// without update() the cursor stays on one frame.
void A3DCursorDrawer::draw(Sexy::Graphics* g, int x, int y) {
    if (!animation_ || !g) return;
    animation_->render_at(*g, static_cast<float>(x), static_cast<float>(y), time_, 1.0f,
                          Sexy::Color(255, 255, 255, 255));
}

} // namespace orvex::popcap
