#include "http_client.h"

#include "platform/remote/curl_link_options.h"
#include "platform/remote/http1_connection.h"
#include "platform/remote/proxy_environment.h"

#include <QUrl>

#include <curl/curl.h>

#include <chrono>
#include <mutex>

namespace kp::platform {
namespace {

void Init_Curl_Once() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

std::size_t Append_Body(char* data, std::size_t size, std::size_t count, void* target) {
    static_cast<QByteArray*>(target)->append(data, static_cast<qsizetype>(size * count));
    return size * count;
}

// A service near by answers within tens of microseconds, and waking a thread asleep in poll
// costs about as much again on a virtual machine: the answer is first looked for without
// sleeping, for this long at most. That bounds the CPU one request spends beyond sleeping; it
// is spent only while answers keep coming within it: after kSlowInARow later ones (a far or
// busy service) they are waited for asleep, with a look every kSpinProbe requests to see
// whether the service is quick again.
constexpr auto kSpinWait = std::chrono::microseconds(200);
constexpr unsigned kSlowInARow = 4;
constexpr unsigned kSpinProbe = 64;

struct Transfer {
    CURLcode code = CURLE_OK;
    bool within_spin = false;  // it ended while the answer was looked for without sleeping
};

// Runs the transfer on easy through multi to its end, spinning up to spin first. libcurl keeps
// to the request's timeout and keeps the connection in multi's cache for the next transfer.
Transfer Perform(CURLM* multi, CURL* easy, std::chrono::microseconds spin) {
    if (curl_multi_add_handle(multi, easy) != CURLM_OK) return {CURLE_OUT_OF_MEMORY};
    const auto spin_until = std::chrono::steady_clock::now() + spin;
    bool spinning = spin.count() > 0;
    int running = 1;
    CURLMcode step = curl_multi_perform(multi, &running);
    while (step == CURLM_OK && running > 0) {
        spinning = spinning && std::chrono::steady_clock::now() < spin_until;
        if (!spinning)
            step = curl_multi_poll(multi, nullptr, 0, 1000, nullptr);  // libcurl's timeout cuts it
        if (step == CURLM_OK) step = curl_multi_perform(multi, &running);
    }
    Transfer done{step == CURLM_OUT_OF_MEMORY ? CURLE_OUT_OF_MEMORY : CURLE_RECV_ERROR, spinning};
    int queued = 0;
    while (const CURLMsg* message = curl_multi_info_read(multi, &queued)) {
        if (message->msg == CURLMSG_DONE && message->easy_handle == easy)
            done.code = message->data.result;
    }
    curl_multi_remove_handle(multi, easy);
    return done;
}

// The words of a failed exchange, on either way of the client.
Error Link_Error(const LinkFailure& failure, const QString& where) {
    switch (failure.kind) {
        case LinkFailure::Kind::TimedOut:
            return Error{
                ErrorCode::ConnectionFailed,
                QStringLiteral("遠端資料服務 %1 在時限內沒有回應：%2").arg(where, failure.detail)};
        case LinkFailure::Kind::TooLarge:
            return Error{
                ErrorCode::TooLarge,
                QStringLiteral("遠端資料服務 %1 的回應過大：%2").arg(where, failure.detail)};
        case LinkFailure::Kind::Failed:
            break;
    }
    return Error{ErrorCode::ConnectionFailed,
                 QStringLiteral("無法連線到遠端資料服務 %1：%2").arg(where, failure.detail)};
}

}  // namespace

struct HttpClient::Handle {
    CURLM* multi = nullptr;  // holds the open connection between requests
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    CURLU* address = nullptr;  // url parsed once: libcurl would parse a text on every request
    QString url;               // the address the options below are set for; empty: none yet
    QString where;             // its form for messages
    unsigned slow = 0;         // answers in a row that came later than the spin
    // Set when the environment names no proxy for the address: the request and its answer are
    // then written and read by our own code, not by a libcurl transfer.
    std::unique_ptr<Http1Connection> direct;
    ~Handle() {
        direct.reset();  // its connection reads address
        if (easy) curl_easy_cleanup(easy);
        if (multi) curl_multi_cleanup(multi);
        if (address) curl_url_cleanup(address);
        if (headers) curl_slist_free_all(headers);
    }
};

HttpClient::HttpClient(HttpOptions options)
    : handle_(std::make_unique<Handle>()), options_(std::move(options)) {
    Init_Curl_Once();
    handle_->multi = curl_multi_init();
    handle_->easy = curl_easy_init();
    handle_->headers = curl_slist_append(nullptr, "Content-Type: application/json; charset=utf-8");
    handle_->headers = curl_slist_append(handle_->headers, "Expect:");
}

HttpClient::~HttpClient() = default;

QString Display_Address(const QString& url) {
    return QUrl(url)
        .adjusted(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment)
        .toString();
}

Expected<HttpResponse> HttpClient::Post(const QString& url, const QByteArray& body) {
    CURL* easy = handle_->easy;
    if (!easy || !handle_->multi)
        return Error{ErrorCode::ConnectionFailed,
                     QStringLiteral("無法建立連線：") + Display_Address(url)};

    // The address and the options that go with it are parsed and set once, not per query.
    if (url != handle_->url) {
        handle_->direct.reset();
        const QByteArray url_bytes = url.toUtf8();
        curl_easy_reset(easy);  // keeps the open connection, forgets the last address's options
        handle_->url.clear();
        if (!handle_->address) handle_->address = curl_url();
        // The flags libcurl itself reads an address text with.
        const CURLUcode parsed =
            handle_->address ? curl_url_set(handle_->address, CURLUPART_URL, url_bytes.constData(),
                                            CURLU_GUESS_SCHEME | CURLU_NON_SUPPORT_SCHEME)
                             : CURLUE_OUT_OF_MEMORY;
        if (parsed != CURLUE_OK) {
            return Link_Error(
                {LinkFailure::Kind::Failed, QString::fromUtf8(curl_url_strerror(parsed))},
                Display_Address(url));
        }
        // libcurl would read the proxy variables on every request; they are read once here.
        char* scheme = nullptr;
        curl_url_get(handle_->address, CURLUPART_SCHEME, &scheme, 0);
        const ProxyEnvironment proxy = Proxy_Environment(scheme ? scheme : "");
        curl_free(scheme);
        if (proxy.proxy.isEmpty()) {
            handle_->direct = std::make_unique<Http1Connection>(options_);
            if (auto aimed = handle_->direct->Aim(handle_->address); !aimed) {
                handle_->direct.reset();
                return Link_Error(aimed.error(), Display_Address(url));
            }
        } else {
            curl_easy_setopt(easy, CURLOPT_CURLU, handle_->address);
            curl_easy_setopt(easy, CURLOPT_PROXY, proxy.proxy.constData());
            curl_easy_setopt(easy, CURLOPT_NOPROXY, proxy.no_proxy.constData());
            curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
            Set_Link_Options(easy, options_, static_cast<long>(options_.timeout.count()));
            curl_easy_setopt(easy, CURLOPT_HTTPHEADER, handle_->headers);
            curl_easy_setopt(easy, CURLOPT_POST, 1L);
            curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Append_Body);
        }
        handle_->url = url;
        handle_->where = Display_Address(url);
    }
    const QString& where = handle_->where;
    unsigned& slow = handle_->slow;
    const bool spin = slow < kSlowInARow || slow % kSpinProbe == 0;
    const auto spin_for = spin ? kSpinWait : std::chrono::microseconds(0);

    if (handle_->direct) {
        bool within_spin = false;
        auto answer = handle_->direct->Post(
            body, std::chrono::steady_clock::now() + options_.timeout, spin_for, within_spin);
        slow = within_spin ? 0 : slow + 1;
        if (answer) return std::move(*answer);
        return Link_Error(answer.error(), where);
    }

    HttpResponse response;
    char error_text[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(easy, CURLOPT_POSTFIELDS, body.constData());
    curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &response.body);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, error_text);

    const Transfer transfer = Perform(handle_->multi, easy, spin_for);
    slow = transfer.within_spin ? 0 : slow + 1;
    const CURLcode code = transfer.code;
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, nullptr);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, nullptr);
    curl_easy_setopt(easy, CURLOPT_POSTFIELDS, nullptr);
    if (code != CURLE_OK) {
        const QString detail = error_text[0] ? QString::fromLocal8Bit(error_text)
                                             : QString::fromUtf8(curl_easy_strerror(code));
        return Link_Error({code == CURLE_OPERATION_TIMEDOUT ? LinkFailure::Kind::TimedOut
                                                            : LinkFailure::Kind::Failed,
                           detail},
                          where);
    }
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &response.status);
    return response;
}

}  // namespace kp::platform
