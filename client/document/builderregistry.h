#pragma once

// component_type_number → the factory of its family. Each family adds its
// members to the table; a type number no family knows has no factory and
// builds nothing.

#include <QHash>

namespace kt::document::builder {

class BuildContext;

using Factory = void (*)(BuildContext &);
using FactoryTable = QHash<int, Factory>;

Factory factoryFor(int component_type_number); // nullptr: nothing is built

// The families (one file each).
void addContainers(FactoryTable &table);      // panels, pages, buttons, labels, chart, flow chart, spreadsheet
void addEditors(FactoryTable &table);         // stand-alone editors, panel-hosted memos and pictures
void addGridParts(FactoryTable &table);       // grids, their bands and columns
void addTreeParts(FactoryTable &table);       // tree lists, their bands and columns
void addVerticalGridParts(FactoryTable &table); // vertical grids, categories and editor rows
void addBars(FactoryTable &table);            // toolbars, bar buttons and edit boxes, pop-up menus and items

} // namespace kt::document::builder
