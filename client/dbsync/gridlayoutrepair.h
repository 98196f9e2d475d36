#pragma once

// Repairs the saved column layouts of grids after the metadata of a
// database changed underneath them.
//
// A grid whose columns have saved layouts (ss_frame_size) for some columns
// but not for others — columns the metadata synchronisation just added —
// shows the new ones at random places. Every column without a saved index
// gets one after the column before it (columns walked by band, then
// position), keeping the band of its neighbours; layouts of components that
// no longer exist are removed. Databases of many enterprises keep their
// layouts per enterprise and only get the clean-up.

#include <QString>

namespace kt::data {
class TDA;
}

namespace kt::dbsync {

// Saves the repair in one transaction; false with the reason in *why.
// *changed: layout rows added, changed or removed.
bool repairGridLayouts(data::TDA &da, int *changed, QString *why);

} // namespace kt::dbsync
