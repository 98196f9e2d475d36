#pragma once

// A signed-in client over a fresh database with the shipped documents, whose
// windows save through the save pipeline. The back-end can be told to refuse
// writes and to answer with another clock; pauses between attempts are
// recorded instead of waited for.

#include "client/document/tests/documentfixture.h"

#include "client/document/documentsaver.h"
#include "client/saving/savepipeline.h"

namespace kt::saving::testing {

using dataset::TClientDataSet;
using document::TKTOrder;

class SavingBackend : public document::testing::RecordingBackend {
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
};

class SaveFixture : public document::testing::DocumentFixture {
protected:
    void SetUp() override
    {
        DocumentFixture::SetUp();
        saving = std::make_shared<SavingBackend>();
        saving->sDBName = backend->sDBName;
        saving->sSaPasswd = backend->sSaPasswd;
        Session().da[0] = saving;
        installDocumentSaver();
        retryPause() = [this](int ms) { pauses << QStringLiteral("%1 ms after %2 writes").arg(ms).arg(saving->writes.size()); };
    }

    void TearDown() override
    {
        document::documentSaver() = {};
        retryPause() = [](int) {};
        DocumentFixture::TearDown();
    }

    static TClientDataSet &table(TKTOrder &w, const char *name)
    {
        const int t = w.findTableByName(QLatin1String(name));
        EXPECT_GT(t, 0) << name;
        return *w.aCds_Table[size_t(std::max(t, 0))];
    }

    static void set(TClientDataSet &ds, const QVariantMap &values)
    {
        if (ds.state() == dataset::DataSetState::Browse)
            ds.edit();
        for (auto it = values.begin(); it != values.end(); ++it)
            ds.fieldByName(it.key())->setValue(it.value());
        ds.post();
    }

    // A line appended the way the append-row action does: the next item number and index.
    static void addLine(TKTOrder &w, const QVariantMap &values)
    {
        const int t = w.findTableByName(QStringLiteral("item"));
        TClientDataSet &items = *w.aCds_Table[size_t(t)];
        items.append();
        items.fieldByName(QStringLiteral("item_number"))->setValue(++w.aMax_item_number[size_t(t)]);
        items.fieldByName(QStringLiteral("item_index"))->setValue(++w.aMax_item_index[size_t(t)]);
        set(items, values);
    }

    // A new purchase order with lines of material 1, 2, 3 … (10 pieces at 1.5).
    TKTOrder *newOrder(int lines)
    {
        TKTOrder *w = openNew(201);
        EXPECT_TRUE(w) << presenter.messages.join('\n').toStdString();
        if (!w)
            return nullptr;
        set(table(*w, "head"), {{QStringLiteral("vendor_number"), 1}});
        for (int i = 1; i <= lines; ++i)
            addLine(*w, {{QStringLiteral("material_number"), i}, {QStringLiteral("order_quantity"), 10.0}, {QStringLiteral("unit_number"), 1},
                         {QStringLiteral("order_unit_number"), 1}, {QStringLiteral("order_factor1"), 1.0}, {QStringLiteral("order_factor2"), 1.0},
                         {QStringLiteral("unit_price"), 1.5}, {QStringLiteral("total_value_er"), 15.0}});
        return w;
    }

    // The rows a query gives, one "a|b|c" text per row.
    QStringList rows(const QString &sql)
    {
        TClientDataSet ds;
        EXPECT_EQ(data::GetData(ds, sql), 1) << sql.toStdString();
        QStringList out;
        for (ds.first(); !ds.eof(); ds.next()) {
            QStringList values;
            for (int i = 0; i < ds.fieldCount(); ++i)
                values << (ds.field(i)->isNull() ? QStringLiteral("null") : ds.field(i)->asString());
            out << values.join(QLatin1Char('|'));
        }
        return out;
    }

    QString messages() const { return presenter.messages.join(QLatin1Char('\n')); }
    QString lastMessage() const { return presenter.messages.isEmpty() ? QString() : presenter.messages.last().section(QLatin1Char('|'), 1); }

    std::shared_ptr<SavingBackend> saving;
    QStringList pauses;
};

} // namespace kt::saving::testing
