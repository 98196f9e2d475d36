#include "client/formula/formulafunctions.h"

#include "platform/dataset/valuecodec.h"

#include <cmath>

namespace kt::formula {

double Ceil(double d)
{
    return std::ceil(d);
}

double RoundTo(double value, int digit)
{
    // Scale so that the wanted digit is the units, round half to even
    // (nearbyint in the default rounding mode), scale back.
    if (digit < 0) {
        const double scale = std::pow(10.0, -digit);
        return std::nearbyint(value * scale) / scale;
    }
    const double scale = std::pow(10.0, digit);
    return std::nearbyint(value / scale) * scale;
}

QString FormatServerTime(int flag, const QDateTime &serverTime)
{
    if (flag != 1)
        return QString();
    return serverTime.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

int IsNumeric(const QVariant &value)
{
    if (value.isNull() || !value.isValid())
        return -1;
    double parsed;
    return kt::dataset::codec::parseFloat(value.toString(), parsed) ? 1 : -1;
}

} // namespace kt::formula
