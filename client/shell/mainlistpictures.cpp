// The menu page's pictures: one row whose columns hold every picture the page
// shows, named after what shows them (i32_<entry>, fi32_<picture>, wi32_<link> …),
// so that a picture control is bound to a column by name.

#include "client/data/dahelpers.h"
#include "client/foundation/session.h"
#include "client/sessiondata/ktdm.h"
#include "client/shell/mainlist.h"

namespace kt::shell {

using foundation::Session;

namespace {

const char *const kImageColumns[] = {"main_image32", "main_image48", "main_image64", "main_image72"};
const char *const kSizePrefixes[] = {"i32_", "i48_", "i64_", "i72_"};

struct PictureColumn {
    QString name;
    QVariant value;
};

QVariant columnValue(const dataset::TClientDataSet &ds, const char *column)
{
    const dataset::TField *f = ds.findField(QLatin1String(column));
    return f ? f->storedValue() : QVariant();
}

} // namespace

void TMain_List::loadPictures()
{
    std::vector<PictureColumn> columns;
    dataset::TClientDataSet *images = sessiondata::KTDM && sessiondata::KTDM->kt_main_image.active() ? &sessiondata::KTDM->kt_main_image : nullptr;

    // Every entry: its picture set at the four sizes.
    if (cds_main.active()) {
        for (cds_main.first(); !cds_main.eof(); cds_main.next()) {
            const QString n = cds_main.fieldByName(QStringLiteral("main_number"))->asString();
            const int image = cds_main.fieldByName(QStringLiteral("main_image_number"))->asInteger();
            const bool found = images && image > 0 && images->locate(QStringLiteral("main_image_number"), image);
            for (int s = 0; s < 4; ++s)
                columns.push_back({QLatin1String(kSizePrefixes[s]) + n, found ? columnValue(*images, kImageColumns[s]) : QVariant()});
        }
    }
    // Every picture that stands for file extensions, for the file announcements.
    if (images) {
        for (images->first(); !images->eof(); images->next()) {
            if (images->fieldByName(QStringLiteral("file_ext"))->asString().trimmed().isEmpty())
                continue;
            const QString p = images->fieldByName(QStringLiteral("main_image_number"))->asString();
            for (int s = 0; s < 4; ++s)
                columns.push_back({QStringLiteral("f") + QLatin1String(kSizePrefixes[s]) + p, columnValue(*images, kImageColumns[s])});
        }
    }
    // Every web link of the company, which carries its own two pictures.
    data::GetData(cds_web, QStringLiteral("select * from ss_main_web as a where ") + Session.company_sql + QStringLiteral(" order by web_number"));
    if (cds_web.active()) {
        for (cds_web.first(); !cds_web.eof(); cds_web.next()) {
            const QString w = cds_web.fieldByName(QStringLiteral("web_number"))->asString();
            for (int s = 0; s < 2; ++s)
                columns.push_back({QStringLiteral("w") + QLatin1String(kSizePrefixes[s]) + w, columnValue(cds_web, kImageColumns[s])});
        }
    }

    cds_pic.close();
    cds_pic.fieldDefs().clear();
    for (const PictureColumn &c : columns)
        cds_pic.fieldDefs().append({c.name, dataset::FieldType::Blob});
    cds_pic.createDataSet();
    cds_pic.append();
    for (int i = 0; i < int(columns.size()); ++i)
        if (columns[size_t(i)].value.isValid())
            cds_pic.field(i)->setValue(columns[size_t(i)].value);
    cds_pic.post();
}

// The picture column of a file announcement: the first picture whose
// extensions include the file's, else the one registered for ".*", else none.
QString TMain_List::filePictureField(const QString &prefix, const QString &fileExt) const
{
    const dataset::TClientDataSet *images = sessiondata::KTDM && sessiondata::KTDM->kt_main_image.active() ? &sessiondata::KTDM->kt_main_image : nullptr;
    if (!images)
        return {};
    auto &walk = const_cast<dataset::TClientDataSet &>(*images);
    const QString ext = fileExt.toLower();
    QString catchAll;
    for (walk.first(); !walk.eof(); walk.next()) {
        const QString exts = walk.fieldByName(QStringLiteral("file_ext"))->asString().trimmed().toLower();
        if (exts.isEmpty())
            continue;
        const QString field = QStringLiteral("f") + prefix + walk.fieldByName(QStringLiteral("main_image_number"))->asString();
        if (!ext.isEmpty() && exts.contains(ext))
            return field;
        if (exts == QLatin1String(".*") && catchAll.isEmpty())
            catchAll = field;
    }
    return catchAll;
}

} // namespace kt::shell
