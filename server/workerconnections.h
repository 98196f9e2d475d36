#pragma once

namespace kt::server {

// Calls run on the worker threads of the remote-call server, each with the
// thread's own pooled database connections. Those must be closed by the
// thread itself before it is reported finished: left to the thread's exit,
// they would detach while the process is already shutting the database
// engine down, and the two wait for each other. Called at the start of every
// call; the first call on a thread arranges it for that thread.
void closeConnectionsWhenThisThreadFinishes();

} // namespace kt::server
