/*
 * Converts the two contract types that need their own handling to and from rpc::Value. DateTime
 * goes through the dataset codec's day count, and Variant goes as a monostate null or a byte
 * array.
 */
#include "common/contracts/wiretypes.h"
#include "platform/dataset/valuecodec.h"

namespace kt::contracts {

rpc::Value DateTime::toWire(const QDateTime &value)
{
    return dataset::codec::toDayCount(value);
}

QDateTime DateTime::fromWire(const rpc::Value &value)
{
    return dataset::codec::fromDayCount(rpc::valueOf<double>(value, kName));
}

rpc::Value Variant::toWire(const QVariant &value)
{
    if (!value.isValid())
        return std::monostate();
    // Any other valid value, such as an int or a string, is refused rather than converted.
    if (value.typeId() != QMetaType::QByteArray)
        throw rpc::ProtocolError(QStringLiteral("A Variant carries a data or delta packet or null, not a %1").arg(QLatin1String(value.typeName())));
    return value.toByteArray();
}

QVariant Variant::fromWire(const rpc::Value &value)
{
    if (std::holds_alternative<std::monostate>(value))
        return {};
    return rpc::valueOf<QByteArray>(value, kName);
}

} // namespace kt::contracts
