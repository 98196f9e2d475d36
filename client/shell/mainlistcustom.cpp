// Block 10000 ("常用"), made for the signed-in user: recently opened entries,
// favourites, file announcements and web links, one column each; and the
// history and favourite rows behind it.

#include "client/data/dahelpers.h"
#include "client/foundation/messages.h"
#include "client/foundation/session.h"
#include "client/shell/mainlist.h"
#include "client/shell/mainwindow.h"
#include "client/shell/menuwidgets.h"

#include <QFileInfo>

namespace kt::shell {

using foundation::Session;

namespace {

// The custom block is split into four equal runs of slots, one per column; the first slot of each
// run is the column header and the rest hold its entries.
constexpr int kColumnSlots = TMain_List::kCustomSlots / 4; // a header and ten entries

// The signed-in user's number as decimal text, spliced straight into the SQL of this file.
QString employee()
{
    return QString::number(Session.employee_number);
}

// Lower-cased suffix after the last dot with a leading dot, e.g. "Report.PDF" gives ".pdf" and
// "a.tar.gz" gives ".gz"; a name without a suffix gives a null string.
QString extensionOf(const QString &fileName)
{
    const QString suffix = QFileInfo(fileName).suffix();
    return suffix.isEmpty() ? QString() : QStringLiteral(".") + suffix.toLower();
}

} // namespace

// Does nothing when block kCustomBlock is not among the loaded blocks.
void TMain_List::createMainPage()
{
    const int index = blockIndex(kCustomBlock);
    if (index < 0)
        return;
    // Each old slot goes through clearSlot before assign replaces the vector; assigning first
    // would drop the old slots without that step.
    for (TKTList &slot : aBlock[size_t(index)].aKTList)
        clearSlot(slot);
    aBlock[size_t(index)].aKTList.assign(kCustomSlots, TKTList{});
    aBlock[size_t(index)].length = kCustomSlots;
    // Columns are filled in slot order 0 to 3, each writing only its own run of slots.
    createRecentColumn();
    createFavouriteColumn();
    createFileColumn();
    createWebColumn();
}

// A column of block 10000: its header and up to ten entries.
void TMain_List::createCustomColumn(int column, int headerNumber, const QString &header, int type, const QList<CustomEntry> &entries)
{
    const int index = blockIndex(kCustomBlock);
    // Column c starts c × iList_v_space to the right and at slot c × kColumnSlots; with
    // kColumnSlots 11, column 2 starts at slot 22.
    const int left = column * m_sizes.iList_v_space;
    const int first = column * kColumnSlots;
    // The header goes on row 1 (top = iList_h_space) and entry i on row 2 + i. With iList_h_space
    // 30, the header is at 30 and the entries at 60, 90 and so on.
    createMainList(index, first, left, m_sizes.iList_h_space, headerNumber, header);
    // Entries beyond kColumnSlots − 1 are dropped. Slots left over when there are fewer entries
    // stay as the empty TKTList from createMainPage.
    for (int i = 0; i < entries.size() && i < kColumnSlots - 1; ++i)
        createMainButton(index, first + 1 + i, left, (2 + i) * m_sizes.iList_h_space, entries[i].number, type, entries[i].caption,
                         entries[i].fileExt);
}

// Column 0: the ten entries opened last. Older history rows are dropped.
void TMain_List::createRecentColumn()
{
    dataset::TClientDataSet history;
    QList<CustomEntry> entries;
    if (data::GetData(history, QStringLiteral("select * from ss_main_history where employee_number=") + employee()
                                   + QStringLiteral(" order by operate_datetime desc")) == 1) {
        int row = 0;
        // The ten-row limit counts rows, not shown entries, so a row whose entry has no caption
        // still uses up one of the ten places.
        for (history.first(); !history.eof() && row < 10; history.next(), ++row) {
            const int n = history.fieldByName(QStringLiteral("main_number"))->asInteger();
            const QString caption = entryCaption(n);
            // A null caption from entryCaption means the entry is not shown, and the row is
            // skipped.
            if (!caption.isNull())
                entries.append({n, caption, {}});
        }
        // Rows come newest first, so record 11 is the newest one not shown. With 13 rows, records
        // 12 and 13 are deleted unless their time equals the 11th's, since the comparison is
        // strict.
        if (history.recordCount() > 10) {
            history.setRecNo(11);
            const QDateTime eleventh = history.fieldByName(QStringLiteral("operate_datetime"))->asDateTime();
            data::RunSql(QStringLiteral(" delete from ss_main_history where employee_number=") + employee() + Session.enterprise_filter
                         + QStringLiteral(" and operate_datetime<'") + eleventh.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                         + QStringLiteral("'"));
        }
    }
    createCustomColumn(0, 10100, QStringLiteral("最近访问"), kSlotRecent, entries);
}

// Column 1: the favourites, after dropping those whose entry is gone or hidden.
void TMain_List::createFavouriteColumn()
{
    const QString e = employee();
    // The cleanup runs before the read, so top 10 below counts only favourites whose ss_main row
    // exists and is not marked f_invisible.
    data::RunSql(QStringLiteral(" delete from ss_main_custom where employee_number=") + e + Session.enterprise_filter
                 + QStringLiteral(" and main_number in (") + QStringLiteral(" select a.main_number ") + QStringLiteral(" from ")
                 + Session.function_prefix + QStringLiteral("ss_main_custom") + Session.function_args + QStringLiteral(" as a")
                 + QStringLiteral(" left join ss_main as b on b.main_number=a.main_number") + QStringLiteral(" where a.employee_number=")
                 + e + QStringLiteral(" and (b.main_number is null or b.f_invisible=1)") + QStringLiteral(")"));
    dataset::TClientDataSet favourites;
    QList<CustomEntry> entries;
    // Sorted by item_index, the order that moveFavourite swaps; GetData returning 1 is the success
    // case here.
    if (data::GetData(favourites, QStringLiteral(" select top 10 * from ss_main_custom as a  where employee_number=") + e
                                      + QStringLiteral(" order by item_index")) == 1) {
        for (favourites.first(); !favourites.eof(); favourites.next()) {
            const int n = favourites.fieldByName(QStringLiteral("main_number"))->asInteger();
            const QString caption = entryCaption(n);
            if (!caption.isNull())
                entries.append({n, caption, {}});
        }
    }
    createCustomColumn(1, 10200, QStringLiteral("常用功能"), kSlotFavourite, entries);
}

// Column 2: the files announced until today or later, of the classes the role may see.
void TMain_List::createFileColumn()
{
    // A role flag of 1 or more skips the class filter entirely.
    const bool allFiles = mainWindow()->data.roleFlag(QStringLiteral("f_view_all_file")) >= 1;
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    // Empty remarks fall back to the file name as the caption, and om_datetime prefers the modify
    // time over the creation time.
    QString sql = QStringLiteral(" select top 10 file_number,file_name,show_index,"
                                 " case when file_remark<>'' then file_remark else file_name end as file_remark,"
                                 " coalesce(modify_datetime,operate_datetime) as om_datetime from dd_file as a ");
    // The join with b1.f_view=1 in the where clause drops every file whose class has no
    // pv_file_class row for this role, as an inner join would.
    if (!allFiles)
        sql += QStringLiteral(" left join pv_file_class as b1 on b1.file_class_number=a.file_class_number and b1.role_number=") + Session.role_number;
    // The end date is compared as yyyy-MM-dd text, so a file whose showing ends today is still
    // listed.
    sql += QStringLiteral(" where a.f_main_show>0 and a.main_show_end_date>='") + today + QStringLiteral("'");
    if (!allFiles)
        sql += QStringLiteral(" and b1.f_view=1");
    // Files with a lower show_index come first, and within the same show_index the newest change
    // comes first.
    sql += QStringLiteral(" order by show_index,om_datetime desc");
    dataset::TClientDataSet files;
    QList<CustomEntry> entries;
    if (data::GetData(files, sql) == 1) {
        for (files.first(); !files.eof(); files.next())
            entries.append({files.fieldByName(QStringLiteral("file_number"))->asInteger(),
                            files.fieldByName(QStringLiteral("file_remark"))->asString(),
                            extensionOf(files.fieldByName(QStringLiteral("file_name"))->asString())});
    }
    createCustomColumn(2, 10300, QStringLiteral("文件公告"), kSlotFile, entries);
}

// Column 3: the company's web links.
void TMain_List::createWebColumn()
{
    QList<CustomEntry> entries;
    // cds_web is filled by loadPictures. When it is not active, the column holds only its header,
    // and more than ten links are cut by createCustomColumn.
    if (cds_web.active()) {
        for (cds_web.first(); !cds_web.eof(); cds_web.next())
            entries.append({cds_web.fieldByName(QStringLiteral("web_number"))->asInteger(),
                            cds_web.fieldByName(QStringLiteral("web_caption"))->asString(), {}});
    }
    createCustomColumn(3, 10400, QStringLiteral("网络资源"), kSlotWebLink, entries);
}

// Block 10000 made again, and shown again when it is the one on the page.
void TMain_List::rebuildCustomBlock()
{
    // The block is rebuilt in any case, but its widgets are reloaded only when block 10000 is the
    // one currently shown.
    createMainPage();
    if (iCurrent_block_number == kCustomBlock)
        loadBlock(kCustomBlock);
}

// The entry's one history row, stamped with the server's time.
void TMain_List::recordHistory(int i_main_number)
{
    // The server's clock stamps the row, and a failed time query records nothing.
    const QDateTime now = data::GetTime();
    if (!now.isValid())
        return;
    const QString e = employee(), n = QString::number(i_main_number);
    QString columns = QStringLiteral("employee_number,main_number,operate_datetime");
    QString values = e + QStringLiteral(",") + n + QStringLiteral(",'") + now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QStringLiteral("'");
    // enterprise_number is written only when Session.xb_web is set.
    if (Session.xb_web) {
        columns += QStringLiteral(",enterprise_number");
        values += QStringLiteral(",") + QString::number(Session.enterprise_number);
    }
    // Deleting before inserting in one statement batch keeps at most one row per employee and
    // entry, so reopening an entry only moves it to the top.
    data::RunSql(QStringLiteral(" delete from ss_main_history where employee_number=") + e + Session.enterprise_filter
                 + QStringLiteral(" and main_number=") + n + QStringLiteral(";") + QStringLiteral(" insert into ss_main_history (")
                 + columns + QStringLiteral(")") + QStringLiteral(" values (") + values + QStringLiteral(")"));
    // Only sets the flag; the recent column is not rebuilt here.
    bNeedUpdateMain = true;
}

// ------------------------------------------------------------ favourites

namespace {

// The user's favourites in their order; false when they cannot be read.
bool readFavourites(dataset::TClientDataSet &favourites)
{
    return data::GetData(favourites, QStringLiteral("select * from ss_main_custom where employee_number=") + employee()
                                         + QStringLiteral(" order by item_index")) == 1;
}

// Sends the dataset's pending changes as one delta for ss_main_custom; true only when SaveDelta
// returns 1.
bool saveFavourites(const dataset::TClientDataSet &favourites)
{
    data::DeltaBatch batch;
    batch.deltas << favourites.delta();
    batch.tables << QStringLiteral("ss_main_custom");
    return data::SaveDelta(batch) == 1;
}

} // namespace

// Adds the entry as the user's last favourite, then rebuilds the block.
void TMain_List::N1Click(int main_number)
{
    dataset::TClientDataSet favourites;
    if (!readFavourites(favourites))
        return;
    // The limit is checked before the duplicate test, so a full list shows the message even for an
    // entry already in it.
    if (favourites.recordCount() >= kMaxFavourites) {
        foundation::ShowMsg(QStringLiteral("主界面常用功能菜单已满，清先除后再添加(鼠标右键点击不需要的常用功能)。"), windowTitle());
        return;
    }
    if (!favourites.locate(QStringLiteral("main_number"), main_number)) {
        // The new item_index is one above the highest, e.g. indexes 1, 2 and 5 give 6, so it sorts
        // last even with gaps.
        int last = 0;
        for (favourites.first(); !favourites.eof(); favourites.next())
            last = std::max(last, favourites.fieldByName(QStringLiteral("item_index"))->asInteger());
        favourites.append();
        if (Session.xb_web)
            favourites.fieldByName(QStringLiteral("enterprise_number"))->setValue(Session.enterprise_number);
        favourites.fieldByName(QStringLiteral("employee_number"))->setValue(Session.employee_number);
        favourites.fieldByName(QStringLiteral("main_number"))->setValue(main_number);
        favourites.fieldByName(QStringLiteral("item_index"))->setValue(last + 1);
        favourites.post();
        saveFavourites(favourites);
    }
    // The rebuild also runs when the entry was already a favourite.
    rebuildCustomBlock();
}

// Moves the favourite one place up.
void TMain_List::N2Click(int main_number)
{
    moveFavourite(main_number, -1);
}

// Moves the favourite one place down.
void TMain_List::N3Click(int main_number)
{
    moveFavourite(main_number, +1);
}

// Exchanges the place of a favourite with the one before (step -1) or after (+1) it.
void TMain_List::moveFavourite(int i_main_number, int step)
{
    dataset::TClientDataSet favourites;
    if (!readFavourites(favourites) || !favourites.locate(QStringLiteral("main_number"), i_main_number))
        return;
    // Rows are read in item_index order, so recNo ± 1 is the neighbour as shown in the column.
    const int here = favourites.recNo(), there = here + step;
    // The first favourite cannot move up and the last cannot move down.
    if (there < 1 || there > favourites.recordCount())
        return;
    // The field object reads whichever record is current, so index gives a different value after
    // setRecNo.
    dataset::TField *index = favourites.fieldByName(QStringLiteral("item_index"));
    const QVariant mine = index->value();
    favourites.setRecNo(there);
    const QVariant theirs = index->value();
    // Equal indexes would swap to the same values, so nothing is written.
    if (mine == theirs)
        return;
    // The neighbour takes this favourite's index first. For example, if A has 3 and B has 4, step
    // +1 gives B 3 and then A 4.
    favourites.edit();
    index->setValue(mine);
    favourites.post();
    // setRecNo moved the cursor to the neighbour, so the own row is located again by main_number
    // before its edit.
    favourites.locate(QStringLiteral("main_number"), i_main_number);
    favourites.edit();
    index->setValue(theirs);
    favourites.post();
    saveFavourites(favourites);
    rebuildCustomBlock();
}

// Deletes the favourite on the server directly, with no dataset, then shows the result.
void TMain_List::MenuItem1Click(int main_number)
{
    data::RunSql(QStringLiteral("delete from ss_main_custom where employee_number=") + employee() + Session.enterprise_filter
                 + QStringLiteral(" and main_number=") + QString::number(main_number));
    rebuildCustomBlock();
}

} // namespace kt::shell
