// Times the remote mode against the direct mode on a demo database:
//   bench_remote compare CONNECT_STRING SERVICE_URL APP_DIR
//       Five rounds of 1,000 Get_Field_Value lookups (after 100 untimed) directly over ODBC,
//       each followed by the same through the data service with the keys of
//       APP_DIR/../Report/Enc.rpt; prints the medians "direct_us remote_us".
//   bench_remote load SERVICE_URL APP_DIR CLIENTS QUERIES
//       CLIENTS threads, each with its own connection, run QUERIES signed lookups each;
//       prints "queries_per_second p50_ms p99_ms max_ms errors" (the longest wait shows a
//       client kept waiting, which the percentiles of many quick ones hide).
//   bench_remote ping
//       The floor under any remote lookup: one byte to and fro between two threads over a
//       loopback TCP connection, each asleep in a blocking read; prints the median of five
//       rounds of 1,000 round trips, "round_trip_us".
#include "platform/db/odbc_connection.h"
#include "platform/remote/remote_settings.h"
#include "platform/remote/remote_source.h"
#include "shared/base/text_files.h"
#include "shared/data/gateway.h"
#include "shared/data/program_context.h"
#include "shared/data/remote_mode.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>
#include <vector>

namespace {

constexpr int kLookups = 1000;
constexpr int kStudentsInUse = 200;  // demo campus A always has more

QString Student(int n) {
    return QStringLiteral("A%1").arg(1 + n % kStudentsInUse, 5, 10, QLatin1Char('0'));
}

int Fail(const QString& what) {
    std::fprintf(stderr, "bench_remote: %s\n", what.toLocal8Bit().constData());
    return 1;
}

// Microseconds per lookup through the gateway as it is connected now, after a few untimed
// ones that bring this mode's code and data back into the caches; -1 on an error.
double Time_Lookups() {
    constexpr int kWarmUp = 100;
    QElapsedTimer timer;
    for (int i = 0; i < kWarmUp + kLookups; ++i) {
        if (i == kWarmUp) timer.start();
        const auto name = kp::Get_Field_Value(QStringLiteral("NAME_CHI"), QStringLiteral("KPM01"),
                                              QStringLiteral("BRANCH;STUD_NO"),
                                              QStringLiteral("A;") + Student(i * 7));
        if (!name || name->isEmpty()) {
            Fail(QStringLiteral("lookup %1: %2")
                     .arg(i)
                     .arg(name ? QStringLiteral("nothing") : name.error().message));
            return -1;
        }
    }
    return static_cast<double>(timer.nsecsElapsed()) / 1000.0 / kLookups;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Rounds of direct and remote lookups in turn, so that a busy machine slows both alike; the
// medians of the rounds.
int Compare(const QString& connect_string, const QString& url, const QString& app_dir) {
    constexpr int kRounds = 5;
    auto opened = kp::platform::OdbcConnection::Open(connect_string);
    if (!opened) return Fail(opened.error().message);
    std::unique_ptr<kp::platform::QuerySource> connection = std::move(opened).value();
    std::vector<double> direct_us, remote_us;
    for (int round = 0; round < kRounds; ++round) {
        kp::ProgramContext& context = kp::Context();
        context.Connect_Mode = kp::ConnectMode::Direct;
        context.Db_Connection = std::move(connection);
        direct_us.push_back(Time_Lookups());
        connection = std::move(context.Db_Connection);
        kp::Reset_Context();

        kp::Context().App_Dir = app_dir;
        kp::Context().Connect_String = url;
        kp::Context().Connect_Mode = kp::ConnectMode::Remote;
        if (const kp::Status loaded = kp::Load_Sign_Key(); !loaded)
            return Fail(loaded.error().message);
        remote_us.push_back(Time_Lookups());
        kp::Reset_Context();
        if (direct_us.back() < 0 || remote_us.back() < 0) return 1;
    }
    std::printf("%.1f %.1f\n", Median(direct_us), Median(remote_us));
    return 0;
}

int Load(const QString& url, const QString& app_dir, int clients, int queries) {
    const auto enc =
        kp::Read_Text_Lines(kp::Suite_Path(app_dir + QStringLiteral("../Report/Enc.rpt")));
    if (!enc) return Fail(QStringLiteral("no Enc.rpt"));
    const kp::platform::EncKeys keys = kp::platform::Parse_Enc_Lines(*enc);
    const kp::platform::SignRule rule = kp::platform::Default_Sign_Rule();

    std::vector<std::vector<double>> latencies(static_cast<std::size_t>(clients));
    std::atomic<int> errors{0};
    std::vector<std::thread> threads;
    QElapsedTimer wall;
    wall.start();
    for (int c = 0; c < clients; ++c) {
        threads.emplace_back([&, c] {
            auto client = std::make_shared<kp::platform::HttpClient>(kp::platform::HttpOptions{});
            kp::platform::RemoteSource source(client, url, keys.access_key);
            auto& mine = latencies[static_cast<std::size_t>(c)];
            mine.reserve(static_cast<std::size_t>(queries));
            for (int q = 0; q < queries; ++q) {
                const QString sql =
                    QStringLiteral("select NAME_CHI from KPM01 where BRANCH='A' and STUD_NO='%1'")
                        .arg(Student(c * 31 + q));
                const auto start = std::chrono::steady_clock::now();
                const auto rows = source.Run(kp::platform::Sign_Text(sql, keys.sign_key, rule));
                const auto end = std::chrono::steady_clock::now();
                if (!rows || rows->RecordCount() != 1) ++errors;
                mine.push_back(std::chrono::duration<double, std::milli>(end - start).count());
            }
        });
    }
    for (std::thread& t : threads) t.join();
    const double seconds = static_cast<double>(wall.nsecsElapsed()) / 1e9;

    std::vector<double> all;
    for (const auto& v : latencies) all.insert(all.end(), v.begin(), v.end());
    std::sort(all.begin(), all.end());
    const auto at = [&](double p) {
        return all[static_cast<std::size_t>(p * static_cast<double>(all.size() - 1))];
    };
    std::printf("%.0f %.2f %.2f %.2f %d\n", static_cast<double>(all.size()) / seconds, at(0.50),
                at(0.99), all.back(), errors.load());
    return 0;
}

// A connected pair of loopback TCP sockets without Nagle's delay; false when the system
// refuses one.
bool Loopback_Pair(int& one, int& other) {
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    auto* any = reinterpret_cast<sockaddr*>(&address);
    bool made = listener >= 0 && ::bind(listener, any, length) == 0 && ::listen(listener, 1) == 0 &&
                ::getsockname(listener, any, &length) == 0;
    one = made ? ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0) : -1;
    made = one >= 0 && ::connect(one, any, length) == 0;
    other = made ? ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC) : -1;
    if (listener >= 0) ::close(listener);
    const int on = 1;
    for (const int fd : {one, other})
        if (fd >= 0) ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    return other >= 0;
}

int Ping() {
    constexpr int kRounds = 5;
    int near_end = -1, far_end = -1;
    if (!Loopback_Pair(near_end, far_end)) return Fail(QStringLiteral("no loopback socket"));
    std::thread echo([far_end] {
        char byte = 0;
        while (::read(far_end, &byte, 1) == 1 && ::write(far_end, &byte, 1) == 1) {
        }
    });
    std::vector<double> round_us;
    bool broken = false;
    for (int round = 0; round < kRounds && !broken; ++round) {
        QElapsedTimer timer;
        for (int i = 0; i < 100 + kLookups && !broken; ++i) {
            if (i == 100) timer.start();
            char byte = 'x';
            broken = ::write(near_end, &byte, 1) != 1 || ::read(near_end, &byte, 1) != 1;
        }
        round_us.push_back(static_cast<double>(timer.nsecsElapsed()) / 1000.0 / kLookups);
    }
    ::shutdown(near_end, SHUT_RDWR);
    echo.join();
    ::close(near_end);
    ::close(far_end);
    if (broken) return Fail(QStringLiteral("loopback round trip failed"));
    std::printf("%.1f\n", Median(round_us));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList a = QCoreApplication::arguments();
    if (a.size() == 5 && a[1] == QLatin1String("compare")) return Compare(a[2], a[3], a[4]);
    if (a.size() == 6 && a[1] == QLatin1String("load"))
        return Load(a[2], a[3], a[4].toInt(), a[5].toInt());
    if (a.size() == 2 && a[1] == QLatin1String("ping")) return Ping();
    std::fprintf(stderr,
                 "usage: bench_remote compare CONNECT_STRING SERVICE_URL APP_DIR\n"
                 "       bench_remote load SERVICE_URL APP_DIR CLIENTS QUERIES\n"
                 "       bench_remote ping\n");
    return 2;
}
