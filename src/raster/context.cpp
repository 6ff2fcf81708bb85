#include "m/exception.h"
#include "m/g/raster/op.h"

namespace orvex::g {

void not_implemented() { throw orvex::Exception("NOT IMPLEMENTED"); }

ImageContext& ImageContext::instance() {
    static ImageContext context;
    return context;
}

UOpFillStd* ImageContext::new_fill(std::uint32_t colour) { return new UOpFillStd(colour); }

OpAssignStd* ImageContext::new_assign() { return new OpAssignStd(); }

OpDrawStd* ImageContext::new_draw() { return new OpDrawStd(); }

BOpAlphaK* ImageContext::new_alpha_k(std::uint32_t alpha) { return new BOpAlphaK(alpha); }

void ImageContext::release_op(Op* op) { delete op; }

}  // namespace orvex::g
