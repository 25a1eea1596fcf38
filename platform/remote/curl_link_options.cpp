#include "curl_link_options.h"

namespace kp::platform {

void Set_Link_Options(CURL* easy, const HttpOptions& options, long timeout_ms) {
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, timeout_ms);
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, timeout_ms);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    // libcurl copies the text, so it need not outlive the call.
    if (!options.ca_file.isEmpty())
        curl_easy_setopt(easy, CURLOPT_CAINFO, options.ca_file.toLocal8Bit().constData());
}

}  // namespace kp::platform
