// Device modes: what a caller asks for and the concrete mode chosen from
// the capability tree.
#pragma once

#include "d3d/d3d.h"

#include <cstdint>

namespace orvex::g::d3d {

struct DeviceModeRequest {
    HWND window = nullptr;
    std::int32_t adapter = 0;
    std::int32_t width = 640;
    std::int32_t height = 480;
    // Row of the pixel-format table (0 to 3).
    std::int32_t pixel_format_class = 2;
    // 0: the default rate; 1: the highest rate listed for the size and format.
    std::int32_t refresh_choice = 0;
    std::int32_t full_screen = 1;
    // 0 any; 1 HAL software VP only; 2 HAL mixed VP only; 3 HAL hardware VP only; 4 REF only.
    std::int32_t device_type = 0;
    std::int32_t back_buffer_count = 2;
    std::int32_t lockable_back_buffer = 0;
    // 0: none; 1: the highest type the back buffer supports.
    std::int32_t multisampling = 0;
    // 0: no depth buffer; 1 and 2: a depth buffer by the depth table.
    std::int32_t depth_kind = 2;
    std::int32_t stencil_column = 0;
    std::uint8_t pure_device_wish = 0;
};

class DeviceMode {
public:
    HWND window = nullptr;
    std::int32_t adapter = 0;
    std::int32_t width = 640;
    std::int32_t height = 480;
    std::int32_t refresh_rate = 0;
    D3DFORMAT pixel_format = D3DFMT_R5G6B5;
    std::int32_t full_screen = 1;
    std::int32_t device_type = device_hal_software_vp;
    std::int32_t back_buffer_count = 2;
    std::int32_t lockable_back_buffer = 0;
    D3DMULTISAMPLE_TYPE multisampling = D3DMULTISAMPLE_NONE;
    D3DFORMAT depth_stencil_format = D3DFMT_UNKNOWN;
    std::int32_t multithreaded = 0;
    std::uint8_t pure_device = 0;

    // Fills this mode from the best device of the request's adapter; throws
    // orvex::Exception when the adapter is unknown or no device fits.
    void create(const DeviceModeRequest& request);
    bool try_device(const DeviceModeRequest& request, const AdapterCaps& adapter, const DeviceCaps& device);
    static bool has_mode(const AdapterCaps& adapter, const DeviceCaps& device, int width, int height,
                         D3DFORMAT format);
};

} // namespace orvex::g::d3d
