// The Direct3D layer's failure exception, result check, format names and
// its log line.
#pragma once

#include <d3d9.h>

#include <m/exception.h>

#include <string>

namespace orvex::g::d3d {

// A failing Direct3D result; `what` names the code (the DirectX error name)
// unless a message was given.
class ExcD3d : public Exception {
public:
    explicit ExcD3d(HRESULT code) noexcept : code_(code) {}
    ExcD3d(const ExcD3d& other) noexcept = default;
    ExcD3d& operator=(const ExcD3d& other) noexcept = default;

    HRESULT code() const { return code_; }

protected:
    void fill_default_message(char* buf, int size) const noexcept override;

private:
    HRESULT code_;
};

[[noreturn]] void throw_d3d_failure(HRESULT code);

// Returns for success codes and the two device-loss codes; throws ExcD3d
// for every other failure.
inline void check_res(HRESULT code) {
    if (code >= 0 || code == D3DERR_DEVICELOST || code == D3DERR_DEVICENOTRESET) return;
    throw_d3d_failure(code);
}

// "D3DFMT_A8R8G8B8"; "D3DFMT_A8 ", "D3DFMT_P8 " and "D3DFMT_L8 " end in a
// blank; values without a name give their decimal text.
std::string format_name(D3DFORMAT format);
// Bytes per pixel; throws orvex::Exception for formats outside the table.
int n_bytes(D3DFORMAT format);

// One record to "d3d.log" (printf-style; texts of 1,024 characters or more
// become "too long message"); a line break ends it when the text has none.
void trace(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Points the layer's three log files ("d3d.log", "d3d_texture.log",
// "d3d_texture_errs.log") into another folder before anything is written;
// for tests, which run side by side from one executable folder.
void redirect_logs(const std::string& folder);

} // namespace orvex::g::d3d
