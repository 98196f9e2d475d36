#pragma once

#include "platform/script/callnodes.h"

// The standard routines that work on plain values, written over Variants:
// each receives its arguments already converted to the declared parameter
// types. The table in builtins.cpp gives their signatures.
namespace kt::script::stdroutines {

#define KT_NATIVE(name) Variant name(Context &ctx, std::span<const Variant> a)
// text
KT_NATIVE(pos); KT_NATIVE(upperCase); KT_NATIVE(lowerCase);
KT_NATIVE(trim); KT_NATIVE(trimLeft); KT_NATIVE(trimRight); KT_NATIVE(intToStr);
KT_NATIVE(strToInt); KT_NATIVE(strToIntDef); KT_NATIVE(floatToStr); KT_NATIVE(strToFloat);
KT_NATIVE(strToFloatDef); KT_NATIVE(formatFloat); KT_NATIVE(intToHex); KT_NATIVE(quotedStr);
KT_NATIVE(compareText); KT_NATIVE(sameText); KT_NATIVE(compareStr); KT_NATIVE(stringOfChar);
KT_NATIVE(leftStr); KT_NATIVE(rightStr); KT_NATIVE(length);
// numbers
KT_NATIVE(round); KT_NATIVE(trunc); KT_NATIVE(intPart); KT_NATIVE(fracPart); KT_NATIVE(sqrt);
KT_NATIVE(power); KT_NATIVE(exp); KT_NATIVE(ln); KT_NATIVE(sin); KT_NATIVE(cos);
KT_NATIVE(arcTan); KT_NATIVE(odd); KT_NATIVE(ceil); KT_NATIVE(floor); KT_NATIVE(abs);
// dates
KT_NATIVE(now); KT_NATIVE(date); KT_NATIVE(time); KT_NATIVE(dateToStr); KT_NATIVE(timeToStr);
KT_NATIVE(dateTimeToStr); KT_NATIVE(strToDate); KT_NATIVE(formatDateTime); KT_NATIVE(incDay);
KT_NATIVE(incMonth); KT_NATIVE(incYear); KT_NATIVE(dayOf); KT_NATIVE(monthOf); KT_NATIVE(yearOf);
KT_NATIVE(hourOf); KT_NATIVE(minuteOf); KT_NATIVE(secondOf); KT_NATIVE(encodeDate);
KT_NATIVE(dayOfWeek); KT_NATIVE(daysBetween);
// variants and messages
KT_NATIVE(varIsNull); KT_NATIVE(varIsEmpty); KT_NATIVE(varToStr); KT_NATIVE(showMessage);
#undef KT_NATIVE

} // namespace kt::script::stdroutines
