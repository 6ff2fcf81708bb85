// Direct3D start-up: the process-wide Direct3D object and the capability
// tree of every adapter, device type and back-buffer format.
#pragma once

#include <m/g/d3d/excd3d.h>

#include <d3d9.h>

#include <list>
#include <map>
#include <memory>
#include <vector>

namespace orvex::g::d3d {

// Device type ids.
enum : int {
    device_ref = 0,
    device_hal_software_vp = 1,
    device_hal_mixed_vp = 2,
    device_hal_hardware_vp = 3,
};

// The Direct3D device type of an id: HAL for 1 to 3, REF for every other id.
D3DDEVTYPE device_type(int id);

struct AdapterMode {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t refresh_rate = 0;
    D3DFORMAT format = D3DFMT_UNKNOWN;
};

// Equivalence tables of a back buffer, one per resource type and usage.
enum : int {
    equs_texture = 0,
    equs_texture_render_target = 1,
    equs_texture_depth_stencil = 2,
    equs_cube = 3,
    equs_cube_render_target = 4,
    equs_cube_depth_stencil = 5,
    equs_volume = 6,
    equs_count = 7,
};

struct BackBufferCaps {
    D3DFORMAT format = D3DFMT_UNKNOWN;
    std::list<int> multisample_types;
    std::list<D3DFORMAT> depth_formats;
    // Requested format to the format to use (0: none).
    std::map<D3DFORMAT, D3DFORMAT> pel_equs[equs_count];
    int adapter = 0;
    int device_type = 0;

    void fill(IDirect3D9* d3d, int adapter, int device_type, D3DFORMAT format);
    void fill_pel_equs(std::map<D3DFORMAT, D3DFORMAT>& table, D3DRESOURCETYPE type, DWORD usage);
};

struct DeviceCaps {
    int device_type = 0;
    D3DCAPS9 caps{};
    std::list<std::shared_ptr<BackBufferCaps>> back_buffers;

    void fill(IDirect3D9* d3d, int adapter, int device_type);
    BackBufferCaps* back_buffer(D3DFORMAT format) const;
};

struct AdapterCaps {
    int ordinal = 0;
    D3DADAPTER_IDENTIFIER9 identifier{};
    std::list<std::shared_ptr<AdapterMode>> modes;
    // Best first: HAL mixed, HAL hardware, HAL software, REF.
    std::list<std::shared_ptr<DeviceCaps>> devices;
    AdapterMode current_mode;

    DeviceCaps* device(int device_type) const;
};

// (Re)starts the layer: creates the Direct3D object and examines every
// adapter. Throws orvex::Exception when Direct3D cannot be created or no
// adapter exists.
void init();
// Deletes the capability tree and releases the Direct3D object.
void exit();
void examine_adapter(IDirect3D9* d3d, int adapter, AdapterCaps& caps);
// True exactly when CheckDeviceFormat answers S_OK.
bool check_format(int adapter, int device_type, D3DFORMAT adapter_format, DWORD usage, D3DRESOURCETYPE type,
                  D3DFORMAT format);

// The Direct3D object (null before init and after exit) and the adapters.
IDirect3D9* direct3d();
const std::vector<std::unique_ptr<AdapterCaps>>& adapters();
AdapterCaps* adapter_caps(int ordinal);

} // namespace orvex::g::d3d
