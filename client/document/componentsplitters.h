#pragma once

// Splitters beside components: after all components are built, every
// component with splitter_size > 0 gets a splitter on its own parent, named
// "ktorder_splitter_" + component name, on the side of its alignment.

#include <QString>

class QWidget;

namespace kt::document {
class TKTOrder;
struct TKTCom;
}

namespace kt::document::builder {

// current receives the component number being worked on (for the error log).
void buildSplitters(TKTOrder &window, int &current);

// The name of a component's splitter.
QString splitterNameOf(const QString &component_name);

// The control that stands on the component's parent: the host panel of a
// panel-hosted editor, else the component's own widget (nullptr when the
// component is no widget).
QWidget *outerControlOf(const TKTCom &component);

} // namespace kt::document::builder
