/*
 * Keeps a file copy of five metadata datasets in the tmp/fm folder under the work folder, guarded
 * by a one-row control file, update.tmp. write saves the datasets first and the control row last.
 * matches requires all six files, reads the control row and compares each stored value with a
 * CacheStamp. load reads the five datasets back, in kSets order, through its member pointers and
 * reports each entry's progress value. Read and write failures of the dataset layer become
 * StartupError, so a damaged cache ends start-up the same way a failed database read does.
 */
#include "client/sessiondata/metadatacache.h"
#include "client/sessiondata/maindata.h"
#include "client/sessiondata/startuperror.h"
#include "platform/dataset/dataseterror.h"

#include <QDir>
#include <QFileInfo>

namespace kt::sessiondata {

namespace {

// One cached dataset: its file name in the cache folder, a pointer to the TKTDM member it fills or
// saves, and the progress value reported after loading it.
struct CachedSet {
    const char *file;
    dataset::TClientDataSet TKTDM::*member;
    int progress;
};

// This order is the order of loading and saving, and of fileNames after update.tmp. The progress
// values rise 10, 15, 25, 30, 40, so load reports them in ascending order.
const CachedSet kSets[] = {
    {"type.tmp", &TKTDM::kt_order_type, 10}, {"table.tmp", &TKTDM::kt_table, 15}, {"com.tmp", &TKTDM::kt_component, 25},
    {"icon.tmp", &TKTDM::kt_icon, 30},       {"main.tmp", &TKTDM::kt_main_image, 40},
};

// Two null values count as equal, and a null never equals a non-null value. For example, a stored
// null date against an invalid stamp date matches, but a stored date against an invalid stamp date
// does not.
bool sameValue(const QVariant &a, const QVariant &b)
{
    if (a.isValid() != b.isValid())
        return false;
    return !a.isValid() || a == b;
}

} // namespace

MetadataCache::MetadataCache(const QString &workDir)
    : m_folder(QDir(workDir).filePath(QStringLiteral("tmp/fm")))
{
}

QStringList MetadataCache::fileNames()
{
    QStringList names{QStringLiteral("update.tmp")};
    for (const CachedSet &s : kSets)
        names << QLatin1String(s.file);
    return names;
}

// A missing file, whether the control file or a dataset, means no match without opening anything.
bool MetadataCache::matches(const CacheStamp &stamp) const
{
    const QDir dir(m_folder);
    for (const QString &name : fileNames())
        if (!QFileInfo::exists(dir.filePath(name)))
            return false;
    dataset::TClientDataSet control;
    try {
        control.loadFromFile(dir.filePath(QStringLiteral("update.tmp")));
    } catch (const dataset::DataSetError &) {
        throw StartupError();
    }
    // An empty control file, or one without cache_update_datetime, counts as stale rather than
    // damaged, so the cache is rebuilt instead of start-up ending.
    if (control.isEmpty() || !control.findField(QStringLiteral("cache_update_datetime")))
        return false;
    auto field = [&](const char *name) -> dataset::TField * { return control.findField(QLatin1String(name)); };
    // Every compared column must exist, so a control row lacking one returns false before any
    // field pointer is used.
    for (const char *name : {"fm_update_datetime", "host", "xs_company_sql", "xs_role_number", "f_hide_price", "f_hide_vendor_id",
                             "f_hide_vendor_name", "f_hide_customer_id", "f_hide_customer_name"})
        if (!field(name))
            return false;
    // Dates go through sameValue so that an invalid stamp date is compared as null, the way write
    // stored it. The other values are compared as text or as integers.
    return sameValue(field("fm_update_datetime")->value(), stamp.fmUpdate.isValid() ? QVariant(stamp.fmUpdate) : QVariant())
           && field("host")->asString() == stamp.host && field("xs_company_sql")->asString() == stamp.companySql
           && field("xs_role_number")->asString() == stamp.roleNumber && field("f_hide_price")->asInteger() == stamp.hidePrice
           && field("f_hide_vendor_id")->asInteger() == stamp.hideVendorId
           && field("f_hide_vendor_name")->asInteger() == stamp.hideVendorName
           && field("f_hide_customer_id")->asInteger() == stamp.hideCustomerId
           && field("f_hide_customer_name")->asInteger() == stamp.hideCustomerName
           && sameValue(field("cache_update_datetime")->value(), stamp.cacheUpdate.isValid() ? QVariant(stamp.cacheUpdate) : QVariant());
}

void MetadataCache::load(TKTDM &dm, const std::function<void(int)> &progress) const
{
    const QDir dir(m_folder);
    for (const CachedSet &s : kSets) {
        try {
            (dm.*s.member).loadFromFile(dir.filePath(QLatin1String(s.file)));
        } catch (const dataset::DataSetError &) {
            throw StartupError();
        }
        progress(s.progress);
    }
}

void MetadataCache::write(const TKTDM &dm, const CacheStamp &stamp) const
{
    // mkpath creates tmp/fm and any missing parent folders, and leaves an existing folder as it
    // is.
    QDir().mkpath(m_folder);
    const QDir dir(m_folder);
    dataset::TClientDataSet control;
    // The where 1=0 query returns no rows, only the column types of the control row, so the row
    // appended below has typed fields to fill.
    readOrFail(control, QStringLiteral(
                            " select col_datetime as fm_update_datetime,col_nvarchar as host, col_nvarchar as xs_company_sql,"
                            "col_nvarchar as xs_role_number, col_int as f_hide_price,col_int as f_hide_vendor_id,col_int as "
                            "f_hide_vendor_name, col_int as f_hide_customer_id,col_int as f_hide_customer_name, col_datetime as "
                            "cache_update_datetime from field_template as x where 1=0"));
    // Exactly one row is appended, filled and posted before any file is touched.
    control.append();
    auto set = [&](const char *name, const QVariant &v) { control.fieldByName(QLatin1String(name))->setValue(v); };
    set("fm_update_datetime", stamp.fmUpdate.isValid() ? QVariant(stamp.fmUpdate) : QVariant());
    set("host", stamp.host);
    set("xs_company_sql", stamp.companySql);
    set("xs_role_number", stamp.roleNumber);
    set("f_hide_price", stamp.hidePrice);
    set("f_hide_vendor_id", stamp.hideVendorId);
    set("f_hide_vendor_name", stamp.hideVendorName);
    set("f_hide_customer_id", stamp.hideCustomerId);
    set("f_hide_customer_name", stamp.hideCustomerName);
    set("cache_update_datetime", stamp.cacheUpdate.isValid() ? QVariant(stamp.cacheUpdate) : QVariant());
    control.post();
    try {
        // The datasets first, the control row last: a cache whose writing
        // stopped half-way does not match and is rebuilt.
        QFile::remove(dir.filePath(QStringLiteral("update.tmp")));
        for (const CachedSet &s : kSets)
            (dm.*s.member).saveToFile(dir.filePath(QLatin1String(s.file)));
        control.saveToFile(dir.filePath(QStringLiteral("update.tmp")));
    } catch (const dataset::DataSetError &) {
        throw StartupError();
    }
}

} // namespace kt::sessiondata
