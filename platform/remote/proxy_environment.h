#pragma once
// The proxy libcurl takes from the environment for an address, looked up once by libcurl's own
// rules instead of by libcurl on every request: <scheme>_proxy in lower case (for https also
// HTTPS_PROXY; never HTTP_PROXY, which a web server's CGI environment can set from a request),
// else all_proxy or ALL_PROXY; and the hosts reached without it, no_proxy or NO_PROXY. A
// variable that is set but empty counts as not set, as libcurl counts it.

#include <QByteArray>

#include <string_view>

namespace kp::platform {

struct ProxyEnvironment {
    QByteArray proxy;     // empty: none
    QByteArray no_proxy;  // empty: every host through the proxy
};

ProxyEnvironment Proxy_Environment(std::string_view scheme);

}  // namespace kp::platform
