#pragma once

namespace kt::db {

// The Firebird client library reacts to SIGTERM and SIGINT by shutting
// its engine down at once, under the attachments the program still uses. This
// tells it to leave those signals to the program, which stops in its own way
// (its handlers still run). Call it once the program has its own handlers.
void leaveStopSignalsToTheProgram();

} // namespace kt::db
