/*
 * Provides the test fixtures: a presenter that records each message and inspected SQL text instead
 * of showing it, a scope that installs that presenter for its lifetime, and a temporary Firebird
 * database with the test schema and a few seed rows. FirebirdFile creates the database from its
 * params, commits the schema, then inserts the seed rows in a second transaction. On destruction
 * it closes idle pooled connections for those params before the temporary directory is removed.
 */
#pragma once

// A small Firebird database for the back-end tests, and a presenter that
// records the messages the back-end shows.

#include "client/foundation/messages.h"
#include "platform/db/connection.h"
#include "platform/db/connectionpool.h"
#include "platform/db/transaction.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace kt::data::testing {

struct RecordingPresenter : foundation::MessagePresenter {
    QStringList messages; // "caption|text"
    QStringList inspected;
    // Ignores the third argument and always answers IDOK, so any question the code asks is taken
    // as confirmed.
    int showMessage(const QString &text, const QString &caption, int) override
    {
        messages << caption + QLatin1Char('|') + text;
        return foundation::IDOK;
    }
    void inspectSql(const QString &sql) override { inspected << sql; }
};

struct PresenterScope {
    RecordingPresenter presenter;
    PresenterScope() { foundation::setMessagePresenter(&presenter); }
    // Clearing on exit leaves no pointer to the presenter once the scope is gone.
    ~PresenterScope() { foundation::setMessagePresenter(nullptr); }
};

inline const char *kTestSchema = R"(
create table ss_number (table_name varchar(50), field_name varchar(50), max_number integer);
create table ss_number_enterprise (enterprise_number integer, table_name varchar(50), field_name varchar(50), max_number integer);
create table ss_error (error_datetime timestamp, employee_number integer, order_type_number integer, order_number integer, error_text varchar(4000));
create table im_order_head (order_number integer not null primary key, order_code varchar(30), memo varchar(200), pic blob sub_type 0);
create table im_order_item (order_number integer not null, item_number integer not null, qty double precision, primary key (order_number, item_number));
)";

class FirebirdFile {
public:
    FirebirdFile()
    {
        params.database = dir.filePath(QStringLiteral("erp.fdb"));
        params.password = QStringLiteral("masterkey");
        auto c = db::Connection::createDatabase(params);
        {
            auto t = c->begin();
            t->executeScript(QString::fromLatin1(kTestSchema));
            t->commit();
        }
        auto t = c->begin();
        // The im_order_head counter starts at 41 and the im_order_item counter holds null; PO-1 is
        // the row the connection test reads back.
        t->executeScript(QStringLiteral("insert into ss_number values ('im_order_head', 'order_number', 41);"
                                        "insert into ss_number values ('im_order_item', 'item_number', null);"
                                        "insert into im_order_head values (1, 'PO-1', 'first', null);"));
        t->commit();
    }
    ~FirebirdFile() { db::ConnectionPool::closeIdle(params); }

    QTemporaryDir dir;
    db::ConnectionParams params;
};

} // namespace kt::data::testing
