#pragma once

// FIFO postings of one save. Every old and new line of a document that takes
// part in FIFO costing notes which materials it touches and from which line
// on (saveData_fifoinout); then the stored matches that may have changed are
// read, the matching restarts at the earliest of them and the replaced and
// new matches go with the document in its one server write (saveData_fifo).

#include "client/saving/fifoledger.h"
#include "client/saving/postingline.h"

#include <QDateTime>
#include <QSet>
#include <functional>

namespace kt::model {
class DocumentModel;
}

namespace kt::saving {

class FifoPosting {
public:
    explicit FifoPosting(model::DocumentModel &document);

    void saveData_fifoinout(const PostingLine &saved, int item_number, const PostingLine &shown);
    // 1 with cds_save_fifo holding the replaced and the new matches; -1 after the message.
    int saveData_fifo();
    bool hasMaterials() const { return !cds_fifo_material.empty(); }
    // Asked when an issue finds no receipt: whether the stock of the material
    // ran short meanwhile (and the user was told so), which explains it.
    std::function<bool(int material_number)> shortNow;

    dataset::TClientDataSet cds_save_fifo;

    // One touched material: the lowest line of the document touched on each
    // side (<= 0: that side untouched) and whether matching continues after
    // its last stored match.
    struct TouchedMaterial {
        int material_number = 0;
        int receipt_item_number = 0;
        int issue_item_number = 0;
        int app_fifo = 0;
    };
    std::vector<TouchedMaterial> cds_fifo_material;
    // The document's new movements.
    std::vector<PostingLine> cds_fifo_mod;

private:
    TouchedMaterial &touched(int material_number);
    void lowerItem(int material_number, int TouchedMaterial::*side, int item_number);
    QString touchedPart(const QString &side, int material_number, int item_number, const QString &day) const;
    int fail(const QString &code, int order_number, int item_number, int material_number);

    model::DocumentModel &w;
    QSet<int> m_touchedItems;    // lines whose movement changed: read from the document, not the views
    QSet<int> m_listedMaterials; // the materials of sAll_Material_Sql
};

} // namespace kt::saving
