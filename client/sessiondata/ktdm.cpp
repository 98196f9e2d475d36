#include "client/sessiondata/ktdm.h"

#include <QObject>

#include <algorithm>

namespace kt::sessiondata {

TKTDM *KTDM = nullptr;

TKTDM::~TKTDM()
{
    // A window being destroyed takes itself out of the cache, so empty it first.
    const auto windows = aFrmCache;
    aFrmCache.fill(nullptr);
    aFrmCacheType.fill(0);
    for (QObject *w : windows)
        delete w;
}

void TKTDM::CacheFrm(QObject *fm, int i_order_type)
{
    if (!fm || i_order_type <= 0 || std::find(aFrmCache.begin(), aFrmCache.end(), fm) != aFrmCache.end())
        return; // a window is cached once, however often it is closed
    for (int i = 0; i < kCacheSlots; ++i) {
        if (aFrmCacheType[size_t(i)] == 0) {
            aFrmCache[size_t(i)] = fm;
            aFrmCacheType[size_t(i)] = i_order_type;
            return;
        }
    }
    // Every slot is taken: the oldest window goes, the others move down.
    delete takeSlot(0);
    aFrmCache[size_t(kCacheSlots - 1)] = fm;
    aFrmCacheType[size_t(kCacheSlots - 1)] = i_order_type;
}

QObject *TKTDM::takeSlot(size_t i)
{
    QObject *taken = aFrmCache[i];
    for (size_t j = i + 1; j < size_t(kCacheSlots); ++j) {
        aFrmCache[j - 1] = aFrmCache[j];
        aFrmCacheType[j - 1] = aFrmCacheType[j];
    }
    aFrmCache[size_t(kCacheSlots - 1)] = nullptr;
    aFrmCacheType[size_t(kCacheSlots - 1)] = 0;
    return taken;
}

QObject *TKTDM::takeCachedFrm(int i_order_type)
{
    for (size_t i = 0; i < size_t(kCacheSlots) && i_order_type != 0; ++i)
        if (aFrmCacheType[i] == i_order_type)
            return takeSlot(i);
    return nullptr;
}

void TKTDM::forgetCachedFrm(QObject *fm)
{
    for (size_t i = 0; i < size_t(kCacheSlots) && fm; ++i)
        if (aFrmCache[i] == fm) {
            takeSlot(i);
            return;
        }
}

} // namespace kt::sessiondata
