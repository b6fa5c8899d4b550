// Every libcurl function the program calls, defined here under its own name
// and forwarded to libcurl, which is opened at the first of them: the program
// does not link libcurl (nor the TLS, Kerberos, LDAP and SSH libraries it pulls
// in), so a start that sends no request never loads it.

// The type-checking macros would rename the definitions below.
#define CURL_DISABLE_TYPECHECK
#include "platform/http/libcurl_on_demand.h"

#include "platform/lazy_library.h"

#include <curl/curl.h>

#include <cstdarg>

// Its global set-up may then run on whichever thread sends first.
#if LIBCURL_VERSION_NUM < 0x075400
#error "libcurl 7.84 or later is needed: its global set-up must be thread-safe"
#endif

namespace vellomar::libcurl_on_demand {
namespace {

LazyLibrary& libcurl() {
    static LazyLibrary library("libcurl.so.4");
    return library;
}

// The one value after `option` in a set-option call, passed on with the type
// libcurl reads it as, which follows from the option's number range.
template <typename Real, typename Handle, typename Option>
auto forwardOption(Real real, Handle handle, Option option, va_list& values) {
    const long number = option;
    if (number < CURLOPTTYPE_OBJECTPOINT) {
        return real(handle, option, va_arg(values, long));
    }
    if (number < CURLOPTTYPE_FUNCTIONPOINT) {
        return real(handle, option, va_arg(values, void*));
    }
    if (number < CURLOPTTYPE_OFF_T) {
        return real(handle, option, va_arg(values, void (*)()));
    }
    if (number < CURLOPTTYPE_BLOB) {
        return real(handle, option, va_arg(values, curl_off_t));
    }
    return real(handle, option, va_arg(values, void*));
}

}  // namespace

bool load() { return libcurl().load(); }

const std::string& failure() { return libcurl().failure(); }

}  // namespace vellomar::libcurl_on_demand

using vellomar::libcurl_on_demand::libcurl;

extern "C" {

CURLcode curl_global_init(long flags) {
    VELLOMAR_FORWARD_TO(libcurl(), curl_global_init);
    return real(flags);
}

CURL* curl_easy_init() {
    VELLOMAR_FORWARD_TO(libcurl(), curl_easy_init);
    return real();
}

void curl_easy_cleanup(CURL* handle) {
    VELLOMAR_FORWARD_TO(libcurl(), curl_easy_cleanup);
    real(handle);
}

CURLcode curl_easy_setopt(CURL* handle, CURLoption option, ...) {
    VELLOMAR_FORWARD_TO(libcurl(), curl_easy_setopt);
    va_list values;
    va_start(values, option);
    const CURLcode result = vellomar::libcurl_on_demand::forwardOption(real, handle, option, values);
    va_end(values);
    return result;
}

CURLcode curl_easy_getinfo(CURL* handle, CURLINFO info, ...) {
    VELLOMAR_FORWARD_TO(libcurl(), curl_easy_getinfo);
    // Every item is read into the storage the one argument points at.
    va_list values;
    va_start(values, info);
    void* storage = va_arg(values, void*);
    va_end(values);
    return real(handle, info, storage);
}

const char* curl_easy_strerror(CURLcode code) {
    VELLOMAR_FORWARD_TO(libcurl(), curl_easy_strerror);
    return real(code);
}

curl_slist* curl_slist_append(curl_slist* list, const char* text) {
    VELLOMAR_FORWARD_TO(libcurl(), curl_slist_append);
    return real(list, text);
}

void curl_slist_free_all(curl_slist* list) {
    VELLOMAR_FORWARD_TO(libcurl(), curl_slist_free_all);
    real(list);
}

CURLM* curl_multi_init() {
    VELLOMAR_FORWARD_TO(libcurl(), curl_multi_init);
    return real();
}

CURLMcode curl_multi_cleanup(CURLM* multi) {
    VELLOMAR_FORWARD_TO(libcurl(), curl_multi_cleanup);
    return real(multi);
}

CURLMcode curl_multi_setopt(CURLM* multi, CURLMoption option, ...) {
    VELLOMAR_FORWARD_TO(libcurl(), curl_multi_setopt);
    va_list values;
    va_start(values, option);
    const CURLMcode result = vellomar::libcurl_on_demand::forwardOption(real, multi, option, values);
    va_end(values);
    return result;
}

CURLMcode curl_multi_add_handle(CURLM* multi, CURL* handle) {
    VELLOMAR_FORWARD_TO(libcurl(), curl_multi_add_handle);
    return real(multi, handle);
}

CURLMcode curl_multi_remove_handle(CURLM* multi, CURL* handle) {
    VELLOMAR_FORWARD_TO(libcurl(), curl_multi_remove_handle);
    return real(multi, handle);
}

CURLMcode curl_multi_perform(CURLM* multi, int* running) {
    VELLOMAR_FORWARD_TO(libcurl(), curl_multi_perform);
    return real(multi, running);
}

CURLMcode curl_multi_poll(CURLM* multi, curl_waitfd* extra, unsigned int count, int timeoutMs, int* ready) {
    VELLOMAR_FORWARD_TO(libcurl(), curl_multi_poll);
    return real(multi, extra, count, timeoutMs, ready);
}

CURLMcode curl_multi_wakeup(CURLM* multi) {
    VELLOMAR_FORWARD_TO(libcurl(), curl_multi_wakeup);
    return real(multi);
}

CURLMsg* curl_multi_info_read(CURLM* multi, int* left) {
    VELLOMAR_FORWARD_TO(libcurl(), curl_multi_info_read);
    return real(multi, left);
}

const char* curl_multi_strerror(CURLMcode code) {
    VELLOMAR_FORWARD_TO(libcurl(), curl_multi_strerror);
    return real(code);
}

CURLSH* curl_share_init() {
    VELLOMAR_FORWARD_TO(libcurl(), curl_share_init);
    return real();
}

CURLSHcode curl_share_cleanup(CURLSH* share) {
    VELLOMAR_FORWARD_TO(libcurl(), curl_share_cleanup);
    return real(share);
}

CURLSHcode curl_share_setopt(CURLSH* share, CURLSHoption option, ...) {
    VELLOMAR_FORWARD_TO(libcurl(), curl_share_setopt);
    // Which data to share is an int; the lock functions and their data are pointers.
    va_list values;
    va_start(values, option);
    CURLSHcode result;
    if (option == CURLSHOPT_SHARE || option == CURLSHOPT_UNSHARE) {
        result = real(share, option, va_arg(values, int));
    } else if (option == CURLSHOPT_USERDATA) {
        result = real(share, option, va_arg(values, void*));
    } else {
        result = real(share, option, va_arg(values, void (*)()));
    }
    va_end(values);
    return result;
}

}  // extern "C"
