#pragma once

#include <QString>
#include <functional>

namespace kt::shell {

// What the registration dialog collects for a new enterprise.
struct EnterpriseApplication {
    QString enterpriseName;
    QString email;
    QString name;      // the first employee
    QString password;
    QString password2; // typed again
    QString mobile;
    QString phone;
};

// Whether text is an e-mail address the system takes as a sign-in name:
// name@domain.tld of letters, digits and . _ % + -, starting and ending
// with a letter or digit.
bool isEmailAddress(const QString &text);

// The first problem of an application in the order the dialog reports them,
// or an empty text when it may be registered (inputs are taken trimmed).
QString applicationProblem(const EnterpriseApplication &application);

// Creates the enterprise on server 0: its registration row, its first
// employee (number 2, a copy of enterprise 1's first employee) and login
// (the password stored with the password cipher), its copies of enterprise
// 1's roles, rights, settings and dictionaries, and its own counters — all in
// one transaction, so that a failure leaves none of it behind. The e-mail
// must not be in use yet. Returns the new enterprise's number (the caller
// tells the user of the success), or -1 after telling the user (caption: the
// dialog's) why not. beforeWrite runs once the
// checks have passed, just before the writing starts (the dialog shows its
// wait window there).
int registerEnterprise(const EnterpriseApplication &application, const QString &caption,
                       const std::function<void()> &beforeWrite = {});

} // namespace kt::shell
