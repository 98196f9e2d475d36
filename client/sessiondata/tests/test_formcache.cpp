// The cache of closed document windows kept for reuse.

#include "client/sessiondata/ktdm.h"

#include <QObject>
#include <gtest/gtest.h>

using kt::sessiondata::TKTDM;

// Caching one window twice under one number keeps a single entry, so the second take finds nothing
// and the test still owns and deletes the window.
TEST(FormCache, AWindowClosedTwiceIsCachedOnceAndHandedOutOnce)
{
    TKTDM dm;
    auto *window = new QObject;
    dm.CacheFrm(window, 201);
    dm.CacheFrm(window, 201);
    EXPECT_EQ(dm.takeCachedFrm(201), window);
    EXPECT_EQ(dm.takeCachedFrm(201), nullptr) << "no second copy to hand out after the window is in use again";
    delete window;
}

TEST(FormCache, TheOldestWindowGoesWhenEverySlotIsTaken)
{
    TKTDM dm;
    std::vector<QObject *> windows;
    // kCacheSlots plus one windows overfill the slots, so the oldest, number 100, is dropped and
    // freed by the cache; the test deletes only the one it takes back.
    for (int i = 0; i <= TKTDM::kCacheSlots; ++i) {
        windows.push_back(new QObject);
        dm.CacheFrm(windows.back(), 100 + i);
    }
    EXPECT_EQ(dm.takeCachedFrm(100), nullptr) << "the first was freed";
    QObject *newest = dm.takeCachedFrm(100 + TKTDM::kCacheSlots);
    EXPECT_EQ(newest, windows.back());
    delete newest;
}
