/*
 * Turns a flat band list in layout order into a BandPlan. Page headers, titles, summaries and page
 * footers are collected wherever they appear. Each master or detail data band becomes a DataBlock
 * that takes the headers and group headers written above it. Group footers close open groups
 * last-opened-first, and detail or master footers end the groups of their scope. The plan holds
 * pointers into the caller's vector, so that vector must stay alive and unchanged while the plan
 * is used.
 */
#include "platform/report/bandplan.h"

#include <QString>

namespace kt::report {

namespace {

// Where an open group header sits: in master `master`, in its detail
// `detail` (-1: the master's own groups), at `level`.
struct OpenGroup {
    // Indices rather than pointers, because masters and details grow by emplace_back, which may
    // move their elements while indices stay valid.
    int master = -1;
    int detail = -1;
    int level = 0;
};

class Planner {
public:
    std::optional<BandPlan> plan(const std::vector<Band> &bands, QString *error)
    {
        for (const Band &band : bands) {
            if (!place(band)) {
                if (error)
                    *error = m_error;
                return std::nullopt;
            }
        }
        // Headers still waiting are reported before waiting group headers; either case means a
        // band has no data band below it.
        const std::vector<const Band *> *leftOver = !m_headers.empty() ? &m_headers : !m_groups.empty() ? &m_groups : nullptr;
        if (leftOver) {
            if (error)
                *error = QStringLiteral("带区 %1 下面没有数据带区").arg(leftOver->front()->name);
            return std::nullopt;
        }
        // Moves the plan out, so a Planner serves one plan; planBands makes a fresh one for each
        // call.
        return std::move(m_plan);
    }

private:
    bool fail(const QString &message)
    {
        m_error = message;
        return false;
    }

    DataBlock *lastDetail()
    {
        if (m_plan.masters.empty() || m_plan.masters.back().details.empty())
            return nullptr;
        return &m_plan.masters.back().details.back();
    }

    DataBlock &blockOf(const OpenGroup &g)
    {
        DataBlock &master = m_plan.masters[size_t(g.master)];
        return g.detail < 0 ? master : master.details[size_t(g.detail)];
    }

    // A detail band's groups end with its footer or with the next detail band.
    void closeDetailGroups()
    {
        // Master-level groups stay open; only groups with a detail index are dropped, so no later
        // footer can match them.
        std::erase_if(m_open, [](const OpenGroup &g) { return g.detail >= 0; });
    }

    // A new data band takes the headers and group headers written above it.
    void startBlock(DataBlock &block, const Band &band, int master, int detail)
    {
        block.data = &band;
        // The pending lists are emptied in the same step, so the next data band starts with none.
        // Example: group headers G1 and G2 above a master give groups [G1, G2] and open entries at
        // levels 0 and 1.
        block.headers = std::exchange(m_headers, {});
        for (const Band *header : std::exchange(m_groups, {})) {
            block.groups.push_back({header, nullptr});
            m_open.push_back({master, detail, int(block.groups.size()) - 1});
        }
    }

    bool place(const Band &band)
    {
        switch (band.kind) {
        case BandKind::PageHeader: m_plan.pageHeaders.push_back(&band); return true;
        case BandKind::ReportTitle: m_plan.titles.push_back(&band); return true;
        case BandKind::Summary: m_plan.summaries.push_back(&band); return true;
        case BandKind::PageFooter: m_plan.pageFooters.push_back(&band); return true;
        case BandKind::MasterHeader:
        case BandKind::DetailHeader:
            // Master and detail headers cannot share one pending run, since the earlier kind would
            // then have no data band of its own.
            if (!m_headers.empty() && m_headers.back()->kind != band.kind)
                return fail(QStringLiteral("带区 %1 下面没有数据带区").arg(m_headers.back()->name));
            m_headers.push_back(&band);
            return true;
        case BandKind::GroupHeader: m_groups.push_back(&band); return true;
        case BandKind::MasterData: {
            if (!m_headers.empty() && m_headers.front()->kind != BandKind::MasterHeader)
                return fail(QStringLiteral("带区 %1 下面没有明细数据带区").arg(m_headers.front()->name));
            // A new master ends every group still open from the previous master.
            m_open.clear();
            m_plan.masters.emplace_back();
            startBlock(m_plan.masters.back(), band, int(m_plan.masters.size()) - 1, -1);
            return true;
        }
        case BandKind::DetailData: {
            if (m_plan.masters.empty())
                return fail(QStringLiteral("明细数据带区 %1 上面没有主数据带区").arg(band.name));
            if (!m_headers.empty() && m_headers.front()->kind != BandKind::DetailHeader)
                return fail(QStringLiteral("带区 %1 下面没有主数据带区").arg(m_headers.front()->name));
            closeDetailGroups();
            DataBlock &master = m_plan.masters.back();
            master.details.emplace_back();
            startBlock(master.details.back(), band, int(m_plan.masters.size()) - 1, int(master.details.size()) - 1);
            return true;
        }
        case BandKind::GroupFooter: {
            if (m_open.empty())
                return fail(QStringLiteral("分组页脚 %1 上面没有对应的分组页眉").arg(band.name));
            // Example: with open levels 0 then 1, the first footer fills groups[1].footer and the
            // next fills groups[0].footer.
            const OpenGroup g = m_open.back();
            m_open.pop_back();
            blockOf(g).groups[size_t(g.level)].footer = &band;
            return true;
        }
        case BandKind::DetailFooter: {
            // Attaches to the last detail of the last master, after which that detail's open
            // groups end.
            DataBlock *detail = lastDetail();
            if (!detail)
                return fail(QStringLiteral("明细表尾 %1 上面没有明细数据带区").arg(band.name));
            detail->footers.push_back(&band);
            closeDetailGroups();
            return true;
        }
        case BandKind::MasterFooter:
            if (m_plan.masters.empty())
                return fail(QStringLiteral("主数据表尾 %1 上面没有主数据带区").arg(band.name));
            m_plan.masters.back().footers.push_back(&band);
            // A master footer ends every open group, both master-level and detail-level.
            m_open.clear();
            return true;
        }
        // Reached only for a value outside the enumerators; such a band is ignored.
        return true;
    }

    BandPlan m_plan;
    std::vector<const Band *> m_headers; // waiting for their data band
    std::vector<const Band *> m_groups;  // group headers waiting for their data band
    std::vector<OpenGroup> m_open;       // group headers a group footer may still close
    QString m_error;
};

} // namespace

std::optional<BandPlan> planBands(const std::vector<Band> &bands, QString *error)
{
    return Planner().plan(bands, error);
}

} // namespace kt::report
