#pragma once

#include "platform/rpc/typed.h"

#include <QDateTime>
#include <QVariant>

// The value types of the system's remote contracts and how each travels.
namespace kt::contracts {

using rpc::In;
using rpc::Out;
using rpc::Repeated;

// UTF-16 text; an empty string and a missing value are the same.
struct WideString : rpc::ScalarWire<WideString, QString> {
    static constexpr const char *kName = "WideString";
    static rpc::Value toWire(const QString &value);
    static QString fromWire(const rpc::Value &value);
};

struct Integer : rpc::ScalarWire<Integer, qint32> {
    static constexpr const char *kName = "Integer";
    static rpc::Value toWire(qint32 value);
    static qint32 fromWire(const rpc::Value &value);
};

struct Int64 : rpc::ScalarWire<Int64, qint64> {
    static constexpr const char *kName = "Int64";
    static rpc::Value toWire(qint64 value);
    static qint64 fromWire(const rpc::Value &value);
};

struct Boolean : rpc::ScalarWire<Boolean, bool> {
    static constexpr const char *kName = "Boolean";
    static rpc::Value toWire(bool value);
    static bool fromWire(const rpc::Value &value);
};

// A local date-time, sent as a day count (whole days since 1899-12-30, the
// fraction is the time of day).
struct DateTime : rpc::ScalarWire<DateTime, QDateTime> {
    static constexpr const char *kName = "DateTime";
    static rpc::Value toWire(const QDateTime &value);
    static QDateTime fromWire(const rpc::Value &value);
};

// Null (an invalid QVariant) or a data or delta packet (a QByteArray).
struct Variant : rpc::ScalarWire<Variant, QVariant> {
    static constexpr const char *kName = "Variant";
    static rpc::Value toWire(const QVariant &value);
    static QVariant fromWire(const rpc::Value &value);
};

// A byte stream; null and empty are the same.
struct Binary : rpc::ScalarWire<Binary, QByteArray> {
    static constexpr const char *kName = "Binary";
    static rpc::Value toWire(const QByteArray &value);
    static QByteArray fromWire(const rpc::Value &value);
};

} // namespace kt::contracts
