#pragma once

// The full FIFO recomputation: every issue of every material matched anew to
// the receipts, to check the stored matches (checkFifo) or to replace them
// (ReBuildFifo). Both go material by material; a progress callback hears of
// each one and may stop the work between materials. A rebuild replaces each
// material's matches in one save of its own and leaves alone a material
// whose matches are right already.

#include "client/saving/fifoledger.h"

#include <QString>
#include <functional>
#include <vector>

namespace kt::saving {

class TSetup_CheckFIFO {
public:
    // (materials done, materials in all, the material now) → false to stop.
    using Progress = std::function<bool(int done, int total, int material_number)>;
    explicit TSetup_CheckFIFO(Progress progress = {});

    // > 0 when the stored matches differ from a full recomputation, 0 when
    // they are equal, -1 when a query failed or the check was stopped.
    int checkFifo();
    // 1 when the matches of the material (blank: of all) are rebuilt, -1 when
    // a save or a query failed, the rebuild was stopped or the material is
    // not a number.
    int ReBuildFifo(const QString &s_material);

    // Materials whose issues exceed their receipts, with the quantity that
    // found no receipt, from the last check or rebuild.
    struct Shortfall {
        int material_number = 0;
        double quantity = 0;
    };
    const std::vector<Shortfall> &shortfalls() const { return m_shortfalls; }
    bool stopped() const { return m_stopped; }

private:
    // The materials with issues, and each one's receipts and issues in position order.
    bool readMaterials(int only, std::vector<int> &materials);
    bool readMovements(int only);
    std::vector<FifoMatch> recompute(int material_number);
    bool report(int done, int total, int material_number);

    Progress m_progress;
    QHash<int, std::vector<FifoMovement>> m_receipts;
    QHash<int, std::vector<FifoMovement>> m_issues;
    std::vector<Shortfall> m_shortfalls;
    bool m_stopped = false;
};

} // namespace kt::saving
