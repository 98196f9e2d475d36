/*
 * Recomputes FIFO matches, for all materials or one, from the receipt and issue views, and either
 * compares them with the rows of im_fifo or writes them over those rows. Both entry points clear
 * the shortfalls and the stop flag and read the material list and all movements into m_receipts
 * and m_issues. They then call recompute once per material, while report passes progress to the
 * callback. checkFifo gathers every material's matches and compares them in order with the stored
 * rows. ReBuildFifo groups the stored rows by material and saves a delete-and-insert delta for
 * each material whose matches differ.
 */
#include "client/saving/fifocheck.h"

#include "client/data/dahelpers.h"
#include "client/foundation/session.h"
#include "client/model/fieldvalues.h"
#include "client/saving/postingline.h"

namespace kt::saving {

using dataset::TClientDataSet;

namespace {

// Orders by issue position, then receipt position. This is the order the stable sort in checkFifo
// gives the recomputed matches, so stored and expected rows can be compared one by one.
const QString kFifoOrder = QStringLiteral(" order by issue_date,issue_order_number,issue_item_number, receipt_date,receipt_order_number,receipt_item_number");

// " where material_number=n" for one material, "" for all.
QString materialCondition(int only, const QString &prefix)
{
    return only > 0 ? prefix + QStringLiteral("material_number=") + QString::number(only) : QString();
}

// The condition on the stock views: one material or all, of the session's
// enterprise (the views hold every enterprise's lines).
QString viewCondition(int only)
{
    // "1=1" lets both the material condition and the session's enterprise filter be appended with
    // " and ".
    return QStringLiteral(" where 1=1") + materialCondition(only, QStringLiteral(" and ")) + foundation::Session.enterprise_filter;
}

// Movements keep their read order within each material, so each list stays in position order when
// the query sorted by material and position.
QHash<int, std::vector<FifoMovement>> byMaterial(std::vector<FifoMovement> &&movements)
{
    QHash<int, std::vector<FifoMovement>> out;
    for (FifoMovement &m : movements)
        out[m.material_number].push_back(m);
    return out;
}

bool sameMatch(const FifoMatch &a, const FifoMatch &b)
{
    return a.issue == b.issue && a.receipt == b.receipt && a.material_number == b.material_number
           && roundQuantity(a.quantity) == roundQuantity(b.quantity);
}

} // namespace

TSetup_CheckFIFO::TSetup_CheckFIFO(Progress progress)
    : m_progress(std::move(progress))
{
}

// Once stopped, report keeps returning false until the next checkFifo or ReBuildFifo clears
// m_stopped, whatever the callback answers later.
bool TSetup_CheckFIFO::report(int done, int total, int material_number)
{
    if (m_progress && !m_progress(done, total, material_number))
        m_stopped = true;
    return !m_stopped;
}

bool TSetup_CheckFIFO::readMaterials(int only, std::vector<int> &materials)
{
    TClientDataSet rows;
    // Only materials with at least one issue are listed, since the query reads view_issue_order.
    if (data::GetData(rows, QStringLiteral(" select distinct material_number from view_issue_order ") + viewCondition(only)
                                + QStringLiteral(" order by material_number"))
        != 1)
        return false;
    materials.clear();
    for (rows.first(); !rows.eof(); rows.next())
        materials.push_back(model::intField(rows, "material_number"));
    return true;
}

bool TSetup_CheckFIFO::readMovements(int only)
{
    // One read per side; each material's lines stay in position order.
    std::vector<FifoMovement> receipts, issues;
    const QString where = viewCondition(only);
    if (!saving::readMovements(QStringLiteral("select * from view_receipt_order") + where
                                   + QStringLiteral(" order by material_number,receipt_date,receipt_order_number,receipt_item_number"),
                               QStringLiteral("receipt"), receipts)
        || !saving::readMovements(QStringLiteral("select * from view_issue_order") + where
                                      + QStringLiteral(" order by material_number,issue_date,issue_order_number,issue_item_number"),
                                  QStringLiteral("issue"), issues))
        return false;
    // Both maps are replaced whole, so they hold only the materials of this read.
    m_receipts = byMaterial(std::move(receipts));
    m_issues = byMaterial(std::move(issues));
    return true;
}

std::vector<FifoMatch> TSetup_CheckFIFO::recompute(int material_number)
{
    double shortfall = 0;
    // matchFromScratch uses up the left quantities held in m_receipts and m_issues, so each
    // material may be recomputed only once per read. A material missing from either map gets an
    // empty list inserted by operator[].
    std::vector<FifoMatch> matches = matchFromScratch(m_receipts[material_number], m_issues[material_number], &shortfall);
    // Only a positive shortfall is recorded, as one entry for the material.
    if (shortfall > 0)
        m_shortfalls.push_back({material_number, shortfall});
    return matches;
}

int TSetup_CheckFIFO::checkFifo()
{
    m_shortfalls.clear();
    m_stopped = false;
    std::vector<int> materials;
    if (!readMaterials(0, materials) || !readMovements(0))
        return -1;
    std::vector<FifoMatch> expected;
    for (size_t i = 0; i < materials.size(); ++i) {
        if (!report(int(i), int(materials.size()), materials[i]))
            return -1;
        const std::vector<FifoMatch> matches = recompute(materials[i]);
        expected.insert(expected.end(), matches.begin(), matches.end());
    }
    // The closing report carries material 0, and its answer is ignored.
    report(int(materials.size()), int(materials.size()), 0);
    std::stable_sort(expected.begin(), expected.end(), [](const FifoMatch &a, const FifoMatch &b) {
        return a.issue == b.issue ? a.receipt < b.receipt : a.issue < b.issue;
    });

    TClientDataSet stored;
    if (data::GetData(stored, QStringLiteral(" select * from im_fifo") + kFifoOrder) != 1)
        return -1;
    // The count is the gap in row counts plus each mismatch over the shared prefix. For example,
    // 10 stored rows against 8 expected with one mismatch among the first 8 gives 3.
    int differences = std::abs(stored.recordCount() - int(expected.size()));
    size_t i = 0;
    for (stored.first(); !stored.eof() && i < expected.size(); stored.next(), ++i)
        if (!sameMatch(matchOf(stored), expected[i]))
            ++differences;
    return differences;
}

int TSetup_CheckFIFO::ReBuildFifo(const QString &s_material)
{
    m_shortfalls.clear();
    m_stopped = false;
    // One material is named by its number; anything else is refused.
    const bool all = s_material.trimmed().isEmpty();
    bool isNumber = false;
    // " 12 " is read as material 12, while "abc", "0" and "-3" are refused with -1 before any
    // query.
    const int only = all ? 0 : s_material.trimmed().toInt(&isNumber);
    if (!all && (!isNumber || only <= 0))
        return -1;
    std::vector<int> materials;
    if (!readMaterials(only, materials) || !readMovements(only))
        return -1;

    // Each material's stored matches are replaced by its new ones in one
    // save, so that a rebuild stopped or failed between materials leaves every
    // material with a whole set of matches, old or new. Materials that keep
    // matches without any issue lose them.
    TClientDataSet stored;
    // Rows come by material first, so each material's rows are contiguous. The remaining sort
    // columns are kFifoOrder without its " order by ".
    if (data::GetData(stored, QStringLiteral(" select * from im_fifo") + materialCondition(only, QStringLiteral(" where "))
                                  + QStringLiteral(" order by material_number,") + kFifoOrder.mid(QStringLiteral(" order by ").size()))
        != 1)
        return -1;
    QHash<int, std::vector<FifoMatch>> storedOf;
    QHash<int, int> firstRow; // each material's first stored row (rows come by material)
    for (stored.first(); !stored.eof(); stored.next()) {
        const FifoMatch match = matchOf(stored);
        // A material found only in im_fifo is added to the list, so its recompute gives no matches
        // and its stored rows are deleted.
        if (!storedOf.contains(match.material_number)) {
            firstRow.insert(match.material_number, stored.recNo());
            if (std::find(materials.begin(), materials.end(), match.material_number) == materials.end())
                materials.push_back(match.material_number);
        }
        storedOf[match.material_number].push_back(match);
    }
    std::sort(materials.begin(), materials.end());

    for (size_t i = 0; i < materials.size(); ++i) {
        const int material = materials[i];
        if (!report(int(i), int(materials.size()), material))
            return -1;
        const std::vector<FifoMatch> &before = storedOf[material];
        const std::vector<FifoMatch> after = recompute(material);
        // The stored rows of a material are ordered by issue, then receipt, which is the order
        // matchFromScratch produces, so equal lists need no save.
        if (before.size() == after.size() && std::equal(before.begin(), before.end(), after.begin(), sameMatch))
            continue;
        TClientDataSet changes;
        changes.fieldDefs() = stored.fieldList();
        changes.createDataSet();
        // The stored rows exactly as read, so that the save finds them.
        for (size_t row = 0; row < before.size(); ++row) {
            // Relies on the material's rows lying contiguously from firstRow, which the query
            // order gives.
            stored.setRecNo(firstRow.value(material) + int(row));
            changes.append();
            model::copyColumns(stored, changes);
            changes.post();
        }
        // Merging makes the copied rows the baseline, so deleting them records deletions of stored
        // rows instead of cancelled inserts. The delta then carries those deletions plus the
        // inserts of the new matches.
        changes.mergeChangeLog();
        while (!changes.isEmpty()) {
            changes.first();
            changes.deleteRecord();
        }
        for (const FifoMatch &m : after)
            appendMatch(changes, m);
        data::DeltaBatch batch;
        batch.deltas << changes.delta();
        batch.tables << QStringLiteral("im_fifo");
        // A failure stops the rebuild, and materials saved before it keep their new matches.
        if (data::SaveDelta(batch) < 0)
            return -1;
    }
    report(int(materials.size()), int(materials.size()), 0);
    return 1;
}

} // namespace kt::saving
