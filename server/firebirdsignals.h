#pragma once

namespace kt::server {

// The Firebird client library reacts to SIGTERM and SIGINT by shutting its
// engine down at once, which would cut off the calls that a stopping server
// lets finish. This tells it to leave those signals to the server (its own
// handlers still run).
void leaveStopSignalsToTheServer();

} // namespace kt::server
