/*
 * Creates the drawing operations on the heap and destroys them again, through one shared context
 * object. Each operation obtained from a new_ function belongs to the caller until it is handed to
 * release_op, once.
 */
#include "m/exception.h"
#include "m/g/raster/op.h"

namespace orvex::g {

void not_implemented() { throw orvex::Exception("NOT IMPLEMENTED"); }

// The context is built on the first call, and the language makes that initialisation happen once
// even with several threads.
ImageContext& ImageContext::instance() {
    static ImageContext context;
    return context;
}

UOpFillStd* ImageContext::new_fill(std::uint32_t colour) { return new UOpFillStd(colour); }

OpAssignStd* ImageContext::new_assign() { return new OpAssignStd(); }

OpDrawStd* ImageContext::new_draw() { return new OpDrawStd(); }

BOpAlphaK* ImageContext::new_alpha_k(std::uint32_t alpha) { return new BOpAlphaK(alpha); }

UOpHLineStd* ImageContext::new_hline(std::uint32_t colour, const math::Point2<int>* start, int length,
                                     std::uint32_t pattern) {
    return new UOpHLineStd(colour, start ? *start : math::Point2<int>{}, length, pattern);
}

UOpVLineStd* ImageContext::new_vline(std::uint32_t colour, const math::Point2<int>* start, int length,
                                     std::uint32_t pattern) {
    return new UOpVLineStd(colour, start ? *start : math::Point2<int>{}, length, pattern);
}

// end_points is either null, which gives four zeros, or an array of at least four floats.
UOpLineStd* ImageContext::new_line(std::uint32_t colour, const float* end_points, std::uint32_t extra) {
    const float zero[4] = {0, 0, 0, 0};
    const float* e = end_points ? end_points : zero;
    return new UOpLineStd(colour, e[0], e[1], e[2], e[3], extra);
}

void ImageContext::release_op(Op* op) { delete op; }

}  // namespace orvex::g
