#include "common/contracts/wiretypes.h"
#include "platform/dataset/values.h"

namespace kt::contracts {

namespace {

[[noreturn]] void wrongType(const char *expected, const rpc::Value &value)
{
    throw rpc::ProtocolError(QStringLiteral("%1 expected, %2 found").arg(QLatin1String(expected), rpc::typeName(value)));
}

template <class T> const T &exactly(const char *expected, const rpc::Value &value)
{
    if (const T *v = std::get_if<T>(&value))
        return *v;
    wrongType(expected, value);
}

} // namespace

rpc::Value WideString::toWire(const QString &value)
{
    return value;
}

QString WideString::fromWire(const rpc::Value &value)
{
    if (std::holds_alternative<std::monostate>(value))
        return {};
    return exactly<QString>(kName, value);
}

rpc::Value Integer::toWire(qint32 value)
{
    return value;
}

qint32 Integer::fromWire(const rpc::Value &value)
{
    return exactly<qint32>(kName, value);
}

rpc::Value Int64::toWire(qint64 value)
{
    return value;
}

qint64 Int64::fromWire(const rpc::Value &value)
{
    return exactly<qint64>(kName, value);
}

rpc::Value Boolean::toWire(bool value)
{
    return value;
}

bool Boolean::fromWire(const rpc::Value &value)
{
    return exactly<bool>(kName, value);
}

rpc::Value DateTime::toWire(const QDateTime &value)
{
    return dataset::values::toDayCount(value);
}

QDateTime DateTime::fromWire(const rpc::Value &value)
{
    return dataset::values::fromDayCount(exactly<double>(kName, value));
}

rpc::Value Variant::toWire(const QVariant &value)
{
    if (!value.isValid())
        return std::monostate();
    if (value.typeId() != QMetaType::QByteArray)
        throw rpc::ProtocolError(QStringLiteral("A Variant carries a data or delta packet or null, not a %1").arg(QLatin1String(value.typeName())));
    return value.toByteArray();
}

QVariant Variant::fromWire(const rpc::Value &value)
{
    if (std::holds_alternative<std::monostate>(value))
        return {};
    return exactly<QByteArray>(kName, value);
}

rpc::Value Binary::toWire(const QByteArray &value)
{
    return value;
}

QByteArray Binary::fromWire(const rpc::Value &value)
{
    if (std::holds_alternative<std::monostate>(value))
        return {};
    return exactly<QByteArray>(kName, value);
}

} // namespace kt::contracts
