#pragma once

#include "recordingrunner.h"
#include "setup/mainframe.h"

#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>

class QLineEdit;
class QWidget;

namespace kt::setup::testing {

// An installation folder in a temporary place, the setup window on it, and
// a person's hand on the message boxes it shows (each is read and closed
// with its first button).
class SetupFixture : public ::testing::Test {
protected:
    SetupFixture();
    ~SetupFixture() override;

    QString path(const QString &name) const;
    void writeIni(const QString &text) const;
    QByteArray iniBytes() const;
    // A copy of a database of the system as a file of the folder.
    void copyDatabase(const QString &name) const;

    TMainFrame &open(bool systemd = true);
    // Clicks into the field, selects what it holds and types the text over it.
    static void typeInto(QLineEdit *edit, const QString &text);
    static void click(QWidget *widget);

    QTemporaryDir folder;
    RecordingRunner runner;
    std::unique_ptr<TMainFrame> window;
    QStringList boxes; // texts of the message boxes shown, in order

private:
    QTimer m_modalWatch;
    QPointer<QWidget> m_lastModal;
};

} // namespace kt::setup::testing
