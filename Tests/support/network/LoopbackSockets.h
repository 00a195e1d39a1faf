#pragma once

// Socket helpers of the loopback fakes.

#include <cstddef>
#include <cstdint>

// A listening TCP socket on 127.0.0.1 at a port the system picks (written to `port`); -1 on failure.
int OpenLoopbackListener(uint16_t& port);
// Sends every byte (no SIGPIPE); false when the connection failed.
bool SendAll(int fd, const void* data, size_t size);
// Makes the descriptor's close end the connection with a reset rather than an orderly close.
void ResetConnection(int fd);
