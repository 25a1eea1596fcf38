#pragma once
// The data service's HTTP(S) front: answers POSTed queries through Answer_Query on the worker
// pool, applies the size limit and timeouts, writes one log line per request, and stops
// cleanly on SIGINT or SIGTERM.

#include "service/query_handler.h"
#include "service/service_config.h"

namespace kp::service {

// Serves until stopped. Prints "fee-data-service: listening on <scheme>://<host>:<port>" to
// standard error once it accepts connections. Returns the process exit code: 0 after a stop,
// 1 when the address cannot be bound or the TLS files cannot be loaded (with a message).
int Serve(const ServiceConfig& config, const ServiceSecrets& secrets);

}  // namespace kp::service
