#pragma once

namespace kt::dataset {

// Names the system's zone file in TZ when TZ is unset, before any thread
// starts. With TZ unset the C library looks at /etc/localtime again (one
// stat) on every conversion between local time and the epoch, which every
// date-time on the wire and every clock reading makes; named, the file is
// read once. A change of the system's zone then needs a restart.
void keepLocalZoneLoaded();

} // namespace kt::dataset
