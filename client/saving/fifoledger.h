#pragma once

// The pieces FIFO costing is made of: movements of a material at their
// position (date, document number, line), the matches of issued quantities to
// the earliest receipts, and reading and writing them. The document save and
// the full check and rebuild both use them.

#include "platform/dataset/clientdataset.h"

#include <QDate>
#include <QString>
#include <vector>

namespace kt::saving {

struct FifoPosition {
    QDate date;
    int order_number = 0;
    int item_number = 0;
    friend bool operator==(const FifoPosition &, const FifoPosition &) = default;
    friend bool operator<(const FifoPosition &a, const FifoPosition &b)
    {
        if (a.date != b.date)
            return a.date < b.date;
        return a.order_number != b.order_number ? a.order_number < b.order_number : a.item_number < b.item_number;
    }
    QString dayText() const { return date.toString(QStringLiteral("yyyy-MM-dd")); }
};

// A receipt or issue line with what is still left of it to match.
struct FifoMovement {
    FifoPosition position;
    int material_number = 0;
    double quantity = 0;
    double left = 0;
};

struct FifoMatch {
    FifoPosition issue;
    FifoPosition receipt;
    int material_number = 0;
    double quantity = 0;
};

// Movements read from view_receipt_order (side "receipt") or
// view_issue_order ("issue"); "left" starts as the quantity.
std::vector<FifoMovement> readMovements(dataset::TClientDataSet &rows, const QString &side);
// The same from a query; false when it failed.
bool readMovements(const QString &sql, const QString &side, std::vector<FifoMovement> &into);

// A match as a row of im_fifo (the set must have its columns), with the
// enterprise in multi-enterprise mode.
void appendMatch(dataset::TClientDataSet &im_fifo, const FifoMatch &match);
FifoMatch matchOf(const dataset::TClientDataSet &im_fifo);

// Matches every issue of one material to its receipts, both in position
// order, as the full recomputation does: quantities are taken to 6 decimals,
// and an issue that finds no receipt left adds what it lacks to shortfall.
std::vector<FifoMatch> matchFromScratch(std::vector<FifoMovement> &receipts, std::vector<FifoMovement> &issues, double *shortfall);

} // namespace kt::saving
