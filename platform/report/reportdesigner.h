#pragma once

#include "platform/report/reportengine.h"
#include "platform/report/reportmodel.h"

#include <QDialog>
#include <functional>
#include <memory>

// The template designer: the page with its bands drawn one below the other,
// objects placed, moved and resized with the mouse, their properties and
// texts edited beside the page, a list of the datasets' fields, the host's
// functions and the variables to insert into a text or to drop onto a band,
// page set-up, preview, and saving through the host.
//
// Object names of the parts a test or a script reaches: the page view
// "page_view", the property panel's editors "edt_object_text",
// "edt_object_format", "edt_left", "edt_top", "edt_width", "edt_height",
// the field list "field_tree", the actions "act_save", "act_save_as",
// "act_page_setup", "act_preview", "act_add_text", "act_delete".
// Also: the object tools "object_tools" (act_select, act_add_text,
// act_add_line, act_add_rect, act_add_picture, act_add_barcode), the band
// actions "act_band_<kind>" (act_band_MasterData, act_band_Summary …),
// "act_undo", "act_redo", "act_zoom_in", "act_zoom_out", the top toolbar
// "designer_toolbar", the object's "edt_object_name" and the band's
// "edt_band_height", "cmb_band_dataset", "edt_band_condition".
//
// page_view takes the mouse: a click on an object selects it, a drag moves
// it, the handles of the selected object resize it (see objectViewRect and
// bandViewRect for where things are drawn).
namespace kt::report {

class ReportDesigner : public QDialog {
    Q_OBJECT
public:
    // The engine supplies the datasets and functions for the field list and
    // the preview; it must outlive the designer.
    ReportDesigner(ReportTemplate report, ReportEngine &engine, QWidget *parent = nullptr);
    ~ReportDesigner() override;

    const ReportTemplate &currentTemplate() const;
    bool isModified() const;
    void setModified(bool modified);
    QString selectedObject() const;
    void selectObject(const QString &name);

    // Called by 保存 (saveAs false) and 另存为 (saveAs true) with the current
    // template; returns true when the host stored it, which marks the
    // designer unmodified.
    void setSaveHandler(std::function<bool(const ReportTemplate &report, bool saveAs)> save);
    // 保存 or 另存为 through the handler; false when there is none or it refused.
    bool save(bool saveAs);

    // Where an object is drawn, and where a band's objects start (below its
    // caption strip), in page_view's coordinates; empty for unknown names.
    // At the default zoom a millimetre is 96/25.4 pixels.
    QRect objectViewRect(const QString &name) const;
    QRect bandViewRect(const QString &bandName) const;

public slots:
    // Closing asks whether to save a modified template first.
    void reject() override;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace kt::report
