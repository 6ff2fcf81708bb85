// The drawing side of the 3D interface: the Graphics state as device
// states, the frame defaults, blend modes, the texture filter and the
// drawing operations of the hardware images.
#include "d3d/framework/D3DInterface.h"

#include "d3d/framework/TextureData.h"

#include "sexy/Graphics.h"
#include "sexy/MemoryImage.h"
#include "sexy/SexyAppBase.h"

#include <algorithm>
#include <cstring>

namespace Sexy {

using namespace orvex::g::d3d;

namespace {

// Turns the drawing operations into Direct3D states and primitives. Each operation passes
// pre_draw, which applies the Graphics state and, on the first draw of a frame, opens the scene
// and sets the frame's defaults; when it returns false nothing is drawn. Fills and lines mostly go
// on to draw_untextured, while image draws go through begin_image_draw and then hand over to the
// image's TextureData. Clipped, mirrored, stretched and rotated draws only build a matrix for
// draw_image_transformed. The device keeps its states between draws, so a state changed for one
// draw has to be put back or set again by the next.
bool power_of_two(int v) { return v > 0 && (v & (v - 1)) == 0; }

D3DCOLOR d3d_colour(const Color& c) { return c.ToInt(); }

D3DMATRIX d3d_matrix(const SexyMatrix4& m) {
    D3DMATRIX out;
    static_assert(sizeof(out) == sizeof(m.m));
    // A byte copy, so both types must keep their elements in the same order; the assert checks
    // only the size.
    std::memcpy(&out, m.m, sizeof(out));
    return out;
}

void set_addressing(Device& d, const Graphics* g) {
    // Sampler 0 serves the image and sampler 1 the mask. g must not be null; callers without a
    // Graphics use clamp_addressing.
    set_sampler_state_if(d, 0, D3DSAMP_ADDRESSU, g->mWrapU0 ? D3DTADDRESS_WRAP : D3DTADDRESS_CLAMP);
    set_sampler_state_if(d, 0, D3DSAMP_ADDRESSV, g->mWrapV0 ? D3DTADDRESS_WRAP : D3DTADDRESS_CLAMP);
    set_sampler_state_if(d, 1, D3DSAMP_ADDRESSU, g->mWrapU1 ? D3DTADDRESS_WRAP : D3DTADDRESS_CLAMP);
    set_sampler_state_if(d, 1, D3DSAMP_ADDRESSV, g->mWrapV1 ? D3DTADDRESS_WRAP : D3DTADDRESS_CLAMP);
}

void clamp_addressing(Device& d) {
    for (int stage = 0; stage < 2; ++stage) {
        set_sampler_state_if(d, stage, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
        set_sampler_state_if(d, stage, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
    }
}

// Doesn't touch the shared linear_filter flag, so a caller must bring the flag in line itself, as
// set_linear_filter and pre_draw do.
void set_filters(Device& d, DWORD filter) {
    set_sampler_state_if(d, 0, D3DSAMP_MINFILTER, filter);
    set_sampler_state_if(d, 0, D3DSAMP_MAGFILTER, filter);
    set_sampler_state_if(d, 0, D3DSAMP_MIPFILTER, filter);
}

_D3DTLVERTEX plain_vertex(float x, float y, D3DCOLOR colour) {
    // Depth 0 and a reciprocal w of 1 mean the position is already in screen pixels. The texture
    // coordinates stay 0, as untextured draws have no use for them.
    return _D3DTLVERTEX{x, y, 0.0f, 1.0f, colour, 0, 0.0f, 0.0f, 0.0f, 0.0f};
}

SexyTransform2D translation(float x, float y) {
    SexyTransform2D m;
    m.Translate(x, y);
    return m;
}

} // namespace

void set_linear_filter(Device& device, bool linear) {
    TextureLimits& limits = texture_limits();
    // Trusts the flag and not the device, so the flag must change together with the sampler; if
    // they drift apart, the wrong filter stays in force.
    if (limits.linear_filter == linear) return;
    set_filters(device, linear ? D3DTEXF_LINEAR : D3DTEXF_POINT);
    limits.linear_filter = linear;
}

// ---- State ----

bool D3DInterface::pre_draw(Graphics* g) {
    // The Graphics state is applied on every draw, not just the first. The result is false without
    // a device, while the application is minimised, or when the mask image can't be prepared.
    if (!has_device() || !apply_graphics_state(g)) return false;
    // Stays set until flush or cleanup clears it, so the defaults below run once per frame.
    if (scene_begun_) return true;
    // Opens the scene before the first primitive; flush calls the matching end_drawing.
    begin_drawing();
    Device& d = device_;
    // The resting value for the whole frame: draw_image turns blending off for opaque pictures and
    // must turn it on again, since later draws don't set it.
    set_render_state_if(d, D3DRS_ALPHABLENDENABLE, TRUE);
    set_render_state_if(d, D3DRS_LIGHTING, FALSE);
    set_filters(d, D3DTEXF_POINT);
    set_stage_state_if(d, 0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    set_stage_state_if(d, 0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    set_stage_state_if(d, 0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    set_stage_state_if(d, 0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    set_stage_state_if(d, 0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    set_sampler_state_if(d, 0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
    set_sampler_state_if(d, 0, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
    set_render_state_if(d, D3DRS_DITHERENABLE, TRUE);
    set_render_state_if(d, D3DRS_SPECULARENABLE, FALSE);
    set_render_state_if(d, D3DRS_ZWRITEENABLE, FALSE);
    // With no depth test or depth writes, order alone decides: a later draw covers an earlier one.
    set_render_state_if(d, D3DRS_ZENABLE, FALSE);
    set_render_state_if(d, D3DRS_FILLMODE, D3DFILL_SOLID);
    set_render_state_if(d, D3DRS_ALPHATESTENABLE, TRUE);
    // Together with GREATER, reference 0 drops pixels of alpha 0 and lets alpha 1 and above
    // through.
    set_render_state_if(d, D3DRS_ALPHAREF, 0);
    set_render_state_if(d, D3DRS_ALPHAFUNC, D3DCMP_GREATER);
    // In the application's picture size, not in the window's client size.
    if (g) g->mFrameRect = FRect(0, 0, float(app_width_), float(app_height_));
    scene_begun_ = true;
    // Matches the point filters set above. Were the flag still true from the last frame,
    // set_linear_filter(true) would return early and smooth draws would come out with point
    // filtering.
    texture_limits().linear_filter = false;
    return true;
}

bool D3DInterface::apply_graphics_state(Graphics* g) {
    // Makes pre_draw fail, so draws are dropped while the application is minimised.
    if (app_ && app_->mMinimized) return false;
    Device& d = device_;
    set_render_state_if(d, D3DRS_CLIPPING, TRUE);
    if (g && g->mFogEnabled) {
        set_render_state_if(d, D3DRS_FOGENABLE, TRUE);
        set_render_state_if(d, D3DRS_FOGVERTEXMODE, D3DFOG_EXP);
        set_render_state_if(d, D3DRS_FOGTABLEMODE, D3DFOG_EXP);
        set_render_state_if(d, D3DRS_FOGCOLOR, d3d_colour(g->mFogColor));
        DWORD density;
        // Render states are DWORDs, and the density goes in as the bits of the float: 0.5 becomes
        // 0x3F000000, where a plain conversion would give 0.
        std::memcpy(&density, &g->mFogDensity, sizeof density);
        set_render_state_if(d, D3DRS_FOGDENSITY, density);
        set_render_state_if(d, D3DRS_RANGEFOGENABLE, TRUE);
    } else {
        set_render_state_if(d, D3DRS_FOGENABLE, FALSE);
    }
    if (g && g->mMaskImage) {
        // A mask may be part of another image; climbing to the topmost parent finds the image
        // whose texture is used.
        Image* mask = g->mMaskImage;
        while (mask->mParent) mask = mask->mParent.get();
        auto* memory = dynamic_cast<MemoryImage*>(mask);
        // A mask that can't be prepared cancels the draw, so the picture never appears unmasked.
        if (!memory || !prepare_image(memory)) return false;
        set_texture_if(d, 1, memory->mTextureData->pieces.front().texture);
        set_stage_state_if(d, 1, D3DTSS_TEXCOORDINDEX, 1);
        set_stage_state_if(d, 1, D3DTSS_COLORARG1, D3DTA_TEXTURE);
        set_stage_state_if(d, 1, D3DTSS_COLORARG2, D3DTA_CURRENT);
        // The colour of stage 0 passes through unchanged; only alpha is multiplied by the mask's,
        // so 0.5 under a mask alpha of 0.5 ends as 0.25.
        set_stage_state_if(d, 1, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
        set_stage_state_if(d, 1, D3DTSS_ALPHAARG1, D3DTA_CURRENT);
        set_stage_state_if(d, 1, D3DTSS_ALPHAARG2, D3DTA_TEXTURE);
        set_stage_state_if(d, 1, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    } else {
        // Switches off a mask left by an earlier draw. fill_is_clear and draws_opaque read the
        // disabled colour operation as the sign that no mask is active.
        set_stage_state_if(d, 1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
        set_stage_state_if(d, 1, D3DTSS_COLOROP, D3DTOP_DISABLE);
        set_texture_if(d, 1, nullptr);
    }
    if (g) {
        set_stage_state_if(d, 0, D3DTSS_COLOROP, DWORD(g->mColorOp));
        set_stage_state_if(d, 0, D3DTSS_ALPHAOP, DWORD(g->mAlphaOp));
        set_render_state_if(d, D3DRS_SRCBLEND, DWORD(g->mSrcBlend));
        set_render_state_if(d, D3DRS_DESTBLEND, DWORD(g->mDestBlend));
        set_render_state_if(d, D3DRS_SCISSORTESTENABLE, TRUE);
        const Rect& c = g->mClipRect;
        // Position and size become edges: a clip at 10, 20 of 100 x 50 gives 10, 20, 110, 70.
        d.set_scissor_rect(RECT{c.mX, c.mY, c.mX + c.mWidth, c.mY + c.mHeight});
        set_render_state_if(d, D3DRS_CULLMODE, g->mCullNone ? D3DCULL_NONE : D3DCULL_CCW);
        set_addressing(d, g);
        if (g->mAlphaTest) {
            set_render_state_if(d, D3DRS_ALPHATESTENABLE, TRUE);
            set_render_state_if(d, D3DRS_ALPHAREF, DWORD(g->mAlphaRef));
            set_render_state_if(d, D3DRS_ALPHAFUNC, DWORD(g->mAlphaFunc));
            return true;
        }
        set_render_state_if(d, D3DRS_ALPHATESTENABLE, FALSE);
        return true;
    }
    // Without a Graphics every state set above for one still needs a value, or the last Graphics
    // would leak into this draw: plain alpha blending, no culling, clamped textures and no
    // scissor.
    set_render_state_if(d, D3DRS_CULLMODE, D3DCULL_NONE);
    set_stage_state_if(d, 0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    set_stage_state_if(d, 0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    set_render_state_if(d, D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    set_render_state_if(d, D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    set_render_state_if(d, D3DRS_ALPHATESTENABLE, FALSE);
    clamp_addressing(d);
    set_render_state_if(d, D3DRS_SCISSORTESTENABLE, FALSE);
    return true;
}

void D3DInterface::set_blend_mode(int mode, MemoryImage* image, Graphics* g) {
    Device& d = device_;
    switch (mode) {
    case DRAWMODE_NORMAL:
        // The normal mode keeps the factors of the Graphics, so custom blending works only here;
        // the additive and multiply modes override them.
        set_render_state_if(d, D3DRS_SRCBLEND, g ? DWORD(g->mSrcBlend) : DWORD(D3DBLEND_SRCALPHA));
        set_render_state_if(d, D3DRS_DESTBLEND, g ? DWORD(g->mDestBlend) : DWORD(D3DBLEND_INVSRCALPHA));
        break;
    case DRAWMODE_ADDITIVE:
        // The source scaled by its alpha is added to what is there: 200 at half alpha over 100
        // gives 200.
        set_render_state_if(d, D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        set_render_state_if(d, D3DRS_DESTBLEND, D3DBLEND_ONE);
        break;
    case DRAWMODE_MULTIPLY:
        // What is there is multiplied by the source colour: 0.8 under 0.5 gives 0.4. The source's
        // alpha doesn't weigh in the colour.
        set_render_state_if(d, D3DRS_SRCBLEND, D3DBLEND_ZERO);
        set_render_state_if(d, D3DRS_DESTBLEND, D3DBLEND_SRCCOLOR);
        break;
    // An unknown mode keeps the factors that apply_graphics_state has just set.
    default: break;
    }
    // Untextured draws pass null and leave the addressing alone.
    if (!image) return;
    // Only textures that are powers of two on both sides wrap, and only as a
    // Graphics asks.
    if (g && power_of_two(image->mWidth) && power_of_two(image->mHeight))
        set_addressing(d, g);
    else
        clamp_addressing(d);
}

// ---- Drawing operations ----

void D3DInterface::draw_untextured(D3DPRIMITIVETYPE type, int primitives, const _D3DTLVERTEX* vertices, int mode,
                                   Graphics* g) {
    set_blend_mode(mode, nullptr, g);
    // Removes the texture of the previous image draw. An unset texture reads as white, so
    // modulating leaves the vertex colour.
    set_texture_if(device_, 0, nullptr);
    set_fvf_if(device_, _D3DTLVERTEX::fvf);
    // Counts primitives, not vertices: two for the four vertices of a strip, one for a line.
    device_.draw_primitive_up(type, primitives, vertices, int(sizeof(_D3DTLVERTEX)));
}

// An opaque colour in the normal mode over the plain untextured states
// replaces what lies under it: a clear gives its pixels.
bool D3DInterface::fill_is_clear(const Color& colour, int mode, Graphics* g) {
    // Reads the device's current states, so it is valid only after pre_draw has applied those of
    // this draw.
    Device& d = device_;
    const DWORD src = g ? DWORD(g->mSrcBlend) : DWORD(D3DBLEND_SRCALPHA);
    const DWORD dst = g ? DWORD(g->mDestBlend) : DWORD(D3DBLEND_INVSRCALPHA);
    // At alpha 255 the blend is source x 1 + destination x 0, the source itself. Every further
    // condition rules out a state that would change or drop such a pixel: fog, a mask, a partial
    // write mask, other stage operations. The alpha test may stay on with GREATER and a reference
    // of up to 254, because 255 > 254 passes; with 255 no pixel would.
    return mode == DRAWMODE_NORMAL && colour.mAlpha == 255 && src == D3DBLEND_SRCALPHA &&
           dst == D3DBLEND_INVSRCALPHA && !d.render_state(D3DRS_SEPARATEALPHABLENDENABLE) &&
           d.render_state(D3DRS_BLENDOP) == D3DBLENDOP_ADD && !d.render_state(D3DRS_FOGENABLE) &&
           (!d.render_state(D3DRS_ALPHATESTENABLE) || d.render_state(D3DRS_ALPHAFUNC) == D3DCMP_ALWAYS ||
            (d.render_state(D3DRS_ALPHAFUNC) == D3DCMP_GREATER && d.render_state(D3DRS_ALPHAREF) < 255)) &&
           (d.render_state(D3DRS_COLORWRITEENABLE) & 0xF) == 0xF &&
           d.texture_stage_state(0, D3DTSS_COLOROP) == D3DTOP_MODULATE &&
           d.texture_stage_state(0, D3DTSS_ALPHAOP) == D3DTOP_MODULATE &&
           d.texture_stage_state(0, D3DTSS_COLORARG2) == D3DTA_DIFFUSE &&
           d.texture_stage_state(0, D3DTSS_ALPHAARG2) == D3DTA_DIFFUSE &&
           d.texture_stage_state(0, D3DTSS_COLORARG1) == D3DTA_TEXTURE &&
           d.texture_stage_state(0, D3DTSS_ALPHAARG1) == D3DTA_TEXTURE &&
           d.texture_stage_state(1, D3DTSS_COLOROP) == D3DTOP_DISABLE;
}

void D3DInterface::fill_rect(const Rect& r, const Color& colour, int mode, Graphics* g) {
    if (!pre_draw(g)) return;
    const D3DCOLOR c = d3d_colour(colour);
    if (fill_is_clear(colour, mode, g)) {
        RECT rect{r.mX, r.mY, r.mX + r.mWidth, r.mY + r.mHeight};
        // Cuts the clear to the area the scissor would leave of a quad: a fill from 0 to 100 under
        // a scissor from 50 to 200 clears 50 to 100.
        if (device_.render_state(D3DRS_SCISSORTESTENABLE)) {
            const RECT& s = device_.scissor_rect();
            rect = RECT{std::max(rect.left, s.left), std::max(rect.top, s.top), std::min(rect.right, s.right),
                        std::min(rect.bottom, s.bottom)};
        }
        // A rectangle that lies outside the scissor, or has no size, has crossed or equal edges
        // here and is left out.
        if (rect.left < rect.right && rect.top < rect.bottom) device_.clear(1, &rect, D3DCLEAR_TARGET, c, 0, 1.0f);
        return;
    }
    const float x = float(r.mX), y = float(r.mY), w = float(r.mWidth), h = float(r.mHeight);
    // Direct3D 9 puts pixel centres on whole coordinates, so the edges move by half a pixel: x 10
    // and width 20 span 9.5 to 29.5 and cover exactly pixels 10 to 29. The order top left, top
    // right, bottom left, bottom right forms the strip's two triangles.
    const _D3DTLVERTEX v[4] = {plain_vertex(x - 0.5f, y - 0.5f, c), plain_vertex(x + w - 0.5f, y - 0.5f, c),
                               plain_vertex(x - 0.5f, y + h - 0.5f, c), plain_vertex(x + w - 0.5f, y + h - 0.5f, c)};
    draw_untextured(D3DPT_TRIANGLESTRIP, 2, v, mode, g);
}

void D3DInterface::draw_line(double x1, double y1, double x2, double y2, const Color& colour, int mode, Graphics* g) {
    if (!pre_draw(g)) return;
    const D3DCOLOR c = d3d_colour(colour);
    // No half-pixel shift here: the end points are meant to lie on pixel centres.
    const _D3DTLVERTEX v[2] = {plain_vertex(float(x1), float(y1), c), plain_vertex(float(x2), float(y2), c)};
    draw_untextured(D3DPT_LINESTRIP, 1, v, mode, g);
}

void D3DInterface::fill_polygon(const Point* points, int count, const Rect* clip, const Color& colour, int mode,
                                int offset_x, int offset_y, Graphics* g) {
    // Tested before pre_draw, so a polygon without area doesn't open the frame's scene.
    if (!points || count < 3 || !pre_draw(g)) return;
    const D3DCOLOR c = d3d_colour(colour);
    ClipVertices<_D3DTLVERTEX> list;
    list.reserve(count);
    for (int i = 0; i < count; ++i)
        list.push_back(plain_vertex(float(points[i].mX + offset_x), float(points[i].mY + offset_y), c));
    if (clip) {
        // This path bypasses draw_untextured, so the blend mode and the empty texture must be set
        // here.
        set_blend_mode(mode, nullptr, g);
        set_texture_if(device_, 0, nullptr);
        draw_clipped_fan(float(clip->mX), float(clip->mY), float(clip->mWidth), float(clip->mHeight), list, device_);
        return;
    }
    // A fan shares its first point, so 5 points give 3 triangles. It fills the outline correctly
    // when the polygon is convex.
    draw_untextured(D3DPT_TRIANGLEFAN, count - 2, list.data(), mode, g);
}

TextureData* D3DInterface::begin_image_draw(Image* source, int mode, Graphics* g, bool smooth) {
    auto* memory = dynamic_cast<MemoryImage*>(source);
    // A null source, or one that isn't a MemoryImage, ends the draw here as well.
    if (!memory || !prepare_image(memory)) return nullptr;
    // Must follow pre_draw, which would otherwise overwrite the blend factors and, on a frame's
    // first draw, the filter. Passing the image also picks wrapping or clamping from its size.
    set_blend_mode(mode, memory, g);
    // Copied at every draw, since a change of this flag alone doesn't make prepare_image rebuild
    // the texture data.
    memory->mTextureData->source_one = memory->mSourceOne;
    set_linear_filter(device_, smooth);
    return memory->mTextureData;
}

// A picture without a transparent pixel, drawn opaque in the normal mode,
// covers what lies under it: blending would give its own pixels.
bool D3DInterface::draws_opaque(Image* source, const Color& colour, int mode, Graphics* g) {
    auto* memory = dynamic_cast<MemoryImage*>(source);
    Device& d = device_;
    const DWORD src = g ? DWORD(g->mSrcBlend) : DWORD(D3DBLEND_SRCALPHA);
    const DWORD dst = g ? DWORD(g->mDestBlend) : DWORD(D3DBLEND_INVSRCALPHA);
    // Dirty flags disqualify the image, as its transparency flags may then be out of date. The
    // colour's alpha must be 255 and no mask may be active, because either could make the result
    // translucent.
    return memory && !memory->mFlagsDirty && !memory->mImageModeForced && !memory->mHasTrans &&
           !memory->mHasAlpha && !memory->own_texture() && mode == DRAWMODE_NORMAL && colour.mAlpha == 255 &&
           src == D3DBLEND_SRCALPHA && dst == D3DBLEND_INVSRCALPHA && !d.render_state(D3DRS_SEPARATEALPHABLENDENABLE) &&
           d.texture_stage_state(1, D3DTSS_COLOROP) == D3DTOP_DISABLE;
}

void D3DInterface::draw_image(Image* source, float x, float y, const Rect& source_rect, const Color& colour,
                              int mode, Graphics* g, bool smooth) {
    if (!pre_draw(g)) return;
    TextureData* data = begin_image_draw(source, mode, g, smooth);
    // The device is checked again because preparing the texture works on it and may end without
    // one.
    if (!data || !has_device()) return;
    const bool opaque = draws_opaque(source, colour, mode, g);
    if (opaque) set_render_state_if(device_, D3DRS_ALPHABLENDENABLE, FALSE);
    data->draw(device_, x, y, source_rect, d3d_colour(colour), g);
    // Nothing else turns blending back on before the next frame's defaults; without this line
    // every later translucent draw would come out solid.
    if (opaque) set_render_state_if(device_, D3DRS_ALPHABLENDENABLE, TRUE);
}

void D3DInterface::draw_image_clipped(Image* source, float x, float y, const Rect& source_rect, const Rect& clip,
                                      const Color& colour, int mode, Graphics* g) {
    // The position becomes a translation, and the filter is always linear on this path.
    draw_image_transformed(source, &clip, colour, mode, source_rect, translation(x, y), true, g, 0, 0, false);
}

void D3DInterface::draw_image_mirrored(Image* source, float x, float y, const Rect& source_rect,
                                       const Color& colour, int mode, Graphics* g, bool smooth) {
    SexyTransform2D m;
    // Shifting left by the width before the flip keeps the picture in place: with width 50, column
    // 10 goes to -40, then to 40, and x is added last.
    m.Translate(-float(source_rect.mWidth), 0);
    m.Scale(-1, 1);
    m.Translate(x, y);
    draw_image_transformed(source, nullptr, colour, mode, source_rect, m, smooth, g, 0, 0, false);
}

void D3DInterface::draw_image_stretched(Image* source, const Rect& dest, const Rect& source_rect, const Rect& clip,
                                        const Color& colour, int mode, bool fast, Graphics* g, bool mirror) {
    // Guards the divisions below; an empty source draws nothing.
    if (source_rect.mWidth <= 0 || source_rect.mHeight <= 0) return;
    SexyTransform2D m;
    // Target size over source size: 64 pixels drawn 128 wide give 2.
    const float sx = float(dest.mWidth) / float(source_rect.mWidth);
    const float sy = float(dest.mHeight) / float(source_rect.mHeight);
    if (mirror) {
        // The shift is in source pixels and so comes before the scaling: with width 50 and sx 2,
        // column 10 goes to -40 and then to 80, its mirrored place in a target 100 wide.
        m.Translate(-float(source_rect.mWidth), 0);
        m.Scale(-sx, sy);
    } else {
        m.Scale(sx, sy);
    }
    m.Translate(float(dest.mX), float(dest.mY));
    // fast selects point filtering, otherwise the filter is linear.
    draw_image_transformed(source, &clip, colour, mode, source_rect, m, !fast, g, 0, 0, false);
}

void D3DInterface::draw_image_rotated(Image* source, float x, float y, const Rect& clip, const Color& colour,
                                      int mode, double angle, float centre_x, float centre_y, const Rect& source_rect,
                                      Graphics* g) {
    SexyTransform2D m;
    // The centre is relative to the picture's top left corner. It moves to the origin, the picture
    // turns, and it moves back along with x and y, so the centre lands on the same spot at any
    // angle: centre 32, 32 drawn at 100, 50 stays at 132, 82.
    m.Translate(-centre_x, -centre_y);
    m.RotateRad(float(angle));
    m.Translate(centre_x + x, centre_y + y);
    draw_image_transformed(source, &clip, colour, mode, source_rect, m, true, g, 0, 0, false);
}

void D3DInterface::draw_image_transformed(Image* source, const Rect* clip, const Color& colour, int mode,
                                          const Rect& source_rect, const SexyMatrix3& matrix, bool smooth, Graphics* g,
                                          float x, float y, bool centred) {
    if (!pre_draw(g)) return;
    TextureData* data = begin_image_draw(source, mode, g, smooth);
    if (!data) return;
    // Must come after begin_image_draw, which may have chosen wrapping; a wrapped edge could blend
    // in pixels from the opposite side.
    set_sampler_state_if(device_, 0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
    set_sampler_state_if(device_, 0, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
    data->draw_transformed(device_, matrix, source_rect, d3d_colour(colour), g, clip, x, y, centred);
}

void D3DInterface::draw_triangle_list(bool transformed, const TriVertex (*triangles)[3], int count,
                                      const Color& colour, int mode, Image* source, Graphics* g, float offset_x,
                                      float offset_y, bool smooth, const float p[8]) {
    // Bad or empty input returns before pre_draw and so leaves the frame untouched.
    if (!triangles || count <= 0 || !pre_draw(g)) return;
    TextureData* data = begin_image_draw(source, mode, g, smooth);
    if (!data) return;
    const D3DCOLOR c = d3d_colour(colour);
    // Triangles already in screen space need no matrices; the others get theirs from the Graphics
    // below.
    if (transformed) {
        data->fill_batch_t(*this, triangles, count, c, g, offset_x, offset_y, p[0], p[1], p[2], p[3], p[4], p[5],
                           p[6], p[7]);
        return;
    }
    Device& d = device_;
    // Without a Graphics no matrix is set, and those already on the device apply.
    if (g) {
        d.set_transform(D3DTS_WORLD, d3d_matrix(g->mWorldMatrix));
        d.set_transform(D3DTS_PROJECTION, d3d_matrix(g->mProjectionMatrix));
        d.set_transform(D3DTS_VIEW, d3d_matrix(g->mViewMatrix));
        // Turns on the texture matrix for three coordinates, so D3DTS_TEXTURE0 takes part only in
        // this draw.
        set_stage_state_if(d, 0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT3);
        d.set_transform(D3DTS_TEXTURE0, d3d_matrix(g->mTextureMatrix0));
        if (g->mMaskImage) {
            d.set_transform(D3DTS_TEXTURE1, d3d_matrix(g->mTextureMatrix1));
            set_stage_state_if(d, 1, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT3);
        }
    }
    data->fill_batch_ut(*this, triangles, count, c, g, offset_x, offset_y, p[0], p[1], p[2], p[3], p[4], p[5], p[6],
                        p[7]);
    // Later draws don't set these flags themselves; left on, they would send their texture
    // coordinates through this draw's matrices. Stage 1 is reset even when no mask was used.
    set_stage_state_if(d, 0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE);
    set_stage_state_if(d, 1, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE);
}

void D3DInterface::draw_triangles(const TriVertex (*triangles)[3], int count, const Color& colour, int mode,
                                  Image* source, Graphics* g, float offset_x, float offset_y, bool smooth,
                                  float u_offset, float v_offset, float u_scale, float v_scale, float mask_u_offset,
                                  float mask_v_offset, float mask_u_scale, float mask_v_scale) {
    // The order is fixed by draw_triangle_list, which passes the values on by index: 0 to 3 for
    // the image, 4 to 7 for the mask.
    const float p[8] = {u_offset, v_offset, u_scale, v_scale, mask_u_offset, mask_v_offset, mask_u_scale, mask_v_scale};
    draw_triangle_list(true, triangles, count, colour, mode, source, g, offset_x, offset_y, smooth, p);
}

void D3DInterface::draw_triangles_3d(const TriVertex (*triangles)[3], int count, const Color& colour, int mode,
                                     Image* source, Graphics* g, float offset_x, float offset_y, bool smooth,
                                     float u_offset, float v_offset, float u_scale, float v_scale,
                                     float mask_u_offset, float mask_v_offset, float mask_u_scale,
                                     float mask_v_scale) {
    const float p[8] = {u_offset, v_offset, u_scale, v_scale, mask_u_offset, mask_v_offset, mask_u_scale, mask_v_scale};
    // false sends the vertices through the world, view and projection matrices of the Graphics.
    draw_triangle_list(false, triangles, count, colour, mode, source, g, offset_x, offset_y, smooth, p);
}

} // namespace Sexy
