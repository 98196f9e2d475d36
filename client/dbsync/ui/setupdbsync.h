#pragma once

// The synchronisation tool: brings another database of the system — the
// destination — to the state of the one the client is signed in to — the
// source: table structure, primary keys and indexes, stock views, metadata,
// menu and program tables, and the contents of chosen tables either way.
//
// The first page chooses how the destination is reached (a database server
// on the network, an application server, a local database file), the next
// one where; "同步" runs the steps, "复制表内容" copies tables, and
// "从FB更新本地系统" makes an update file the source. Every step writes its
// lines into the report on the right. Before a structure step changes
// anything the statements it will run are listed there and the user
// confirms; Cancel runs none of them.

#include "client/dbsync/structuresync.h"

#include <QWidget>
#include <memory>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTableWidget;

namespace kt::data {
class TDA;
}

namespace kt::dbsync {

class TSetup_DBSync : public QWidget {
    Q_OBJECT
public:
    explicit TSetup_DBSync(QWidget *parent = nullptr);
    ~TSetup_DBSync() override;

    // Where the remembered application servers are kept (toolupdatelog.ini
    // in the current folder unless changed before connecting).
    QString rememberedServersPath;

    bool bUpdate_Successed = false;

    data::TDA *source() const { return da_from; }
    data::TDA *destination() const { return da_to.get(); }

    // The button handlers, as the buttons call them.
    void nextFromMode();
    void nextToSync();
    bool connectDestination();
    void syncStructure();
    void syncKeys();
    void syncViews();
    void syncMetadata();
    void syncMenu();
    void syncPrograms();
    void copyToDestination();
    void copyToSource();
    void tickAll(bool ticked);
    void tickModule();
    bool openUpdateFile();

private:
    void buildPages();
    QWidget *modePage();
    QWidget *directPage();
    QWidget *serverPage();
    QWidget *filePage();
    QWidget *syncPage();
    QWidget *copyPage();
    QWidget *updatePage();

    void say(const QString &line);
    QString caption() const;
    bool ready();
    std::unique_ptr<data::TDA> makeDestination(QString *where);
    QString describe(data::TDA &da, const QString &where);
    void loadTableList();
    QStringList tickedTables() const;
    // Plans the structure, lists the statements, asks, runs the part of the
    // plan that kind selects (all when empty).
    void runStructure(const std::optional<SyncStep::Kind> &kind, const QString &finished);
    void copyTables(data::TDA &from, data::TDA &to);
    void setBusy(bool busy);

    data::TDA *da_from = nullptr;          // the client's first connection, or the update file
    std::unique_ptr<data::TDA> m_updateFile; // owns da_from while an update file is the source
    std::shared_ptr<data::TDA> da_to;        // owned here, or the client's first connection in update mode
    bool m_stop = false;

    QTabWidget *m_pages = nullptr;
    QRadioButton *rb1 = nullptr, *rb2 = nullptr, *rb3 = nullptr;
    QLineEdit *edt1_server = nullptr, *edt1_user = nullptr, *edt1_passwd = nullptr;
    QComboBox *edt1_db = nullptr;
    QCheckBox *cxCheckBox1 = nullptr;
    QComboBox *edt2_server = nullptr;
    QLineEdit *edt2_port = nullptr, *edt2_server_name = nullptr;
    QLineEdit *edt3_db = nullptr;
    QLineEdit *Edit1 = nullptr, *Edit2 = nullptr, *Edit3 = nullptr;
    QCheckBox *cxCheck_delete_more_field = nullptr, *cxCheck_delete_more_table = nullptr, *cxCheck_reduce_nvarchar = nullptr,
              *cxCheck_delete_diff_field = nullptr;
    QTableWidget *cds_table_list = nullptr;
    QLineEdit *edt_update = nullptr;
    QProgressBar *m_progress = nullptr;
    QPushButton *m_stopButton = nullptr;
    QPlainTextEdit *Memo1 = nullptr;
};

} // namespace kt::dbsync
