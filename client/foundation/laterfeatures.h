#pragma once

#include <QString>

// Operations whose subject a later version of the client brings (printing by
// template, the synchronisation tool, stock and FIFO
// maintenance) have their entry points already; until they are filled in,
// each tells the user so and fails, never silently.
namespace kt::foundation {

// Shows "<feature>功能尚未提供，暂时不能使用" with the caption and returns -1.
int FeatureNotYetAvailable(const QString &feature, const QString &caption = {});

} // namespace kt::foundation
