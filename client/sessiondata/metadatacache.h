#pragma once

#include "client/sessiondata/ktdm.h"

#include <QDateTime>

namespace kt::sessiondata {

// The present situation the metadata cache must match to be used.
struct CacheStamp {
    QDateTime fmUpdate;
    QDateTime cacheUpdate;
    QString host;
    QString companySql;
    QString roleNumber;
    int hidePrice = 0, hideVendorId = 0, hideVendorName = 0, hideCustomerId = 0, hideCustomerName = 0;
};

// The local copy of the document-type metadata in tmp/fm under the work folder:
// a control row (update.tmp) and five dataset files.
class MetadataCache {
public:
    explicit MetadataCache(const QString &workDir);

    QString folder() const { return m_folder; }
    // True when all six files exist and the control row matches the stamp in
    // every respect. A control file that cannot be read fails like a database
    // read (StartupError).
    bool matches(const CacheStamp &stamp) const;
    // Loads the five datasets, reporting progress positions 10, 15, 25, 30, 40.
    void load(TKTDM &dm, const std::function<void(int)> &progress) const;
    // Writes the control row (its structure read from the database) and the five datasets.
    void write(const TKTDM &dm, const CacheStamp &stamp) const;

    static QStringList fileNames(); // update.tmp first

private:
    QString m_folder;
};

} // namespace kt::sessiondata
