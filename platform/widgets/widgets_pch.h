// Precompiled for every source of the library: the Qt headers nearly all of
// them include, which dominate compile times here.
#pragma once

#include <QAbstractItemModel>
#include <QApplication>
#include <QColor>
#include <QHeaderView>
#include <QLineEdit>
#include <QPainter>
#include <QString>
#include <QTreeView>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>
