#pragma once

// The change log of one save: for the monitored fields of a document type,
// readable rows of ss_monitor saying what the user changed, added or removed,
// sent with the document in its one server write.

#include "platform/dataset/clientdataset.h"

#include <QDateTime>
#include <QHash>
#include <vector>

namespace kt::model {
class DocumentModel;
}

namespace kt::saving {

class ChangeLog {
public:
    // What happened to a row: the document deleted (its master row), the
    // master row changed, a line changed, added, removed, or removed with its document.
    enum Flag { DocumentDeleted = 1, MasterChanged = 2, LineChanged = 3, LineAdded = 4, LineRemoved = 5, LineRemovedWithDocument = 6 };

    ChangeLog(model::DocumentModel &document, const QDateTime &now);

    // Whether the type logs anything at all (its rights row and a monitored field).
    bool active() const { return m_active; }
    // The empty log with the columns of ss_monitor; false when it cannot be read.
    bool open();
    // Compares the stored and the edited row of a table (either may be missing); always 1.
    int saveData_monitor(int i_flag, int i_table, const dataset::TClientDataSet *saved, const dataset::TClientDataSet *shown);

    dataset::TClientDataSet cds_save_monitor;

private:
    struct Monitored {
        int number = 0;
        int type = 0;
        QString caption;
        QString field;
        QString shownField; // editbutton_field_name
        int lookupTable = 0;
        QString keyField;
        QString valueField;
    };
    // The display text of a component in a row (the stored row: saved = true).
    QString getComEditValue(const Monitored &c, const dataset::TClientDataSet &row, bool b_save_table) const;

    model::DocumentModel &w;
    QDateTime m_now;
    bool m_active = false;
    QHash<int, std::vector<Monitored>> m_monitored; // per table, with the components of its clone tables
};

} // namespace kt::saving
