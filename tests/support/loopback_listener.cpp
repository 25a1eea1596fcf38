/*
 * Opens a loopback TCP socket in the constructor and closes it in the destructor.
 */
#include "loopback_listener.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace kp::test {

LoopbackListener::LoopbackListener(int backlog) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    auto* any = reinterpret_cast<sockaddr*>(&address);
    // The port was left at 0, so bind picks a free one and getsockname reads it back into address.
    if (::bind(fd, any, length) != 0 || ::listen(fd, backlog) != 0 ||
        ::getsockname(fd, any, &length) != 0) {
        ::close(fd);
        return;
    }
    // Set only once every step has succeeded, so Listening() is false after any failure.
    fd_ = fd;
    port_ = ntohs(address.sin_port);
}

LoopbackListener::~LoopbackListener() {
    if (fd_ >= 0) ::close(fd_);
}

}  // namespace kp::test
