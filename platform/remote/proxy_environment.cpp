/*
 * Picks a proxy and its exceptions from environment variables, trying names in order and taking
 * the first that is not empty.
 */
#include "proxy_environment.h"

#include <cstdlib>
#include <initializer_list>
#include <string>

namespace kp::platform {
namespace {

// The first of names set to a text that is not empty.
QByteArray First_Set(std::initializer_list<std::string> names) {
    for (const std::string& name : names) {
        const char* value = std::getenv(name.c_str());
        // Copied at once, since a later change to the environment may invalidate what getenv
        // returned.
        if (value && *value) return QByteArray(value);
    }
    return {};
}

std::string Lower(std::string_view text) {
    std::string lower(text);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return lower;
}

std::string Upper(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

}  // namespace

ProxyEnvironment Proxy_Environment(std::string_view scheme) {
    const std::string own = Lower(scheme) + "_proxy";
    ProxyEnvironment found;
    // For "HTTPS" this tries https_proxy, then HTTPS_PROXY; for "http" only http_proxy, before the
    // fallback below.
    found.proxy = own == "http_proxy" ? First_Set({own}) : First_Set({own, Upper(own)});
    if (found.proxy.isEmpty()) found.proxy = First_Set({"all_proxy", "ALL_PROXY"});
    found.no_proxy = First_Set({"no_proxy", "NO_PROXY"});
    return found;
}

}  // namespace kp::platform
