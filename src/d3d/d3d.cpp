/*
 * Creates the process-wide Direct3D 9 object and records what each adapter can do. init() builds
 * one AdapterCaps per adapter through examine_adapter(), which calls DeviceCaps::fill() for each
 * device type, which in turn calls BackBufferCaps::fill() for each back-buffer format the device
 * accepts. fill_pel_equs() is a separate step that maps requested formats to usable ones; it goes
 * through check_format() and so needs the object that init() stores in d3d_p. exit() undoes
 * init(), and the steps report through trace(), which writes to a log channel built on first use.
 */
#include "d3d/d3d.h"

#include <d3d9/standin.h>
#include <dxerr.h>

#include <m/exception.h>
#include <m/log.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace orvex::g::d3d {

// ---- Failures, names, trace ----

void ExcD3d::fill_default_message(char* buf, int size) const noexcept {
    // Passing the text through "%s" keeps percent signs in it literal; a text longer than the
    // buffer is cut and still ends in a null.
    std::snprintf(buf, std::size_t(size), "%s", DXGetErrorString(code_));
}

void throw_d3d_failure(HRESULT code) {
    ExcD3d exc(code);
    // The report gives d3d::check_res as the place of the failure, not this function. When
    // trace_throw() answers true, the debugger break comes before the throw, while the failing
    // call is still on the stack.
    if (trace_throw(SourceLocation{"inc/m/g/d3d/excd3d", __LINE__, "orvex::g::d3d::check_res"}, exc)) debug_break();
    throw exc;
}

std::string format_name(D3DFORMAT format) {
    // These three names come back with a trailing blank, which matters to code that compares or
    // joins the result.
    if (format == D3DFMT_A8 || format == D3DFMT_P8 || format == D3DFMT_L8)
        return std::string("D3DFMT_") + d3d9_standin::format_short_name(format) + " ";
    if (const char* name = d3d9_standin::format_short_name(format)) return std::string("D3DFMT_") + name;
    // Without a short name the result is the format's decimal value, so the caller still gets
    // something printable.
    return std::to_string(static_cast<std::uint32_t>(format));
}

// Gives the size of one element in bytes: a pixel, a depth value or an index. A format outside the
// cases throws instead of returning 0, so a new format needs its own case before it is passed
// here.
int n_bytes(D3DFORMAT format) {
    switch (format) {
    case D3DFMT_A8R8G8B8: case D3DFMT_X8R8G8B8: case D3DFMT_A2B10G10R10: case D3DFMT_G16R16:
    case D3DFMT_X8L8V8U8: case D3DFMT_Q8W8V8U8: case D3DFMT_V16U16: case D3DFMT_A2W10V10U10:
    case D3DFMT_D32: case D3DFMT_D24S8: case D3DFMT_D24X8: case D3DFMT_D24X4S4: case D3DFMT_INDEX32:
        return 4;
    case D3DFMT_R8G8B8: return 3;
    case D3DFMT_R5G6B5: case D3DFMT_X1R5G5B5: case D3DFMT_A1R5G5B5: case D3DFMT_A4R4G4B4: case D3DFMT_A8R3G3B2:
    case D3DFMT_X4R4G4B4: case D3DFMT_A8P8: case D3DFMT_A8L8: case D3DFMT_V8U8: case D3DFMT_L6V5U5:
    case D3DFMT_D16_LOCKABLE: case D3DFMT_D15S1: case D3DFMT_D16: case D3DFMT_INDEX16:
        return 2;
    case D3DFMT_R3G3B2: case D3DFMT_A8: case D3DFMT_P8: case D3DFMT_L8: case D3DFMT_A4L4: case D3DFMT_DXT1:
    case D3DFMT_DXT2: case D3DFMT_DXT3: case D3DFMT_DXT4: case D3DFMT_DXT5:
        return 1;
    default: ORVEX_THROW(Exception, "d3d::n_bytes(unknown format)");
    }
}

namespace {

// The channels of the layer, registered by name before the program's entry.
LogChannel& trace_channel() {
    static LogChannel channel(&d3d_log_stream, "", log_info, 0);
    return channel;
}

LogChannel& texture_channel() {
    static LogChannel channel(&d3d_texture_log_stream, "d3d_texture", log_info, 0);
    return channel;
}

LogChannel& texture_error_channel() {
    static LogChannel channel(&d3d_texture_errs_log_stream, "d3d_texture_err", log_info, 0);
    return channel;
}

// The value itself is not read. Initialising it runs the three functions during static
// initialisation, which constructs their local statics; without it a channel would come into being
// only at its first use.
[[maybe_unused]] const bool channels_registered = [] {
    trace_channel();
    texture_channel();
    texture_error_channel();
    return true;
}();

} // namespace

// Formats one message and writes it straight to the stream of the trace channel. The text has to
// fit in 1023 characters plus the null: a message of 1024 makes vsnprintf return 1024, and the
// whole text is replaced by the short notice, not cut.
void trace(const char* format, ...) {
    char text[1024];
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    if (n < 0 || n >= int(sizeof text)) std::strcpy(text, "too long message");
    LogChannel& channel = trace_channel();
    if (!channel.enabled(channel.level(), channel.verbosity())) return;
    // An unnamed record: the lines carry no channel prefix.
    LogRecord record = channel.open_record(nullptr, channel.level(), channel.verbosity());
    if (!record) return;
    const std::size_t length = std::strlen(text);
    *record << text;
    // A newline is added only where the message lacks one, so callers may end their text either
    // way without producing blank lines. The length test comes first because an empty text has no
    // last character to look at.
    if (length == 0 || text[length - 1] != '\n') *record << '\n';
    // Flushing on each call means the log already shows the last step reached if a later driver
    // call hangs or crashes.
    record.stream()->flush();
}

// Joins folder and file name with a slash, so the folder is passed without one at its end. The
// truncating mode drops what an earlier run left in the three files.
void redirect_logs(const std::string& folder) {
    const std::pair<LogStream*, const char*> streams[] = {{d3d_log_stream(), "d3d.log"},
                                                          {d3d_texture_log_stream(), "d3d_texture.log"},
                                                          {d3d_texture_errs_log_stream(), "d3d_texture_errs.log"}};
    for (auto [stream, name] : streams)
        stream->file_buf().set_file(folder + "/" + name, std::ios_base::out | std::ios_base::trunc);
}

// ---- Start-up ----

namespace {

// Holds the reference obtained from Direct3DCreate9; null means the layer is not running, and both
// init() and check_format() test for that.
IDirect3D9* d3d_p = nullptr;
std::vector<std::unique_ptr<AdapterCaps>> adapter_list;

// Display modes are enumerated format by format in this order, which is therefore also the order
// of AdapterCaps::modes.
constexpr D3DFORMAT display_formats[] = {D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8, D3DFMT_A2R10G10B10,
                                         D3DFMT_X1R5G5B5, D3DFMT_A1R5G5B5, D3DFMT_R5G6B5};
constexpr D3DFORMAT back_buffer_trial_formats[] = {D3DFMT_R8G8B8,   D3DFMT_X8R8G8B8, D3DFMT_R5G6B5,   D3DFMT_X1R5G5B5,
                                             D3DFMT_X4R4G4B4, D3DFMT_R3G3B2,   D3DFMT_A8R8G8B8, D3DFMT_A4R4G4B4,
                                             D3DFMT_A8R3G3B2, D3DFMT_A2B10G10R10, D3DFMT_A1R5G5B5};
constexpr D3DFORMAT depth_trial_formats[] = {D3DFMT_D32, D3DFMT_D24X8, D3DFMT_D24S8, D3DFMT_D24X4S4, D3DFMT_D16,
                                       D3DFMT_D15S1};

// One requested format with its substitutes, best first. An empty list means that the format is
// either used as it is or not at all.
struct EquRow {
    D3DFORMAT format;
    std::vector<D3DFORMAT> candidates;
};

// The rows live in a function-local static, so the pointers to candidate lists that
// fill_pel_equs() takes stay valid. Order inside a list matters: the first accepted candidate
// wins.
const std::vector<EquRow>& colour_rows() {
    static const std::vector<EquRow> rows = {
        {D3DFMT_R8G8B8, {D3DFMT_X8R8G8B8, D3DFMT_R5G6B5, D3DFMT_X1R5G5B5}},
        {D3DFMT_A8R8G8B8, {D3DFMT_A4R4G4B4, D3DFMT_A8R3G3B2, D3DFMT_A2B10G10R10, D3DFMT_A1R5G5B5}},
        {D3DFMT_X8R8G8B8, {D3DFMT_R8G8B8, D3DFMT_R5G6B5, D3DFMT_X1R5G5B5}},
        {D3DFMT_R5G6B5, {D3DFMT_X1R5G5B5, D3DFMT_R8G8B8, D3DFMT_X8R8G8B8}},
        {D3DFMT_X1R5G5B5, {D3DFMT_R5G6B5, D3DFMT_X4R4G4B4, D3DFMT_R8G8B8, D3DFMT_X8R8G8B8}},
        {D3DFMT_A1R5G5B5, {D3DFMT_A4R4G4B4, D3DFMT_A8R8G8B8, D3DFMT_A8R3G3B2, D3DFMT_A2B10G10R10}},
        {D3DFMT_A4R4G4B4, {D3DFMT_A8R8G8B8, D3DFMT_A8R3G3B2, D3DFMT_A2B10G10R10, D3DFMT_A1R5G5B5}},
        {D3DFMT_A8, {}},
        {D3DFMT_R3G3B2, {D3DFMT_X4R4G4B4, D3DFMT_X1R5G5B5, D3DFMT_R5G6B5, D3DFMT_R8G8B8, D3DFMT_X8R8G8B8}},
        {D3DFMT_A8R3G3B2, {D3DFMT_A8R8G8B8, D3DFMT_A4R4G4B4, D3DFMT_A2B10G10R10, D3DFMT_A1R5G5B5}},
        {D3DFMT_X4R4G4B4, {D3DFMT_X1R5G5B5, D3DFMT_R5G6B5, D3DFMT_R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_R3G3B2}},
        {D3DFMT_A2B10G10R10, {D3DFMT_A8R8G8B8, D3DFMT_A4R4G4B4, D3DFMT_A1R5G5B5}},
        {D3DFMT_G16R16, {D3DFMT_X8R8G8B8, D3DFMT_R8G8B8}},
        {D3DFMT_A8P8, {D3DFMT_A8R8G8B8, D3DFMT_A4R4G4B4, D3DFMT_A1R5G5B5}},
        {D3DFMT_P8, {D3DFMT_X8R8G8B8, D3DFMT_R8G8B8, D3DFMT_R5G6B5, D3DFMT_X1R5G5B5}},
        {D3DFMT_L8, {}},
        {D3DFMT_Q8W8V8U8, {}},
        {D3DFMT_A2W10V10U10, {}},
        {D3DFMT_UYVY, {}},
        {D3DFMT_YUY2, {}},
        {D3DFMT_A8L8, {D3DFMT_A4L4}},
        {D3DFMT_A4L4, {D3DFMT_A8L8}},
        {D3DFMT_V8U8, {D3DFMT_V16U16, D3DFMT_Q8W8V8U8}},
        {D3DFMT_V16U16, {D3DFMT_V8U8, D3DFMT_Q8W8V8U8}},
        {D3DFMT_L6V5U5, {D3DFMT_X8L8V8U8}},
        {D3DFMT_X8L8V8U8, {D3DFMT_L6V5U5}},
        {D3DFMT_DXT1, {D3DFMT_A1R5G5B5, D3DFMT_A4R4G4B4, D3DFMT_A8R8G8B8, D3DFMT_X1R5G5B5, D3DFMT_X8R8G8B8}},
        {D3DFMT_DXT2, {D3DFMT_A8R8G8B8, D3DFMT_A4R4G4B4, D3DFMT_X1R5G5B5, D3DFMT_X8R8G8B8}},
        {D3DFMT_DXT3, {D3DFMT_A8R8G8B8, D3DFMT_A4R4G4B4, D3DFMT_X1R5G5B5, D3DFMT_X8R8G8B8}},
        {D3DFMT_DXT4, {D3DFMT_A8R8G8B8, D3DFMT_A4R4G4B4, D3DFMT_X1R5G5B5, D3DFMT_X8R8G8B8}},
        {D3DFMT_DXT5, {D3DFMT_A8R8G8B8, D3DFMT_A4R4G4B4, D3DFMT_X1R5G5B5, D3DFMT_X8R8G8B8}},
    };
    return rows;
}

// Vertex and index data have no substitutes. These rows are added to the table for colour and
// depth usage alike.
const std::vector<EquRow>& data_rows() {
    static const std::vector<EquRow> rows = {{D3DFMT_VERTEXDATA, {}}, {D3DFMT_INDEX16, {}}, {D3DFMT_INDEX32, {}}};
    return rows;
}

// Formats with stencil bits (D15S1, D24S8, D24X4S4) list only others that have them, so a
// substitution cannot lose the stencil. Those without may fall back to either kind, and the
// lockable D16 has no substitute.
const std::vector<EquRow>& depth_rows() {
    static const std::vector<EquRow> rows = {
        {D3DFMT_D16_LOCKABLE, {}},
        {D3DFMT_D32, {D3DFMT_D24X8, D3DFMT_D24S8, D3DFMT_D24X4S4, D3DFMT_D16, D3DFMT_D15S1}},
        {D3DFMT_D15S1, {D3DFMT_D24X4S4, D3DFMT_D24S8}},
        {D3DFMT_D24S8, {D3DFMT_D24X4S4, D3DFMT_D15S1}},
        {D3DFMT_D16, {D3DFMT_D32, D3DFMT_D24X8, D3DFMT_D24S8, D3DFMT_D24X4S4, D3DFMT_D15S1}},
        {D3DFMT_D24X8, {D3DFMT_D32, D3DFMT_D24S8, D3DFMT_D24X4S4, D3DFMT_D16, D3DFMT_D15S1}},
        {D3DFMT_D24X4S4, {D3DFMT_D24S8, D3DFMT_D15S1}},
    };
    return rows;
}

} // namespace

// The range test relies on the numbering of the ids: mixed (2) lies between software (1) and
// hardware (3). Renumbering them could turn a HAL id into REF.
D3DDEVTYPE device_type(int id) {
    return id >= device_hal_software_vp && id <= device_hal_hardware_vp ? D3DDEVTYPE_HAL : D3DDEVTYPE_REF;
}

IDirect3D9* direct3d() { return d3d_p; }

const std::vector<std::unique_ptr<AdapterCaps>>& adapters() { return adapter_list; }

// The list keeps ownership. A pointer from here is valid until exit(), or until a second init(),
// which calls exit() first.
AdapterCaps* adapter_caps(int ordinal) {
    for (auto& a : adapter_list)
        if (a->ordinal == ordinal) return a.get();
    return nullptr;
}

// Null means that examine_adapter() did not keep this device type, for example the hardware id on
// an adapter without hardware transform and lighting.
DeviceCaps* AdapterCaps::device(int id) const {
    for (auto& d : devices)
        if (d->device_type == id) return d.get();
    return nullptr;
}

BackBufferCaps* DeviceCaps::back_buffer(D3DFORMAT format) const {
    for (auto& b : back_buffers)
        if (b->format == format) return b.get();
    return nullptr;
}

// Answers false while d3d_p is null, so a query before init() or after exit() reads as "not
// supported". Comparing with S_OK, not merely testing for success, rejects other success codes as
// well.
bool check_format(int adapter, int id, D3DFORMAT adapter_format, DWORD usage, D3DRESOURCETYPE type,
                  D3DFORMAT format) {
    return d3d_p &&
           d3d_p->CheckDeviceFormat(UINT(adapter), device_type(id), adapter_format, usage, type, format) == S_OK;
}

void init() {
    // Starting again tears down the old state first; otherwise the previous object would not be
    // released and the adapters would be listed twice.
    if (d3d_p) exit();
    trace("--- begin d3d::init() ---\n");
    trace("calling Direct3DCreate9()...\n");
    d3d_p = Direct3DCreate9(D3D_SDK_VERSION);
    if (!d3d_p) ORVEX_THROW(Exception, "d3d::init. Direct3DCreate9() failed.");
    trace("calling d3d_p->GetAdapterCount()...\n");
    const int count = int(d3d_p->GetAdapterCount());
    trace("found %d adapters\n", count);
    if (count == 0) ORVEX_THROW(Exception, "d3d::init. No one adapters can be found.");
    trace("geting adapters capabilities...\n");
    for (int i = 0; i < count; ++i) {
        trace("\n- examining adapter %d...\n", i);
        auto caps = std::make_unique<AdapterCaps>();
        // The record joins the list only after it has been filled, so the list never holds a
        // half-examined adapter.
        examine_adapter(d3d_p, i, *caps);
        adapter_list.push_back(std::move(caps));
    }
    trace("\n--- end d3d::init() ---\n\n");
}

// May be called when nothing is running: clearing an empty list does nothing and the release is
// skipped for null. Resetting d3d_p afterwards is what lets init() and check_format() see that the
// layer is down.
void exit() {
    trace("--- begin d3d::exit() ---\n");
    trace("deleting adapter capabilities structures...\n");
    adapter_list.clear();
    trace("calling d3d_p->Release()...\n");
    if (d3d_p) d3d_p->Release();
    d3d_p = nullptr;
    trace("--- end d3d::exit() ---\n");
}

// Devices are added at the front from least to most capable, which yields the best-first order of
// the list. The early returns shorten it: with a HAL device but no hardware transform and
// lighting, the result is software, then REF.
void examine_adapter(IDirect3D9* d3d, int adapter, AdapterCaps& caps) {
    caps.ordinal = adapter;
    trace("calling d3d_p->GetAdapterIdentifier()...\n");
    d3d->GetAdapterIdentifier(UINT(adapter), 0, &caps.identifier);
    trace("Adapter Description = %s\n", caps.identifier.Description);
    trace("Adapter DeviceId = %d\n", int(caps.identifier.DeviceId));
    trace("Driver = %s\n", caps.identifier.Driver);
    trace("Driver Version = 0x0%08X\n", unsigned(caps.identifier.DriverVersion.u.LowPart));
    D3DDISPLAYMODE current{};
    d3d->GetAdapterDisplayMode(UINT(adapter), &current);
    caps.current_mode = {current.Width, current.Height, current.RefreshRate, current.Format};
    trace("calling d3d_p->GetAdapterModeCount()...\n");
    // Direct3D 9 counts and enumerates modes per format. A format the adapter lacks reports 0
    // modes and adds nothing.
    for (D3DFORMAT format : display_formats) {
        const int modes = int(d3d->GetAdapterModeCount(UINT(adapter), format));
        trace("found %d adapter modes...\n", modes);
        for (int i = 0; i < modes; ++i) {
            D3DDISPLAYMODE m{};
            d3d->EnumAdapterModes(UINT(adapter), format, UINT(i), &m);
            caps.modes.push_back(std::make_shared<AdapterMode>(AdapterMode{m.Width, m.Height, m.RefreshRate, m.Format}));
            trace("mode %d: %dx%dx%s@%d\n", i, int(m.Width), int(m.Height), format_name(m.Format).c_str(),
                  int(m.RefreshRate));
        }
    }
    // Fills a record without listing it, so the code below can inspect the result and drop it by
    // returning.
    auto device = [&](int id) {
        auto d = std::make_shared<DeviceCaps>();
        d->fill(d3d, adapter, id);
        return d;
    };
    trace("\n-- examining REF device...\n");
    caps.devices.push_front(device(device_ref));
    trace("\n-- examining HAL_SOFTWARE_VP device...\n");
    auto software = device(device_hal_software_vp);
    // The HAL ids map to the same Direct3D device type, so if no back buffer works here, the
    // hardware and mixed ids would fare no better.
    if (software->back_buffers.empty()) return;
    caps.devices.push_front(software);
    trace("\n-- examining HAL_HARDWARE_VP device...\n");
    auto hardware = device(device_hal_hardware_vp);
    // This bit can be trusted to mean the hardware only for a record of the hardware or mixed id,
    // since fill() clears it for the software id.
    if (!(hardware->caps.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT)) return;
    caps.devices.push_front(hardware);
    trace("\n-- examining HAL_MIXED_VP device...\n");
    caps.devices.push_front(device(device_hal_mixed_vp));
}

void DeviceCaps::fill(IDirect3D9* d3d, int adapter, int id) {
    device_type = id;
    trace("calling d3d_p->GetDeviceCaps()...\n");
    std::memset(&caps, 0, sizeof caps);
    d3d->GetDeviceCaps(UINT(adapter), d3d::device_type(id), &caps);
    // Direct3D reports one set of HAL capabilities whatever the vertex processing. For the
    // software id the hardware transform bit and the related limits are cleared, so this record
    // does not promise hardware vertex features.
    if (id == device_hal_software_vp && (caps.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT)) {
        caps.DevCaps &= ~DWORD(D3DDEVCAPS_HWTRANSFORMANDLIGHT);
        caps.VertexProcessingCaps = 0;
        caps.MaxActiveLights = 0;
        caps.MaxUserClipPlanes = 0;
        caps.MaxVertexBlendMatrices = 0;
        caps.MaxVertexBlendMatrixIndex = 0;
    }
    trace("Texture caps:\n");
    trace("%s", (caps.TextureCaps & D3DPTEXTURECAPS_CUBEMAP) ? " +cube_map\n" : " -cube_map\n");
    trace("%s", (caps.TextureCaps & D3DPTEXTURECAPS_VOLUMEMAP) ? " +volume_map\n" : " -volume_map\n");
    trace("enumerating back buffers...\n");
    for (D3DFORMAT format : back_buffer_trial_formats) {
        // The same format is tried as display and back-buffer format, and FALSE asks about
        // full-screen use; mixed pairs and windowed use are not tested.
        if (d3d->CheckDeviceType(UINT(adapter), d3d::device_type(id), format, format, FALSE) != S_OK) continue;
        trace("\nfound valid backbuffer format %s\n", format_name(format).c_str());
        trace("--- examining backbuffer capabilities...\n");
        auto b = std::make_shared<BackBufferCaps>();
        b->fill(d3d, adapter, id, format);
        back_buffers.push_back(b);
    }
}

// Sets the identity fields and lists depth formats and sample counts. It leaves pel_equs alone;
// fill_pel_equs() depends on the three fields set here.
void BackBufferCaps::fill(IDirect3D9* d3d, int adapter_, int id, D3DFORMAT format_) {
    format = format_;
    adapter = adapter_;
    device_type = id;
    // The namespace has to be spelled out, because inside the member the field device_type hides
    // the function of that name.
    const D3DDEVTYPE type = d3d::device_type(id);
    trace("enumerating depth buffers...\n");
    for (D3DFORMAT depth : depth_trial_formats) {
        // The first call asks whether the depth format exists at all for this display format, the
        // second whether it works together with this colour format. Only formats that pass both
        // are kept.
        if (d3d->CheckDeviceFormat(UINT(adapter), type, format, D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE, depth) ==
                S_OK &&
            d3d->CheckDepthStencilMatch(UINT(adapter), type, format, format, depth) == S_OK) {
            trace("found valid depth buffer format %s\n", format_name(depth).c_str());
            depth_formats.push_back(depth);
        }
    }
    trace("enumerating multisampling types...\n");
    for (int samples = 0; samples < 16; ++samples) {
        // Value 1 is D3DMULTISAMPLE_NONMASKABLE, not a sample count, so it is left out. The loop
        // tests 0 (no multisampling) and 2 to 15.
        if (samples == 1) continue;
        if (d3d->CheckDeviceMultiSampleType(UINT(adapter), type, format, FALSE, D3DMULTISAMPLE_TYPE(samples),
                                            nullptr) == S_OK) {
            trace("found valid multisampling type %d\n", samples);
            multisample_types.push_back(samples);
        }
    }
}

// Gives each known format an entry in the table: itself if accepted, else its first accepted
// candidate, else D3DFMT_UNKNOWN. If P8 is refused and X8R8G8B8 accepted, P8 maps to X8R8G8B8; if
// A8 is refused, it maps to UNKNOWN, as its list is empty. Needs fill() first and a running layer,
// since without d3d_p every entry becomes UNKNOWN.
void BackBufferCaps::fill_pel_equs(std::map<D3DFORMAT, D3DFORMAT>& table, D3DRESOURCETYPE type, DWORD usage) {
    std::map<D3DFORMAT, const std::vector<D3DFORMAT>*> rows; // ascending by value
    for (const EquRow& r : (usage & D3DUSAGE_DEPTHSTENCIL) ? depth_rows() : colour_rows())
        rows[r.format] = &r.candidates;
    for (const EquRow& r : data_rows()) rows[r.format] = &r.candidates;
    for (auto [requested, candidates] : rows) {
        D3DFORMAT& entry = table[requested];
        // Written before the tests, so a table filled earlier does not keep a stale answer when
        // nothing is accepted now.
        entry = D3DFMT_UNKNOWN;
        auto accepted = [&](D3DFORMAT f) { return check_format(adapter, device_type, format, usage, type, f); };
        if (accepted(requested)) {
            entry = requested;
            continue;
        }
        for (D3DFORMAT c : *candidates)
            if (accepted(c)) {
                entry = c;
                break;
            }
    }
}

} // namespace orvex::g::d3d
