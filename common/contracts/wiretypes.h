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
struct WideString : rpc::ExactWire<WideString, QString, true> {
    static constexpr const char *kName = "WideString";
};

struct Integer : rpc::ExactWire<Integer, qint32> {
    static constexpr const char *kName = "Integer";
};

struct Int64 : rpc::ExactWire<Int64, qint64> {
    static constexpr const char *kName = "Int64";
};

struct Boolean : rpc::ExactWire<Boolean, bool> {
    static constexpr const char *kName = "Boolean";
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
struct Binary : rpc::ExactWire<Binary, QByteArray, true> {
    static constexpr const char *kName = "Binary";
};

} // namespace kt::contracts
