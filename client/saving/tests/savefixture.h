#pragma once

// A signed-in client over a fresh database with the shipped documents, whose
// documents are opened without a window and save through the save pipeline.
// The back-end can be told to refuse writes and to answer with another
// clock; pauses between attempts are recorded instead of waited for.

#include "client/model/tests/modelfixture.h"

#include "client/saving/savepipeline.h"

namespace kt::saving::testing {

using dataset::TClientDataSet;
using model::DocumentModel;
using model::SaveRequest;

class SavingBackend : public model::testing::RecordingBackend {
public:
    int refuseWrites = 0;               // the next this many SaveDelta12 calls are refused
    QList<data::DeltaBatch> writes;     // every SaveDelta12 call, refused or not
    QDateTime clock;                    // the server time when valid
    int XSaveDelta12(const data::DeltaBatch &batch) override
    {
        writes << batch;
        if (refuseWrites > 0) {
            --refuseWrites;
            return -1;
        }
        return RecordingBackend::XSaveDelta12(batch);
    }
    QDateTime XGetTime() override { return clock.isValid() ? clock : RecordingBackend::XGetTime(); }
    // Runs before every query, as another client's work between two reads would.
    std::function<void(const QString &sql)> beforeQuery;
    int XGetData(dataset::TClientDataSet &ds, const QString &sql) override
    {
        if (beforeQuery)
            beforeQuery(sql);
        return RecordingBackend::XGetData(ds, sql);
    }
};

class SaveFixture : public model::testing::ModelFixture {
protected:
    void SetUp() override
    {
        ModelFixture::SetUp();
        saving = std::make_shared<SavingBackend>();
        saving->sDBName = backend->sDBName;
        saving->sSaPasswd = backend->sSaPasswd;
        Session().da[0] = saving;
        retryPause() = [this](int ms) { pauses << QStringLiteral("%1 ms after %2 writes").arg(ms).arg(saving->writes.size()); };
    }

    void TearDown() override
    {
        retryPause() = [](int) {};
        ModelFixture::TearDown();
    }

    void prepareDocument(DocumentModel &d) override { attachSaveSide(d); }

    // Gone as a closed window goes: its document is no longer worked on.
    void close(DocumentModel *d)
    {
        std::erase_if(documents, [d](const std::unique_ptr<DocumentModel> &kept) { return kept.get() == d; });
    }

    // A line appended the way the append-row action does: the next item number and index.
    static void addLine(DocumentModel &d, const QVariantMap &values)
    {
        const int t = d.findTableByName(QStringLiteral("item"));
        TClientDataSet &items = *d.aCds_Table[size_t(t)];
        items.append();
        items.fieldByName(QStringLiteral("item_number"))->setValue(++d.aMax_item_number[size_t(t)]);
        items.fieldByName(QStringLiteral("item_index"))->setValue(++d.aMax_item_index[size_t(t)]);
        set(items, values);
    }

    // A new purchase order with lines of material 1, 2, 3 … (10 pieces at 1.5).
    DocumentModel *newOrder(int lines)
    {
        DocumentModel *d = openNew(201);
        EXPECT_TRUE(d) << presenter.messages.join('\n').toStdString();
        if (!d)
            return nullptr;
        set(table(*d, "head"), {{QStringLiteral("vendor_number"), 1}});
        for (int i = 1; i <= lines; ++i)
            addLine(*d, {{QStringLiteral("material_number"), i}, {QStringLiteral("order_quantity"), 10.0}, {QStringLiteral("unit_number"), 1},
                         {QStringLiteral("order_unit_number"), 1}, {QStringLiteral("order_factor1"), 1.0}, {QStringLiteral("order_factor2"), 1.0},
                         {QStringLiteral("unit_price"), 1.5}, {QStringLiteral("total_value_er"), 15.0}});
        return d;
    }

    std::shared_ptr<SavingBackend> saving;
    QStringList pauses;
};

} // namespace kt::saving::testing
