#pragma once

#include <QtGlobal>

namespace quillmar::test {

// A loopback port that nothing listens on, for a server that must be told its port before it listens
// or for a connection that must be refused. Ports the kernel hands out unasked (a listen on port 0, a
// client's own end) come from its ephemeral range, where the many servers and clients of tests
// running side by side would take a port between our look and our use; this one is drawn at random
// below that range, free on both loopback addresses when drawn, and never handed out twice in one
// process.
quint16 freeLocalPort();

} // namespace quillmar::test
