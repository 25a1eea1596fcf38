/*
 * Carries POST requests over one kept connection: libcurl opens it and moves the bytes, while the
 * request text is put together here and the answer is fed to an Http1AnswerReader. Aim turns a
 * parsed address into the fixed start of the request head and must succeed before Post can send.
 * Post adds the body, then goes through Open (when nothing is open), Send and Receive under one
 * shared deadline. A non-null easy_ marks an open connection, so a failed exchange ends in Close
 * and the next Post connects afresh.
 */
#include "http1_connection.h"

#include "platform/remote/curl_link_options.h"
#include "platform/remote/http1_answer.h"

#include <poll.h>

#include <algorithm>
#include <charconv>
#include <memory>

namespace kp::platform {
namespace {

using Clock = std::chrono::steady_clock;

// Frees a string handed out by curl_url_get. text stays null when the address lacks that part,
// which Aim tests for.
struct CurlText {
    char* text = nullptr;
    ~CurlText() { curl_free(text); }
};

// A host or request target goes into the head as it is: no blank or control byte may end
// the line early or start a header of its own.
bool Fits_In_Head(std::string_view text) {
    return std::none_of(text.begin(), text.end(), [](char c) {
        // Without the cast, a UTF-8 byte such as 0xE4 would be negative where char is signed, and
        // so be refused as a control byte.
        const auto byte = static_cast<unsigned char>(c);
        return byte <= 0x20 || byte == 0x7f;
    });
}

// Rounds up and never goes below 1: 1.2 ms left gives 2, a deadline already passed gives 1. A zero
// would mean no time limit to libcurl and a poll that does not sleep.
long Milliseconds_Until(Clock::time_point deadline) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
    return std::max(1L, static_cast<long>(left.count()));
}

}  // namespace

Http1Connection::Http1Connection(HttpOptions options)
    : options_(std::move(options)), buffer_(64 * 1024) {}

Http1Connection::~Http1Connection() { Close(); }

// The easy handle owns the socket, so socket_ is only forgotten here. address_ and head_ stay,
// which lets Post open the same address again.
void Http1Connection::Close() {
    if (easy_) curl_easy_cleanup(easy_);
    easy_ = nullptr;
    socket_ = CURL_SOCKET_BAD;
}

Expected<void, LinkFailure> Http1Connection::Aim(CURLU* address) {
    Close();
    address_ = nullptr;
    CurlText host, port, path, query;
    const CURLUcode got = curl_url_get(address, CURLUPART_HOST, &host.text, 0);
    if (got != CURLUE_OK)
        return LinkFailure{LinkFailure::Kind::Failed, QString::fromUtf8(curl_url_strerror(got))};
    // A port that is the scheme's default leaves port.text null, so Host names only a port that
    // differs from it.
    curl_url_get(address, CURLUPART_PORT, &port.text, CURLU_NO_DEFAULT_PORT);
    curl_url_get(address, CURLUPART_PATH, &path.text, 0);
    curl_url_get(address, CURLUPART_QUERY, &query.text, 0);

    std::string target = path.text && *path.text ? path.text : "/";
    if (query.text) target.append("?").append(query.text);
    std::string authority = host.text;
    if (port.text) authority.append(":").append(port.text);
    if (!Fits_In_Head(target) || !Fits_In_Head(authority))
        return LinkFailure{LinkFailure::Kind::Failed, QStringLiteral("位址含有不能送出的字元")};

    head_ = "POST " + target + " HTTP/1.1\r\nHost: " + authority + "\r\n";
    // A user in the address is sent as libcurl sends it: Basic, without waiting to be asked.
    CurlText user, password;
    if (curl_url_get(address, CURLUPART_USER, &user.text, CURLU_URLDECODE) == CURLUE_OK) {
        curl_url_get(address, CURLUPART_PASSWORD, &password.text, CURLU_URLDECODE);
        // A user "a" without a password gives "a:", sent as "YTo=". The decoded bytes need no
        // Fits_In_Head check, as base64 writes no blank or line break.
        const QByteArray credentials =
            QByteArray(user.text) + ':' + QByteArray(password.text ? password.text : "");
        head_ += "Authorization: Basic " + credentials.toBase64().toStdString() + "\r\n";
    }
    head_ += "Content-Type: application/json; charset=utf-8\r\nContent-Length: ";
    // Set last, so that after a failed Aim address_ is null and Post refuses to send.
    address_ = address;
    return {};
}

LinkFailure Http1Connection::Timed_Out() const {
    return {LinkFailure::Kind::TimedOut,
            QStringLiteral("%1 毫秒內沒有收到完整的回應").arg(options_.timeout.count())};
}

// Prefers the text libcurl left in error_text_. Callers empty it before each libcurl call, or an
// earlier failure's words would be reported.
LinkFailure Http1Connection::Curl_Failure(CURLcode code) const {
    const QString words = error_text_[0] ? QString::fromLocal8Bit(error_text_)
                                         : QString::fromUtf8(curl_easy_strerror(code));
    return {
        code == CURLE_OPERATION_TIMEDOUT ? LinkFailure::Kind::TimedOut : LinkFailure::Kind::Failed,
        words};
}

Expected<void, LinkFailure> Http1Connection::Open(Clock::time_point deadline) {
    Close();
    easy_ = curl_easy_init();
    if (!easy_) return LinkFailure{LinkFailure::Kind::Failed, QStringLiteral("無法建立連線")};
    const long time_left = Milliseconds_Until(deadline);
    error_text_[0] = '\0';
    curl_easy_setopt(easy_, CURLOPT_ERRORBUFFER, error_text_);
    curl_easy_setopt(easy_, CURLOPT_CURLU, address_);
    // Makes curl_easy_perform return once the connection stands, with no request sent.
    curl_easy_setopt(easy_, CURLOPT_CONNECT_ONLY, 1L);
    curl_easy_setopt(easy_, CURLOPT_PROXY, "");  // the environment was read: it names none
    // TLS must not agree on HTTP/2 (as libcurl offers by default): we speak HTTP/1.1 on it.
    curl_easy_setopt(easy_, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
    Set_Link_Options(easy_, options_, time_left);
    const CURLcode code = curl_easy_perform(easy_);
    if (code == CURLE_OK) curl_easy_getinfo(easy_, CURLINFO_ACTIVESOCKET, &socket_);
    if (code != CURLE_OK || socket_ == CURL_SOCKET_BAD) {
        const LinkFailure failure = Curl_Failure(code == CURLE_OK ? CURLE_COULDNT_CONNECT : code);
        Close();
        return failure;
    }
    return {};
}

bool Http1Connection::Wait(short events, Clock::time_point deadline) const {
    while (Clock::now() < deadline) {
        pollfd ready{socket_, events, 0};
        // Sleeps in slices of at most a second: with 2500 ms left, about 1000, 1000 and 500.
        const int timeout = static_cast<int>(std::min(Milliseconds_Until(deadline), 1000L));
        if (::poll(&ready, 1, timeout) != 0) return true;  // ready, or an error the next call meets
    }
    return false;
}

Expected<void, LinkFailure> Http1Connection::Send(Clock::time_point deadline) {
    std::size_t sent = 0;
    while (sent < request_.size()) {
        std::size_t n = 0;
        error_text_[0] = '\0';
        const CURLcode code =
            curl_easy_send(easy_, request_.data() + sent, request_.size() - sent, &n);
        if (code == CURLE_AGAIN) {
            if (!Wait(POLLOUT, deadline)) return Timed_Out();
            continue;
        }
        if (code != CURLE_OK) return Curl_Failure(code);
        // libcurl may take only part: of 100000 bytes it may accept 65536, and the next round
        // offers the other 34464.
        sent += n;
    }
    return {};
}

Expected<bool, LinkFailure> Http1Connection::Receive(Http1AnswerReader& reader,
                                                     Clock::time_point deadline,
                                                     std::chrono::microseconds spin) {
    const auto spin_until = Clock::now() + spin;
    bool spinning = spin.count() > 0;
    while (true) {
        std::size_t n = 0;
        error_text_[0] = '\0';
        const CURLcode code = curl_easy_recv(easy_, buffer_.data(), buffer_.size(), &n);
        if (code == CURLE_OK) {
            const auto state = n == 0 ? reader.Close() : reader.Feed({buffer_.data(), n});
            // spinning changes only when a read finds nothing, so an answer that is there at the
            // first look counts as within spin, unless spin was zero.
            if (state == Http1AnswerReader::State::Done) return spinning;
            if (state == Http1AnswerReader::State::Failed)
                return LinkFailure{
                    reader.Too_Large() ? LinkFailure::Kind::TooLarge : LinkFailure::Kind::Failed,
                    reader.Failure()};
            // Reads on until CURLE_AGAIN before any sleep: bytes libcurl has already taken off the
            // socket, as with TLS, would not wake poll.
            continue;
        }
        if (code != CURLE_AGAIN) return Curl_Failure(code);
        spinning = spinning && Clock::now() < spin_until;
        if (spinning) continue;
        if (!Wait(POLLIN, deadline)) return Timed_Out();
    }
}

Expected<HttpResponse, LinkFailure> Http1Connection::Post(const QByteArray& body,
                                                          Clock::time_point deadline,
                                                          std::chrono::microseconds spin,
                                                          bool& within_spin) {
    within_spin = false;
    if (!address_) return LinkFailure{LinkFailure::Kind::Failed, QStringLiteral("沒有位址")};
    request_.assign(head_);
    char length[24];
    // to_chars writes no terminating null, so its end pointer bounds the append; 24 characters
    // hold any 64-bit size.
    request_.append(length, std::to_chars(length, length + sizeof length, body.size()).ptr);
    request_.append("\r\n\r\n");
    request_.append(body.constData(), static_cast<std::size_t>(body.size()));

    // Only a connection kept from an earlier answer may have been closed by the peer meanwhile.
    bool may_resend = easy_ != nullptr;
    while (true) {
        if (!easy_) {
            if (auto opened = Open(deadline); !opened) return opened.error();
        }
        Http1AnswerReader reader;
        auto sent = Send(deadline);
        auto received =
            sent ? Receive(reader, deadline, spin) : Expected<bool, LinkFailure>(sent.error());
        if (received) {
            within_spin = *received;
            if (!reader.Keep_Alive()) Close();
            return HttpResponse{reader.Status(), std::move(reader.Body())};
        }
        // A broken exchange may leave part of an answer unread, which the next request would take
        // for its own.
        Close();
        // A timeout is not tried again, since the deadline is spent, nor is an exchange whose
        // answer had begun.
        const bool before_answer =
            !reader.Started() && received.error().kind == LinkFailure::Kind::Failed;
        if (!may_resend || !before_answer) return received.error();
        may_resend = false;
    }
}

}  // namespace kp::platform
