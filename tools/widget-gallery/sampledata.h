#pragma once

#include "platform/dataset/clientdataset.h"
#include "platform/dataset/datasource.h"

#include <memory>

// The gallery's sample data: the lines of a sales order, the units they
// use, a tree of departments and a picture, each with its data source.
struct SampleData {
    kt::dataset::TClientDataSet lines;
    kt::dataset::TClientDataSet units;
    kt::dataset::TClientDataSet departments;
    kt::dataset::TDataSource linesSource;
    kt::dataset::TDataSource unitsSource;
    kt::dataset::TDataSource departmentsSource;

    SampleData();
};

// A small PNG drawn on the spot, for picture editors and cells.
QByteArray samplePicture(const QString &text, const QColor &color);
