#pragma once

// The cases every user of the value codec must pass: the dataset's fields,
// the script engine's values and the widgets all convert through the codec,
// so a date or a number reads the same wherever it is shown.

#include <QDateTime>

namespace kt::dataset::testing {

struct DayCountCase {
    QDate date;
    QTime time;
    double days;
};

// Whole days since 1899-12-30; the fraction is the time of day, counted
// forward from midnight also before the epoch.
inline const DayCountCase kDayCountCases[] = {
    {QDate(1899, 12, 30), QTime(0, 0), 0.0},
    {QDate(1899, 12, 30), QTime(6, 0), 0.25},
    {QDate(1899, 12, 29), QTime(12, 0), -1.5},
    {QDate(1899, 12, 28), QTime(18, 0), -2.75},
    {QDate(1900, 1, 1), QTime(0, 0), 2.0},
    {QDate(2013, 5, 7), QTime(14, 3, 9), 41401.0 + (14 * 3600 + 3 * 60 + 9) / 86400.0},
};

struct FloatTextCase {
    double value;
    const char *text;
};

// FloatToStr: 15 significant digits, the exponent written "E-7", never "e-07".
inline const FloatTextCase kFloatTextCases[] = {
    {1e-7, "1E-7"},
    {-1.5e-7, "-1.5E-7"},
    {1e20, "1E20"},
    {0.1, "0.1"},
    {1.0 / 3.0, "0.333333333333333"},
    {100.0, "100"},
    {12345.678, "12345.678"},
    {-0.0, "0"},
    {123456789012345678.0, "1.23456789012346E17"},
    {999999999999999.0, "999999999999999"}, // the largest whole number written as one
    {1e15, "1E15"},
    {-42.0, "-42"},
};

struct PictureCase {
    const char *picture;
    double value;
    const char *text;
};

// Display formats of editors, grid footers and FormatFloat.
inline const PictureCase kPictureCases[] = {
    {",0.00", 1234.5, "1,234.50"},
    {",0.00;-,0.00", -1234.5, "-1,234.50"},
    {"0.00", 0.125, "0.13"}, // halves away from zero
    {"0.##", 2.5, "2.5"},
    {"#,##0.00;(#,##0.00)", -3.0, "(3.00)"},
};

} // namespace kt::dataset::testing
