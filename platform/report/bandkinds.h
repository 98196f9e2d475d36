#pragma once

#include "platform/report/reportmodel.h"

#include <QString>
#include <vector>

// What the designer says about band kinds: their Chinese titles, the caption
// drawn above a band, and where a newly added band goes among the others.
namespace kt::report {

// Every kind, in the order the 添加带区 menu lists them.
const std::vector<BandKind> &allBandKinds();
// "页眉", "主数据", "分组页眉" …
QString bandKindTitle(BandKind kind);
// The title with what sets the band apart: "主数据: head", "分组页眉: <head."部门">".
QString bandCaption(const Band &band);
// Bands with rows of a dataset: MasterData and DetailData.
bool isDataBand(BandKind kind);
// Headers whose repeatOnEveryPage means something.
bool isRepeatableHeader(BandKind kind);
// The name a new band of this kind is given before a number ("MasterData" → MasterData1).
QString bandNamePrefix(BandKind kind);

// Where a new band of `kind` goes among `bands`: page header and title on
// top, summary and page footer at the bottom, data bands at the end of the
// body (details after their master block), headers just above and footers
// just below the data band they belong to. `anchor` is the index of the band
// the user is working on (-1: none); a data band there is preferred as the
// one a header or footer belongs to.
int bandInsertPosition(const std::vector<Band> &bands, BandKind kind, int anchor);

} // namespace kt::report
