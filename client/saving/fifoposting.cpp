/*
 * Keeps im_fifo in step with one document during its save. saveData_fifoinout is called for each
 * line with its stored and edited versions. It records per material the lowest receipt and issue
 * item that changed, the changed lines' new versions in cds_fifo_mod, and the changed items, and
 * it extends w.sAll_Material_Sql. saveData_fifo, called afterwards, loads the stored matches that
 * may change into cds_save_fifo and works out where each material's matching restarts. It reads
 * receipts and issues from that point, removes what the staying matches already took, and adds the
 * document's new movements. Finally it deletes the loaded matches from cds_save_fifo and appends
 * their replacements there.
 */
#include "client/saving/fifoposting.h"

#include "client/data/dahelpers.h"
#include "client/foundation/messages.h"
#include "client/foundation/session.h"
#include "client/model/documentmodel.h"

#include <algorithm>

namespace kt::saving {

using dataset::TClientDataSet;

namespace {

// Up to this many matches ahead of a document's day are searched by date alone.
constexpr int kFewMatches = 5000;

QString number(int n)
{
    return QString::number(n);
}

// Lines of one side from a position on: " (receipt_date>'d' or (receipt_date='d' and (…)))".
QString fromPosition(const QString &side, const QString &day, int order_number, int item_number)
{
    // The item bound is inclusive, so the line at the position itself is included.
    return QStringLiteral(" (%1_date>'%2' or (%1_date='%2' and (%1_order_number>%3 or (%1_order_number=%3 and %1_item_number>=%4))))")
        .arg(side, day, number(order_number), number(item_number));
}

// The earlier matches of one line: those whose other side comes before a position.
QString earlierMatches(const QString &side, const FifoPosition &line, const QString &otherSide, const FifoPosition &before)
{
    // The bound on the other side is strict, so a match exactly at that position is not counted as
    // earlier.
    return QStringLiteral(" (%1_order_number=%2 and %1_item_number=%3 and ( %4_date<'%5' or (%4_date='%5' and (%4_order_number<%6 or "
                          "(%4_order_number=%6 and %4_item_number<%7)))))")
        .arg(side, number(line.order_number), number(line.item_number), otherSide, before.dayText(), number(before.order_number),
             number(before.item_number));
}

QString joined(const QStringList &parts)
{
    return parts.join(QStringLiteral(" or "));
}

// Identifies a line by order, item and material, without its date or side.
struct LineKey {
    int order_number;
    int item_number;
    int material_number;
    friend bool operator==(const LineKey &, const LineKey &) = default;
};
size_t qHash(const LineKey &k, size_t seed = 0)
{
    return qHashMulti(seed, k.order_number, k.item_number, k.material_number);
}

QHash<LineKey, size_t> indexByLine(const std::vector<FifoMovement> &movements)
{
    QHash<LineKey, size_t> index;
    // When two movements share a key, the later index replaces the earlier one.
    for (size_t i = 0; i < movements.size(); ++i)
        index.insert({movements[i].position.order_number, movements[i].position.item_number, movements[i].material_number}, i);
    return index;
}

// The movements of one side to read for the matching: per material all of
// them or those from a position on. The document's own changed lines are left
// out here; their new versions join from the document.
class MovementReads {
public:
    explicit MovementReads(QString side) : m_side(std::move(side)) {}

    // Each call adds one material's condition, and m_earliest keeps the earliest date over all
    // calls for the shared date bound.
    void from(int material_number, const FifoPosition &position)
    {
        m_parts << QStringLiteral(" (material_number=") + number(material_number) + QStringLiteral(" and ")
                       + fromPosition(m_side, position.dayText(), position.order_number, position.item_number) + QStringLiteral(" )");
        if (!m_earliest.isValid() || position.date < m_earliest)
            m_earliest = position.date;
    }
    // A material read whole has no lower date, so the shared date bound is dropped for the whole
    // read.
    void all(int material_number)
    {
        m_parts << QStringLiteral(" (material_number=") + number(material_number) + QStringLiteral(" )");
        m_unbounded = true;
    }

    bool read(std::vector<FifoMovement> &into, int order_number, const QSet<int> &changedItems) const
    {
        into.clear();
        // With no material registered there is nothing to read, which is not a failure.
        if (m_parts.isEmpty())
            return true;
        const QString view = m_side == QLatin1String("receipt") ? QStringLiteral("view_receipt_order") : QStringLiteral("view_issue_order");
        QString where = QStringLiteral("(") + joined(m_parts) + QStringLiteral(")");
        if (!m_unbounded && m_earliest.isValid())
            where = QStringLiteral("a.%1_date>='%2' and ").arg(m_side, m_earliest.toString(QStringLiteral("yyyy-MM-dd"))) + where;
        where += foundation::Session.enterprise_filter; // the views hold every enterprise's lines
        std::vector<FifoMovement> rows;
        if (!readMovements(QStringLiteral(" select a.*,a.quantity as %1_q  from %2 as a where ").arg(m_side, view) + where
                               + QStringLiteral(" order by %1_date,%1_order_number,%1_item_number").arg(m_side),
                           m_side, rows))
            return false;
        for (FifoMovement &m : rows)
            if (m.position.order_number != order_number || !changedItems.contains(m.position.item_number))
                into.push_back(m);
        return true;
    }

private:
    QString m_side;
    QStringList m_parts;
    QDate m_earliest;
    bool m_unbounded = false;
};

void sortByPosition(std::vector<FifoMovement> &movements)
{
    // The sort is stable, so movements at equal positions keep their read order.
    std::stable_sort(movements.begin(), movements.end(),
                     [](const FifoMovement &a, const FifoMovement &b) { return a.position < b.position; });
}

} // namespace

FifoPosting::FifoPosting(model::DocumentModel &document)
    : w(document)
{
}

FifoPosting::TouchedMaterial &FifoPosting::touched(int material_number)
{
    // A new material starts with both lowest items at 0, meaning nothing touched yet, and app_fifo
    // at 0.
    for (TouchedMaterial &m : cds_fifo_material)
        if (m.material_number == material_number)
            return m;
    cds_fifo_material.push_back({material_number, 0, 0, 0});
    return cds_fifo_material.back();
}

void FifoPosting::lowerItem(int material_number, int TouchedMaterial::*side, int item_number)
{
    if (material_number <= 0)
        return;
    // side picks the receipt or the issue field, and the smallest item wins: items 5 then 2 of one
    // material leave 2.
    int &lowest = touched(material_number).*side;
    if (lowest <= 0 || lowest > item_number)
        lowest = item_number;
}

void FifoPosting::saveData_fifoinout(const PostingLine &saved, int item_number, const PostingLine &shown)
{
    // A line that is neither a receipt nor an issue in either version does not affect FIFO.
    if (saved.in_party_number <= 0 && saved.out_party_number <= 0 && shown.in_party_number <= 0 && shown.out_party_number <= 0)
        return;
    // Both the old and the new material of a line are listed, each entering w.sAll_Material_Sql
    // once however many lines use it.
    for (int material : {saved.material_number, shown.material_number}) {
        if (material <= 0 || m_listedMaterials.contains(material))
            continue;
        m_listedMaterials.insert(material);
        w.sAll_Material_Sql += (w.sAll_Material_Sql.isEmpty() ? QString() : QStringLiteral(" or ")) + QStringLiteral("a.material_number=") + number(material);
    }
    const bool dateChanged = w.dOld_Date != w.dNew_Date;
    const bool sameMaterial = saved.material_number == shown.material_number;
    const bool sameQuantity = saved.quantity == shown.quantity;
    // A side counts as changed when the date, that side's party number, the material or the
    // quantity differs. Quantities are compared exactly.
    const bool receiptChanged = dateChanged || saved.in_party_number != shown.in_party_number || !sameMaterial || !sameQuantity;
    const bool issueChanged = dateChanged || saved.out_party_number != shown.out_party_number || !sameMaterial || !sameQuantity;
    if ((saved.in_party_number > 0 || shown.in_party_number > 0) && receiptChanged) {
        lowerItem(saved.material_number, &TouchedMaterial::receipt_item_number, item_number);
        // A line moved to another material changes FIFO for both materials from that item on.
        if (!sameMaterial)
            lowerItem(shown.material_number, &TouchedMaterial::receipt_item_number, item_number);
    }
    if ((saved.out_party_number > 0 || shown.out_party_number > 0) && issueChanged) {
        lowerItem(saved.material_number, &TouchedMaterial::issue_item_number, item_number);
        if (!sameMaterial)
            lowerItem(shown.material_number, &TouchedMaterial::issue_item_number, item_number);
    }
    if (!receiptChanged && !issueChanged)
        return;
    // Only a line that still has a positive quantity yields a new movement, so a deleted or zeroed
    // line is only removed.
    if (shown.quantity > 0) {
        PostingLine movement = shown;
        movement.item_number = item_number;
        cds_fifo_mod.push_back(movement);
    }
    // The item is kept even without a new movement, so the reads leave its stored version out.
    m_touchedItems.insert(item_number);
}

QString FifoPosting::touchedPart(const QString &side, int material_number, int item_number, const QString &day) const
{
    QString part = QStringLiteral(" (material_number=") + number(material_number);
    // An item below 1 gives a part that matches no row.
    if (item_number < 1)
        part += QStringLiteral(" and 1=0");
    else if (w.iOrder_number == -1)
        part += QStringLiteral(" and ") + side + QStringLiteral("_date>'") + day + QLatin1Char('\'');
    else
        part += QStringLiteral(" and") + fromPosition(side, day, w.iOrder_number, item_number);
    return part + QStringLiteral(" )");
}

int FifoPosting::fail(const QString &code, int order_number, int item_number, int material_number)
{
    // Shows a message under the document's caption and logs the code with order, item and
    // material. It then empties cds_save_fifo, so no partial change is left in it.
    foundation::ShowMsg(QStringLiteral("更新库存数据错误，无法保存，请执行【数据维护】功能"), w.caption());
    data::XSaveErrorMessage(w.iOrder_type_number, w.iOrder_number,
                            code + number(order_number) + QStringLiteral("  ") + number(item_number) + QStringLiteral("  ") + number(material_number));
    cds_save_fifo.emptyDataSet();
    return -1;
}

int FifoPosting::saveData_fifo()
{
    // Matching restarts at the document's place in time, or at its old place
    // when it moved later.
    const QDateTime from = w.dOld_Date.isValid() && w.dNew_Date > w.dOld_Date ? w.dOld_Date : w.dNew_Date;
    const QString day = from.date().toString(QStringLiteral("yyyy-MM-dd"));

    // The stored matches that may change: those from the document's first
    // touched line on, on either side. A side without touched lines adds
    // nothing; the date bound in front lets the database use its date indexes.
    QStringList receiptParts, issueParts;
    for (const TouchedMaterial &m : cds_fifo_material) {
        if (m.receipt_item_number >= 1)
            receiptParts << touchedPart(QStringLiteral("receipt"), m.material_number, m.receipt_item_number, day);
        if (m.issue_item_number >= 1)
            issueParts << touchedPart(QStringLiteral("issue"), m.material_number, m.issue_item_number, day);
    }
    // How many matches lie ahead of the day decides how to find them: none
    // (a document of today, usually) needs no search; a few are found by the
    // date indexes alone, the material of each part then only checked
    // ("+0" keeps the database from looking every material up); many by
    // looking up each material.
    const QString ahead = data::GetString(QStringLiteral("select count(*) from im_fifo where receipt_date>='") + day
                                          + QStringLiteral("' or issue_date>='") + day + QLatin1Char('\''));
    // An empty answer gives -1, which neither skips the search nor adds "+0".
    const int matchesAhead = ahead.trimmed().isEmpty() ? -1 : ahead.toInt();
    auto sidePart = [&](const QString &side, const QStringList &parts) {
        QString text = QStringLiteral("(a.") + side + QStringLiteral("_date>='") + day + QStringLiteral("' and (") + joined(parts) + QStringLiteral("))");
        if (matchesAhead >= 0 && matchesAhead <= kFewMatches)
            text.replace(QStringLiteral("(material_number="), QStringLiteral("(material_number+0="));
        return text;
    };
    QStringList affected;
    if (!receiptParts.isEmpty())
        affected << sidePart(QStringLiteral("receipt"), receiptParts);
    if (!issueParts.isEmpty())
        affected << sidePart(QStringLiteral("issue"), issueParts);
    const QString orderBy = QStringLiteral(" order by a.issue_date,a.issue_order_number,a.issue_item_number, a.receipt_date,a.receipt_order_number,a.receipt_item_number");
    // "top 0" still gives cds_save_fifo the im_fifo columns, so replacement matches can be
    // appended to it.
    if (data::GetData(cds_save_fifo, affected.isEmpty() || matchesAhead == 0
                                         ? QStringLiteral(" select top 0 a.* from im_fifo as a")
                                         : QStringLiteral(" select a.* from im_fifo as a where ") + affected.join(QStringLiteral(" or ")) + orderBy)
        != 1)
        return -1;

    // The earliest affected match of each material is where matching
    // restarts; a material without one whose document issues come after
    // every stored match continues from its last match. Any other material
    // has no issue to match.
    QHash<int, FifoMatch> restart;
    // Rows come in issue position order, so each material's first row is its earliest affected
    // match.
    for (cds_save_fifo.first(); !cds_save_fifo.eof(); cds_save_fifo.next()) {
        const FifoMatch match = matchOf(cds_save_fifo);
        if (!restart.contains(match.material_number))
            restart.insert(match.material_number, match);
    }
    MovementReads receiptRead(QStringLiteral("receipt")), issueRead(QStringLiteral("issue"));
    QStringList receiptCorrections, issueCorrections, marked;
    for (TouchedMaterial &m : cds_fifo_material) {
        // From the restart match on, both sides are read again. The staying matches are those of
        // the restart receipt with earlier issues and those of the restart issue with earlier
        // receipts.
        if (restart.contains(m.material_number)) {
            const FifoMatch &first = restart[m.material_number];
            receiptRead.from(m.material_number, first.receipt);
            issueRead.from(m.material_number, first.issue);
            receiptCorrections << earlierMatches(QStringLiteral("receipt"), first.receipt, QStringLiteral("issue"), first.issue);
            issueCorrections << earlierMatches(QStringLiteral("issue"), first.issue, QStringLiteral("receipt"), first.receipt);
        } else if (m.issue_item_number > 0) {
            m.app_fifo = 1;
            marked << QStringLiteral(" a.material_number=") + number(m.material_number);
        }
    }
    if (!marked.isEmpty()) {
        const QString list = marked.join(QStringLiteral(" or "));
        TClientDataSet latest;
        // The join keeps each marked material's rows on its latest receipt date. Sorted
        // descending, the first row per material holds the last receipt position used.
        if (data::GetData(latest, QStringLiteral(" SELECT a.*  FROM im_fifo a  LEFT OUTER JOIN ( SELECT MAX(receipt_date) AS receipt_date, material_number  FROM im_fifo as a where ")
                                      + list + QStringLiteral(" GROUP BY material_number") + QStringLiteral(" ) as b ON b.material_number = a.material_number AND b.receipt_date = a.receipt_date")
                                      + QStringLiteral(" WHERE (") + list + QStringLiteral(") and (b.receipt_date IS NOT NULL) ")
                                      + QStringLiteral(" order by a.receipt_date desc,a.receipt_order_number desc,a.receipt_item_number desc"))
            != 1)
            return -1;
        QHash<int, FifoMatch> last;
        for (latest.first(); !latest.eof(); latest.next()) {
            const FifoMatch match = matchOf(latest);
            if (!last.contains(match.material_number))
                last.insert(match.material_number, match);
        }
        // Only the document's own new issues are matched for these materials.
        for (const TouchedMaterial &m : cds_fifo_material) {
            if (!m.app_fifo)
                continue;
            if (!last.contains(m.material_number)) {
                // A material without any stored match has all of its receipts read.
                receiptRead.all(m.material_number);
                continue;
            }
            const FifoPosition &r = last[m.material_number].receipt;
            receiptRead.from(m.material_number, r);
            // Every stored match of that last receipt line counts as taken from it. Issues of
            // these materials come only from cds_fifo_mod, since issueRead has no part for them.
            receiptCorrections << QStringLiteral(" (receipt_order_number=") + number(r.order_number) + QStringLiteral(" and receipt_item_number=")
                                      + number(r.item_number) + QLatin1Char(')');
        }
    }

    std::vector<FifoMovement> receipts, issues;
    if (!receiptRead.read(receipts, w.iOrder_number, m_touchedItems) || !issueRead.read(issues, w.iOrder_number, m_touchedItems))
        return -1;

    // What the matches that stay have already taken of the restart lines.
    struct Correction {
        // Holding references lets one loop correct both the receipts and the issues vectors in
        // place.
        const QStringList &conditions;
        std::vector<FifoMovement> &lines;
        const char *side;
        const char *code;
    };
    for (const Correction &c : {Correction{receiptCorrections, receipts, "receipt", "FIFO错误1 "}, Correction{issueCorrections, issues, "issue", "FIFO错误2 "}}) {
        if (c.conditions.isEmpty())
            continue;
        TClientDataSet taken;
        if (data::GetData(taken, QStringLiteral("select * from im_fifo where ") + joined(c.conditions)) != 1)
            return -1;
        const QHash<LineKey, size_t> index = indexByLine(c.lines);
        const QString side = QLatin1String(c.side);
        for (taken.first(); !taken.eof(); taken.next()) {
            const FifoMatch match = matchOf(taken);
            const FifoPosition &line = side == QLatin1String("receipt") ? match.receipt : match.issue;
            const auto it = index.constFind({line.order_number, line.item_number, match.material_number});
            // A staying match whose line was not read ends the save, logged with this side's code.
            if (it == index.cend())
                return fail(QString::fromUtf8(c.code), line.order_number, line.item_number, match.material_number);
            // The subtraction is unrounded, and the later comparisons round.
            c.lines[*it].left -= match.quantity;
        }
    }

    // The document's own new movements, each at its place in time.
    const QDate documentDay = w.dNew_Date.date();
    for (const PostingLine &line : cds_fifo_mod) {
        // A new movement carries the document's new date, its order number and the line's item,
        // with all of its quantity left. A line with both party numbers becomes both a receipt and
        // an issue.
        const FifoMovement movement{{documentDay, w.iOrder_number, line.item_number}, line.material_number, line.quantity, line.quantity};
        if (line.in_party_number > 0)
            receipts.push_back(movement);
        if (line.out_party_number > 0)
            issues.push_back(movement);
    }
    // Sorting places the document's lines among the read ones at their positions before matching.
    sortByPosition(receipts);
    sortByPosition(issues);

    // Every loaded match is deleted here, and the matching below appends the replacements to the
    // same set.
    while (!cds_save_fifo.isEmpty()) {
        cds_save_fifo.first();
        cds_save_fifo.deleteRecord();
    }

    QHash<int, std::vector<size_t>> receiptsOf;
    // Receipts are sorted, so each material's index list is in position order.
    for (size_t i = 0; i < receipts.size(); ++i)
        receiptsOf[receipts[i].material_number].push_back(i);
    QHash<int, size_t> current;
    for (FifoMovement &issue : issues) {
        if (roundQuantity(issue.left) <= 0)
            continue;
        const std::vector<size_t> &own = receiptsOf[issue.material_number];
        // operator[] starts each material's cursor at 0. The cursor never moves back, so receipts
        // are used in order across issues.
        size_t &at = current[issue.material_number];
        for (;;) {
            // A receipt with 1e-10 or less left counts as used up.
            while (at < own.size() && receipts[own[at]].left <= 0.0000000001)
                ++at;
            if (at >= own.size()) {
                // Another save that took the same goods after this one read
                // the balances is not a disorder of the FIFO data.
                if (shortNow && shortNow(issue.material_number)) {
                    cds_save_fifo.emptyDataSet();
                    return -1;
                }
                return fail(QStringLiteral("FIFO错误3 "), issue.position.order_number, issue.position.item_number, issue.material_number);
            }
            FifoMovement &receipt = receipts[own[at]];
            // An issue of 10 against receipts with 4 and 8 left takes 4 and then 6, leaving the
            // second receipt at 2.
            if (roundQuantity(receipt.left) < roundQuantity(issue.left)) {
                appendMatch(cds_save_fifo, {issue.position, receipt.position, receipt.material_number, receipt.left});
                issue.left = roundQuantity(issue.left - receipt.left);
                receipt.left = 0;
            } else {
                appendMatch(cds_save_fifo, {issue.position, receipt.position, receipt.material_number, issue.left});
                receipt.left = roundQuantity(receipt.left - issue.left);
                // The cursor stays on this receipt, since the next issue may still take what is
                // left of it.
                break;
            }
        }
    }
    return 1;
}

} // namespace kt::saving
