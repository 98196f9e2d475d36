#pragma once

// For command-line tools without an event loop: SIGTERM, SIGINT and SIGHUP
// raise a flag that the tool looks at between its steps, so that it can stop
// where nothing is half-written; a second signal ends it at once (status 128
// + the signal).
namespace kt::service::stopflag {

void install();
// The signal that raised the flag, or 0.
int raised();

} // namespace kt::service::stopflag
