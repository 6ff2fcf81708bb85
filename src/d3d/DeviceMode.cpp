/*
 * Turns a mode request into a concrete mode by trying the adapter's devices in list order and
 * keeping the first that fits. create() finds the adapter and hands each device to try_device(),
 * which settles the pixel format first, because the refresh rate, multisampling and depth format
 * are all looked up for that format. Results are written into the object along the way, so a
 * device rejected late leaves values behind that the next attempt overwrites. The device type and
 * pure flag are set only after a device has been accepted.
 */
#include "d3d/DeviceMode.h"

namespace orvex::g::d3d {

namespace {

// Each row is in order of preference. With both R5G6B5 and X8R8G8B8 available, row 0 gives R5G6B5
// and row 1 gives X8R8G8B8; row 2 holds only 16-bit formats and row 3 none.
const std::vector<D3DFORMAT> pixel_formats[4] = {
    {D3DFMT_X1R5G5B5, D3DFMT_R5G6B5, D3DFMT_R8G8B8, D3DFMT_X8R8G8B8},
    {D3DFMT_X8R8G8B8, D3DFMT_R8G8B8, D3DFMT_R5G6B5, D3DFMT_X1R5G5B5},
    {D3DFMT_R5G6B5, D3DFMT_X1R5G5B5},
    {D3DFMT_X8R8G8B8, D3DFMT_R8G8B8},
};

// [depth kind - 1][stencil column]
const std::vector<D3DFORMAT> depth_table[2][6] = {
    {
        {D3DFMT_D16, D3DFMT_D24X8, D3DFMT_D32, D3DFMT_D15S1, D3DFMT_D24X4S4, D3DFMT_D24S8},
        {D3DFMT_D15S1, D3DFMT_D24X4S4, D3DFMT_D24S8},
        {D3DFMT_D15S1, D3DFMT_D24S8, D3DFMT_D24X4S4},
        {D3DFMT_D24S8},
        {D3DFMT_D24X4S4, D3DFMT_D24S8},
        {D3DFMT_D15S1, D3DFMT_D24X4S4, D3DFMT_D24S8},
    },
    {
        {D3DFMT_D32, D3DFMT_D24X8, D3DFMT_D24S8, D3DFMT_D24X4S4, D3DFMT_D16, D3DFMT_D15S1},
        {D3DFMT_D24X4S4, D3DFMT_D24S8, D3DFMT_D15S1},
        {D3DFMT_D24S8, D3DFMT_D24X4S4, D3DFMT_D15S1},
        {D3DFMT_D24S8},
        {D3DFMT_D24X4S4, D3DFMT_D24S8},
        {D3DFMT_D24X4S4, D3DFMT_D24S8, D3DFMT_D15S1},
    },
};

} // namespace

void DeviceMode::create(const DeviceModeRequest& request) {
    trace("--- begin DeviceMode::create() ---");
    trace("askable adapter is %d", int(request.adapter));
    trace("searching for ascable adapter...");
    AdapterCaps* adapter = adapter_caps(request.adapter);
    if (!adapter) ORVEX_THROW(Exception, "d3d::DeviceMode::create. Invalid adapter number.");
    trace("ascable adapter was found");
    trace("- searching for best valid device...");
    for (const auto& device : adapter->devices) {
        trace("checking next device...");
        if (try_device(request, *adapter, *device)) {
            device_type = device->device_type;
            // The wish is dropped without an error when the device lacks the capability, so the
            // flag can be 0 although 1 was asked for.
            pure_device = request.pure_device_wish && (device->caps.DevCaps & D3DDEVCAPS_PUREDEVICE) ? 1 : 0;
            trace("valid device was founded");
            trace("--- end DeviceMode::create() ---");
            return;
        }
        trace("invalid device. skipping...");
    }
    ORVEX_THROW(Exception, "d3d::DeviceMode::create. No one valid Direct3D devices can be found.");
}

// The device must offer a back buffer in this format and the adapter must list the exact size with
// it. Refresh rates are not compared.
bool DeviceMode::has_mode(const AdapterCaps& adapter, const DeviceCaps& device, int w, int h, D3DFORMAT format) {
    if (!device.back_buffer(format)) return false;
    for (const auto& m : adapter.modes)
        if (int(m->width) == w && int(m->height) == h && m->format == format) return true;
    return false;
}

bool DeviceMode::try_device(const DeviceModeRequest& request, const AdapterCaps& adapter, const DeviceCaps& device) {
    trace("checking device type...");
    const int wanted = request.device_type;
    // Requests 1 to 3 need the same device type and 4 needs the reference device; any other value,
    // 0 included, accepts every type.
    if ((wanted >= 1 && wanted <= 3 && device.device_type != wanted) || (wanted == 4 && device.device_type != device_ref))
        return false;
    trace("device type (%d) valid", device.device_type);
    window = request.window;
    trace("searching for valid adapter pixel format...");
    D3DFORMAT format = D3DFMT_UNKNOWN;
    if (!request.full_screen) {
        trace("running in windowed mode...");
        // A window shares the desktop's format, so the desktop mode is tested here and the
        // requested size and pixel format class play no part.
        const D3DFORMAT current = adapter.current_mode.format;
        trace("checking adapter mode...");
        if (has_mode(adapter, device, int(adapter.current_mode.width), int(adapter.current_mode.height), current))
            format = current;
    } else {
        trace("running in fullscreen mode...");
        trace("enumerating pixel formats...");
        // A class outside 0 to 3, such as -1 or 4, falls back to row 2.
        const int row = request.pixel_format_class >= 0 && request.pixel_format_class < 4 ? request.pixel_format_class : 2;
        for (D3DFORMAT f : pixel_formats[row])
            if (has_mode(adapter, device, request.width, request.height, f)) {
                format = f;
                break;
            }
    }
    if (format == D3DFMT_UNKNOWN) return false;
    pixel_format = format;
    trace("selected pixel format is %s", format_name(format).c_str());
    trace("searching for valid adapter mode...");
    width = request.width;
    height = request.height;
    // Rate 0 is the Direct3D default rate, and the value it requires for windowed modes.
    if (!request.full_screen || request.refresh_choice == 0) {
        refresh_rate = 0;
    } else if (request.refresh_choice == 1) {
        refresh_rate = 0;
        // Takes the maximum over matching entries: rates 60, 85 and 75 give 85.
        for (const auto& m : adapter.modes)
            if (int(m->width) == width && int(m->height) == height && m->format == format &&
                int(m->refresh_rate) > refresh_rate)
                refresh_rate = int(m->refresh_rate);
    }
    trace("selected adapter mode is %dx%dx%s@%d", int(width), int(height), format_name(format).c_str(),
          int(refresh_rate));
    full_screen = request.full_screen;
    back_buffer_count = request.back_buffer_count;
    trace("getting capabilities for selected pixel format");
    // Cannot be null here: has_mode() accepted the format only after the same lookup succeeded.
    const BackBufferCaps* back_buffer = device.back_buffer(format);
    trace("searching for valid multisampling type...");
    trace("enumerating multisampling types...");
    multisampling = D3DMULTISAMPLE_NONE;
    // An empty list leaves no multisampling and does not reject the device.
    if (request.multisampling == 1)
        for (int t : back_buffer->multisample_types)
            if (t > int(multisampling)) multisampling = D3DMULTISAMPLE_TYPE(t);
    trace("selected multisampling type is %d", int(multisampling));
    trace("searching for valid depth buffer format...");
    trace("enumerating depth buffer formats...");
    depth_stencil_format = D3DFMT_UNKNOWN;
    if (request.depth_kind == 1 || request.depth_kind == 2) {
        const int column = request.stencil_column >= 0 && request.stencil_column < 6 ? request.stencil_column : 0;
        // The table's order decides, not the device's. For a device with D24S8 and D16, column 0
        // gives D16 for kind 1 and D24S8 for kind 2.
        for (D3DFORMAT f : depth_table[request.depth_kind - 1][column]) {
            bool found = false;
            for (D3DFORMAT d : back_buffer->depth_formats) found = found || d == f;
            if (found) {
                depth_stencil_format = f;
                break;
            }
        }
    }
    // A missing depth format rejects the device unless none was asked for. A kind other than 0, 1
    // or 2 skips the search and so always fails here.
    if (request.depth_kind != 0 && depth_stencil_format == D3DFMT_UNKNOWN) return false;
    trace("selected depth buffer type is %s", format_name(depth_stencil_format).c_str());
    lockable_back_buffer = request.lockable_back_buffer;
    return true;
}

} // namespace orvex::g::d3d
