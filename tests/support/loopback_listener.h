#pragma once
// A listening socket on 127.0.0.1 at a port the system picks, for a test's own peer.

#include <cstdint>

namespace kp::test {

class LoopbackListener {
public:
    explicit LoopbackListener(int backlog);
    ~LoopbackListener();
    LoopbackListener(const LoopbackListener&) = delete;
    LoopbackListener& operator=(const LoopbackListener&) = delete;

    bool Listening() const { return fd_ >= 0; }
    int Fd() const { return fd_; }
    std::uint16_t Port() const { return port_; }

private:
    int fd_ = -1;
    std::uint16_t port_ = 0;
};

}  // namespace kp::test
