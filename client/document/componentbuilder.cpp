// Placeholder until the builder families land: sizes the component table only.
#include "client/document/componentbuilder.h"
#include "client/document/ktorder.h"

namespace kt::document {

int ComponentBuilder::build()
{
    int highest = 0;
    for (m_window.cds_component.first(); !m_window.cds_component.eof(); m_window.cds_component.next())
        highest = std::max(highest, m_window.cds_component.fieldByName(QStringLiteral("component_number"))->asInteger());
    m_window.aCom.assign(size_t(highest + 1), TKTCom{});
    m_window.iCom_length = highest + 1;
    return 1;
}

} // namespace kt::document
