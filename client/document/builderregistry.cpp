/*
 * Maps a component type number to its family's builder; the table is filled once, on first call,
 * and unknown numbers give nullptr.
 */
#include "client/document/builderregistry.h"

namespace kt::document::builder {

Factory factoryFor(int component_type_number)
{
    static const FactoryTable table = [] {
        FactoryTable t;
        addContainers(t);
        addEditors(t);
        addGridParts(t);
        addTreeParts(t);
        addVerticalGridParts(t);
        addBars(t);
        return t;
    }();
    return table.value(component_type_number, nullptr);
}

} // namespace kt::document::builder
