// ".log.ini": channel limits by name patterns.
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    bv::fuzz::scratch();
    orvex::apply_log_config(std::string(bv::fuzz::bytes_of(data, size)));
    orvex::log_enabled_for("fuzz", 0, 0);
    // The log settings outlive this call and the fuzzer runs many inputs in one process, so they
    // are put back here; otherwise one input's limits would affect the next.
    orvex::reset_all_named_settings_to_default();
    orvex::reset_log_settings();
    orvex::global_log_settings().suspension = 1;
    return 0;
}

void bv::fuzz::write_seeds(const std::string& folder) {
    write_seed(folder, "limits.log.ini", "[*]\nerror=2 warning=1\n[grm]\ninfo=-*\n[\"users\"]\n+*\n[!]\n-1\n");
}
