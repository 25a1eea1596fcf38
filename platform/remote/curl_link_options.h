#pragma once
// The options every connection of the remote client is opened with, on either way of it
// (libcurl's transfer through a proxy, or our own exchange): one place for what guards the link.

#include "platform/remote/http_client.h"

#include <curl/curl.h>

namespace kp::platform {

// http and https only; no signals; connecting and the whole exchange bounded by timeout_ms;
// the peer's certificate and host name verified against the system's authorities, or against
// options.ca_file when it names one.
void Set_Link_Options(CURL* easy, const HttpOptions& options, long timeout_ms);

}  // namespace kp::platform
