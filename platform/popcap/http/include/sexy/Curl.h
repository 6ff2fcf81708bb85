#pragma once
// libcurl, opened the first time a transfer needs it rather than at the
// program's start, with the functions the program calls.

#include <curl/curl.h>

namespace Sexy {

struct CurlLibrary {
    // Typed by libcurl's own declarations.
    decltype(&::curl_easy_init) easy_init;
    decltype(&::curl_easy_setopt) easy_setopt;
    decltype(&::curl_easy_perform) easy_perform;
    decltype(&::curl_easy_getinfo) easy_getinfo;
    decltype(&::curl_easy_cleanup) easy_cleanup;
    decltype(&::curl_easy_strerror) easy_strerror;
    decltype(&::curl_slist_append) slist_append;
    decltype(&::curl_slist_free_all) slist_free_all;
    decltype(&::curl_multi_init) multi_init;
    decltype(&::curl_multi_add_handle) multi_add_handle;
    decltype(&::curl_multi_remove_handle) multi_remove_handle;
    decltype(&::curl_multi_perform) multi_perform;
    decltype(&::curl_multi_info_read) multi_info_read;
    decltype(&::curl_multi_poll) multi_poll;
    decltype(&::curl_multi_cleanup) multi_cleanup;
};

// The library with its global initialisation done, opened once for the
// process; null when it cannot be opened or lacks a function (logged).
const CurlLibrary* curl_library();

} // namespace Sexy
