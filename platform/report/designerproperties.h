#pragma once

#include "platform/report/reportmodel.h"

#include <QWidget>
#include <functional>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QFontComboBox;
class QFormLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QStackedWidget;
class QToolButton;

// The property panel beside the designer's page: what can be set on the
// selected object (its name, text and format, font, alignment, frame and
// lines, barcode or picture, position and size in mm), on the selected band
// (height, dataset, group condition, repeating, new page, master and detail
// fields) or, with nothing selected, on the report itself. Every change is
// an edit of the document at once; the editors follow the document when it
// changes elsewhere (a drag on the page, an undo).
namespace kt::report {

class DesignerDocument;
class ReportEngine;

class DesignerProperties : public QWidget {
    Q_OBJECT
public:
    DesignerProperties(DesignerDocument &document, ReportEngine &engine, QWidget *parent = nullptr);

    // Inserts at the cursor of the text editor; false when the selected
    // object has no text.
    bool insertIntoText(const QString &text);
    // Puts the keyboard into the text editor, all of it selected.
    void editText();

signals:
    void pageSetupRequested();

private:
    QWidget *buildObjectPage();
    QWidget *buildBandPage();
    QWidget *buildReportPage();
    void reload();
    void loadObject(const ReportObject &object, bool another);
    void loadBand(const Band &band);
    // Changes the current object (what only one object can have: name, text, place).
    void changeCurrent(const QString &field, const std::function<void(ReportObject &)> &change);
    // Changes every selected object (fonts, alignment, lines).
    void changeSelected(const QString &field, const std::function<void(ReportObject &)> &change);
    void changeBand(const QString &field, const std::function<void(Band &)> &change);
    void chooseColor(bool fill);
    void loadPicture();
    QStringList fieldsOf(const QString &dataset) const;

    DesignerDocument &m_document;
    ReportEngine &m_engine;
    bool m_loading = false;
    QString m_shownObject;

    QStackedWidget *m_pages = nullptr;
    QWidget *m_reportPage = nullptr;
    QWidget *m_objectPage = nullptr;
    QWidget *m_bandPage = nullptr;

    // The report.
    QLineEdit *m_reportName = nullptr;
    QLabel *m_pageSummary = nullptr;

    // Objects.
    QLabel *m_kind = nullptr;
    QLineEdit *m_name = nullptr;
    QGroupBox *m_textBox = nullptr;
    QFormLayout *m_textForm = nullptr;
    QPlainTextEdit *m_text = nullptr;
    QComboBox *m_format = nullptr;
    QGroupBox *m_fontBox = nullptr;
    QFontComboBox *m_fontFamily = nullptr;
    QDoubleSpinBox *m_fontSize = nullptr;
    QToolButton *m_bold = nullptr;
    QToolButton *m_italic = nullptr;
    QToolButton *m_underline = nullptr;
    QComboBox *m_hAlign = nullptr;
    QComboBox *m_vAlign = nullptr;
    QCheckBox *m_wordWrap = nullptr;
    QCheckBox *m_canGrow = nullptr;
    QGroupBox *m_lineBox = nullptr;
    QFormLayout *m_lineForm = nullptr;
    QWidget *m_frameRow = nullptr;
    QCheckBox *m_frame[4] = {};
    QDoubleSpinBox *m_lineWidth = nullptr;
    QToolButton *m_color = nullptr;
    QToolButton *m_fill = nullptr;
    QGroupBox *m_barcodeBox = nullptr;
    QComboBox *m_barcode = nullptr;
    QGroupBox *m_pictureBox = nullptr;
    QLabel *m_pictureState = nullptr;
    QDoubleSpinBox *m_rect[4] = {};

    // Bands.
    QLabel *m_bandTitle = nullptr;
    QFormLayout *m_bandForm = nullptr;
    QDoubleSpinBox *m_bandHeight = nullptr;
    QComboBox *m_dataset = nullptr;
    QLineEdit *m_condition = nullptr;
    QCheckBox *m_repeat = nullptr;
    QCheckBox *m_newPage = nullptr;
    QComboBox *m_masterField = nullptr;
    QComboBox *m_detailField = nullptr;
};

} // namespace kt::report
