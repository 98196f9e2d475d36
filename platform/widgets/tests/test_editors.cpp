/*
 * Tests DBEditor and related controls against the goods and units fixtures. An editor bound to a
 * data source field shows the current row's value and changes with the cursor. It writes back only
 * when a change is committed by Enter, a click or a setter. EditorTest builds both tables,
 * connects goods to source and units to unitSource, and shows an active window so that focus and
 * keys work; bound() places a new editor on that window. Further tests cover password and
 * read-only handling, check boxes, currency formats, dates, lookups, identity buttons, typing
 * signals, caption boxes and unbound editors.
 */
#include "fixtures.h"

#include "platform/widgets/captionbox.h"
#include "platform/widgets/choiceeditors.h"
#include "platform/widgets/dateeditor.h"
#include "platform/widgets/dbeditor.h"
#include "platform/widgets/grid.h"
#include "platform/widgets/lookuplist.h"
#include "platform/widgets/numbereditor.h"
#include "platform/widgets/properties.h"
#include "platform/widgets/texteditors.h"
#include "platform/widgets/verticalgrid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QSignalSpy>
#include <QToolButton>
#include <QTreeView>

using namespace kt::widgets;
using namespace kt::widgets::testing;
using kt::dataset::DataSetState;

namespace {

class EditorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        makeGoods(goods);
        fillGoods(goods);
        source.setDataSet(&goods);
        fillUnits(units);
        unitSource.setDataSet(&units);
        window.resize(400, 300);
        window.show();
        window.activateWindow();
        // Key events only reach the focused widget of an active window, so a window that fails to
        // activate ends the test here.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    // A bound editor on the window, shown.
    DBEditor *bound(const EditorProperties &properties, const char *field)
    {
        auto *editor = new DBEditor(properties, &window);
        editor->setDataSource(&source);
        editor->setDataField(QString::fromLatin1(field));
        // The window's child count, which already includes this editor, sets the top edge at 30
        // pixels per child, so editors bound one after another do not overlap.
        editor->setGeometry(10, 10 + 30 * int(window.children().size()), 200, 26);
        editor->show();
        return editor;
    }

    TClientDataSet goods, units;
    TDataSource source, unitSource;
    QWidget window;
};

TEST_F(EditorTest, TextEditorFollowsTheCursorAndWritesOnEnter)
{
    DBEditor *name = bound(EditorProperties::of(EditorKind::Text), "name");
    auto *line = name->findChild<QLineEdit *>();
    ASSERT_NE(line, nullptr);
    // The cursor starts on row 1, and that row's name is shown.
    EXPECT_EQ(line->text(), QStringLiteral("螺丝"));
    goods.setRecNo(3);
    EXPECT_EQ(name->text(), QStringLiteral("电线")) << "the editor follows the cursor";

    QSignalSpy changed(name, &DBEditor::editValueChanged);
    line->setFocus();
    line->selectAll();
    typeText(line, QStringLiteral("铜线"));
    // Typing only changes the line edit; the field keeps row 3's name until Enter is pressed.
    EXPECT_EQ(fieldValue(goods, "name").toString(), QStringLiteral("电线")) << "nothing is written while typing";
    QTest::keyClick(line, Qt::Key_Return);
    // Enter writes the field and leaves the data set in edit state, with one editValueChanged.
    EXPECT_EQ(goods.state(), DataSetState::Edit);
    EXPECT_EQ(fieldValue(goods, "name").toString(), QStringLiteral("铜线"));
    EXPECT_EQ(changed.count(), 1);

    name->setImmediatePost(true);
    name->setText(QStringLiteral("铝线"));
    // With immediate post on, setText writes the value and posts it in one step, which returns the
    // data set to browse state.
    EXPECT_EQ(goods.state(), DataSetState::Browse) << "immediate post posts the change";
    EXPECT_EQ(fieldValue(goods, "name").toString(), QStringLiteral("铝线"));
}

TEST_F(EditorTest, PasswordReadOnlyAndEnterMovesFocus)
{
    EditorProperties password = EditorProperties::of(EditorKind::Text);
    password.password = true;
    DBEditor *code = bound(password, "code");
    DBEditor *name = bound(EditorProperties::of(EditorKind::Text), "name");
    auto *line = code->findChild<QLineEdit *>();
    // Password echo only hides what is shown; the text is still the field's value, A01.
    EXPECT_EQ(line->echoMode(), QLineEdit::Password);
    EXPECT_EQ(line->text(), QStringLiteral("A01"));

    // code was bound before name, so Enter in code passes the focus on to the name editor.
    code->setEnterMovesFocus(true);
    line->setFocus();
    QTest::keyClick(line, Qt::Key_Return);
    EXPECT_TRUE(name->isAncestorOf(QApplication::focusWidget())) << "Enter moves on to the next control";

    goods.fieldByName(QStringLiteral("name"))->setReadOnly(true);
    // Moving the cursor makes the editor read the field again, and that is when it picks up the
    // field's read-only flag.
    goods.setRecNo(2);
    EXPECT_TRUE(name->findChild<QLineEdit *>()->isReadOnly()) << "a read-only field gives a read-only editor";
    // An editor made read-only by its own setting stays read-only after the field becomes writable
    // again.
    name->setReadOnly(true);
    goods.fieldByName(QStringLiteral("name"))->setReadOnly(false);
    goods.setRecNo(1);
    EXPECT_TRUE(name->findChild<QLineEdit *>()->isReadOnly());
}

TEST_F(EditorTest, CheckBoxShowsNullUncheckedAndWritesOneAndZero)
{
    DBEditor *flag = bound(EditorProperties::of(EditorKind::CheckBox), "flag");
    auto *box = flag->findChild<QCheckBox *>();
    struct Case {
        int recNo;
        bool checked;
    };
    // Row 1 has flag 1, row 2 has flag 0 and row 3 has no flag; a null shows as unchecked, the
    // same as 0.
    for (const Case &c : {Case{1, true}, Case{2, false}, Case{3, false}}) {
        goods.setRecNo(c.recNo);
        EXPECT_EQ(box->isChecked(), c.checked) << "row " << c.recNo;
    }
    // A point six pixels in from the left edge hits the indicator, so the click toggles the box.
    const QPoint indicator(6, box->height() / 2);
    // The cursor is still on row 3, so the first click turns null into 1 and the second click
    // turns 1 into 0.
    QTest::mouseClick(box, Qt::LeftButton, {}, indicator);
    EXPECT_EQ(fieldValue(goods, "flag").toInt(), 1) << "a click writes at once";
    QTest::mouseClick(box, Qt::LeftButton, {}, indicator);
    EXPECT_EQ(fieldValue(goods, "flag").toInt(), 0);
    EXPECT_TRUE(flag->property("checked").isValid());
}

TEST_F(EditorTest, CurrencyShowsItsFormatAndTakesPlainNumbers)
{
    EditorProperties money = EditorProperties::of(EditorKind::Currency);
    money.displayFormat = QStringLiteral(",0.00;-,0.00");
    DBEditor *price = bound(money, "price");
    auto *line = price->findChild<QLineEdit *>();
    goods.setRecNo(3);
    // Row 3's price of 12.0 is shown through the display format as 12.00.
    EXPECT_EQ(line->text(), QStringLiteral("12.00"));
    line->setFocus();
    line->selectAll();
    // The digits are typed without grouping separators; after Enter the field holds 1234.5.
    QTest::keyClicks(line, QStringLiteral("1234.5"));
    QTest::keyClick(line, Qt::Key_Return);
    EXPECT_DOUBLE_EQ(fieldValue(goods, "price").toDouble(), 1234.5);
    window.setFocus();
    EXPECT_EQ(line->text(), QStringLiteral("1,234.50")) << "the display format shows when the editor is left";
}

TEST_F(EditorTest, DateEditorStoresNoTimeAndShowsNullEmpty)
{
    // Closing the table lets the field list take a new made field before createDataSet builds it
    // again; the one row added here leaves made null.
    goods.close();
    goods.fieldDefs().append({QStringLiteral("made"), FieldType::DateTime});
    goods.createDataSet();
    addGoods(goods, 1, QStringLiteral("A"), QStringLiteral("甲"), QString(), 1, 1, 1);
    DBEditor *made = bound(EditorProperties::of(EditorKind::Date), "made");
    EXPECT_TRUE(made->text().isEmpty());
    // 13:45 on the given date is stored as midnight of the same day, and the text shows only the
    // date.
    made->setValue(QDateTime(QDate(2024, 5, 6), QTime(13, 45)));
    EXPECT_EQ(fieldValue(goods, "made").toDateTime(), QDateTime(QDate(2024, 5, 6), QTime(0, 0)));
    EXPECT_EQ(made->text(), QStringLiteral("2024-05-06"));
}

TEST_F(EditorTest, LookupShowsTheListFieldAndWritesTheKey)
{
    EditorProperties lookup = EditorProperties::of(EditorKind::Lookup);
    // The list comes from unitSource, keyed by id and showing name; the combo has one item for
    // each of the three units.
    lookup.setLookup(&unitSource, QStringLiteral("id"), QStringLiteral("name"));
    DBEditor *unit = bound(lookup, "unit_id");
    auto *combo = unit->findChild<QComboBox *>();
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->count(), 3);
    goods.setRecNo(3);
    EXPECT_EQ(unit->text(), QStringLiteral("米")) << "key 2 shows its list text";

    combo->setCurrentIndex(2);
    // activated is emitted by hand, as a user's pick would emit it; index 2 holds the unit whose
    // key is 3.
    emit combo->activated(2);
    EXPECT_EQ(fieldValue(goods, "unit_id").toInt(), 3) << "picking writes the key";
    // Building the list and writing the key leave the units cursor where fillUnits left it, on row
    // 1.
    EXPECT_EQ(units.recNo(), 1) << "the list source's cursor stays where it was";

    // setText takes a list text and writes that item's key, here 1.
    unit->setText(QStringLiteral("个"));
    EXPECT_EQ(fieldValue(goods, "unit_id").toInt(), 1);

    units.setRecNo(2);
    // A unit's name is changed; moving goods away to row 2 and back to row 3 makes the editor show
    // that row again.
    units.edit();
    units.fieldByName(QStringLiteral("name"))->setValue(QStringLiteral("公尺"));
    units.post();
    goods.setRecNo(2);
    goods.setRecNo(3);
    // Row 3 now has key 1 from the setText above, so it shows the first name, while the combo's
    // item 1 shows the renamed unit.
    EXPECT_EQ(unit->text(), QStringLiteral("个"));
    EXPECT_EQ(combo->itemText(1), QStringLiteral("公尺")) << "the list follows its source";
}

TEST_F(EditorTest, EditListLookupTakesTypedListTexts)
{
    EditorProperties lookup = EditorProperties::of(EditorKind::Lookup);
    // The last argument makes the combo editable, which gives it the line edit used below.
    lookup.setLookup(&unitSource, QStringLiteral("id"), QStringLiteral("name"), true);
    DBEditor *unit = bound(lookup, "unit_id");
    QLineEdit *line = unit->findChild<QComboBox *>()->lineEdit();
    ASSERT_NE(line, nullptr);
    line->setFocus();
    line->selectAll();
    typeText(line, QStringLiteral("只"));
    QTest::keyClick(line, Qt::Key_Return);
    // Typing a list text and pressing Enter writes that item's key, which is 3 for the third unit.
    EXPECT_EQ(fieldValue(goods, "unit_id").toInt(), 3);
    line->selectAll();
    typeText(line, QStringLiteral("箱"));
    QTest::keyClick(line, Qt::Key_Return);
    EXPECT_EQ(fieldValue(goods, "unit_id").toInt(), 3) << "a text that names no item changes nothing";
    // The unknown text is dropped, and the editor shows the current key's text again.
    EXPECT_EQ(unit->text(), QStringLiteral("只"));
}

TEST_F(EditorTest, IdentityButtonCarriesItsCaption)
{
    // Editors with buttons of their own carry the identity on the first one;
    // the others get a first button that is never shown.
    struct Case {
        EditorKind kind;
        int buttons;
        bool firstShown;
    };
    // Date comes with two buttons, one of its own plus a hidden first one, while Text gets only
    // the hidden button.
    for (const Case &c : {Case{EditorKind::ButtonEdit, 1, true}, Case{EditorKind::Lookup, 1, true},
                          Case{EditorKind::Date, 2, false}, Case{EditorKind::Text, 1, false}}) {
        EditorProperties p = EditorProperties::of(c.kind);
        p.setIdentity(QStringLiteral("57"));
        // The second setIdentity replaces the first, so each kind keeps the button count that a
        // single call gives.
        p.setIdentity(QStringLiteral("58"));
        EXPECT_EQ(p.identity(), QStringLiteral("58")) << int(c.kind);
        EXPECT_EQ(p.buttons.size(), c.buttons) << int(c.kind);
        EXPECT_EQ(p.buttons.first().visible, c.firstShown) << int(c.kind);
    }

    EditorProperties search = EditorProperties::of(EditorKind::ButtonEdit);
    // The appended button is index 1; index 0 still carries the identity.
    search.buttons.append(EditButton{QStringLiteral("120"), EditButton::Glyph::Plus});
    search.setIdentity(QStringLiteral("42"));
    search.hiddenCursor = true;
    DBEditor *editor = bound(search, "code");
    EXPECT_EQ(editor->identity(), QStringLiteral("42"));
    EXPECT_EQ(controlProperty(editor, QStringLiteral("identity")).toString(), QStringLiteral("42"));
    auto *text = qobject_cast<TextEditor *>(editor->editor());
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(text->lineEdit()->isReadOnly()) << "a hidden cursor allows no typing";
    QSignalSpy clicks(editor, &DBEditor::buttonClicked);
    // Clicks report the button indices in the order clicked, 1 and then 0, and index 1 leads back
    // to the appended button's caption.
    QTest::mouseClick(text->button(1), Qt::LeftButton);
    QTest::mouseClick(text->button(0), Qt::LeftButton);
    ASSERT_EQ(clicks.count(), 2) << "the buttons still work";
    EXPECT_EQ(clicks.at(0).at(0).toInt(), 1);
    EXPECT_EQ(clicks.at(1).at(0).toInt(), 0);
    EXPECT_EQ(editor->properties().buttons.at(clicks.at(0).at(0).toInt()).caption, QStringLiteral("120"));

    // Grid columns and vertical-grid rows carry it too.
    Grid grid;
    // A Currency editor has no shown button of its own, so the column's identity button stays
    // hidden.
    ViewColumn *column = grid.addColumn(QStringLiteral("code"), QStringLiteral("编码"), EditorProperties::of(EditorKind::Currency));
    column->setIdentity(QStringLiteral("77"));
    EXPECT_EQ(column->identity(), QStringLiteral("77"));
    EXPECT_FALSE(column->editor().buttons.first().visible);
    VerticalGrid vgrid;
    VerticalGridRow *row = vgrid.addRow(QStringLiteral("code"), QStringLiteral("编码"), EditorProperties::of(EditorKind::ButtonEdit));
    row->setIdentity(QStringLiteral("78"));
    // A vertical-grid row exposes its identity through controlProperty too.
    EXPECT_EQ(controlProperty(row, QStringLiteral("identity")).toString(), QStringLiteral("78"));
}

TEST_F(EditorTest, TypingIsReportedBeforeItIsCommitted)
{
    // Searches react to every keystroke, before the value reaches the field.
    const auto typeIntoCell = [](QAbstractItemView *view, const QModelIndex &cell, QWidget *keys, const QString &text) {
        // Making the cell current and pressing F2 opens its editor, which takes the focus; a null
        // result means that no line edit opened.
        view->setCurrentIndex(cell);
        QTest::keyClick(keys, Qt::Key_F2);
        auto *line = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        if (line)
            typeText(line, text);
        return line;
    };
    DBEditor *name = bound(EditorProperties::of(EditorKind::Text), "name");
    QSignalSpy typed(name, &DBEditor::textEdited);
    QSignalSpy committed(name, &DBEditor::editValueChanged);
    auto *text = qobject_cast<TextEditor *>(name->editor());
    ASSERT_NE(text, nullptr);
    typeText(text->lineEdit(), QStringLiteral("六角"));
    // Two characters give two textEdited signals, with no commit, and the field is unchanged.
    EXPECT_EQ(typed.count(), 2);
    EXPECT_EQ(committed.count(), 0);
    EXPECT_EQ(fieldValue(goods, "name").toString(), QStringLiteral("螺丝"));

    Grid grid(&window);
    ViewColumn *column = grid.addColumn(QStringLiteral("name"), QStringLiteral("名称"));
    grid.setDataSource(&source);
    grid.setGeometry(0, 0, 300, 200);
    grid.show();
    QSignalSpy cellTyped(&grid, &BandedView::cellTextEdited);
    // Here the keys go to the grid's viewport, while the vertical grid below takes them on its
    // view.
    QLineEdit *cellLine = typeIntoCell(grid.view(), grid.model()->indexOfDataRow(1, grid.columnIndex(column)),
                                       grid.view()->viewport(), QStringLiteral("x"));
    ASSERT_NE(cellLine, nullptr);
    ASSERT_EQ(cellTyped.count(), 1);
    EXPECT_EQ(cellTyped.at(0).at(0).value<ViewColumn *>(), column);
    // The signal carries the column and the data row, 1, of the cell that was typed into.
    EXPECT_EQ(cellTyped.at(0).at(1).toInt(), 1);
    // Escape leaves the cell editor before the vertical grid is built on the same window.
    QTest::keyClick(cellLine, Qt::Key_Escape);

    VerticalGrid vgrid(&window);
    VerticalGridRow *row = vgrid.addRow(QStringLiteral("code"), QStringLiteral("编码"));
    vgrid.setDataSource(&source);
    vgrid.setGeometry(0, 0, 300, 200);
    vgrid.show();
    QSignalSpy rowTyped(&vgrid, &VerticalGrid::rowTextEdited);
    ASSERT_NE(typeIntoCell(vgrid.view(), vgrid.model()->indexOfRow(row, 1), vgrid.view(), QStringLiteral("y")), nullptr);
    ASSERT_EQ(rowTyped.count(), 1);
    // The row signal carries the VerticalGridRow that was typed into.
    EXPECT_EQ(rowTyped.at(0).at(0).value<VerticalGridRow *>(), row);
}

TEST_F(EditorTest, CaptionBoxFollowsItsEditor)
{
    DBEditor *name = bound(EditorProperties::of(EditorKind::Text), "name");
    CaptionBox caption(QStringLiteral("名称"), &window);
    // The caption box tracks the editor's visibility: hiding the editor hides the box, and showing
    // the editor again through the visible property brings the box back.
    caption.follow(name);
    caption.show();
    EXPECT_TRUE(caption.isVisible());
    // The box is read-only and takes no focus, so typed input never lands in it.
    EXPECT_TRUE(caption.isReadOnly());
    EXPECT_EQ(caption.focusPolicy(), Qt::NoFocus);
    name->hide();
    EXPECT_FALSE(caption.isVisible());
    setControlProperty(name, QStringLiteral("visible"), true);
    EXPECT_TRUE(caption.isVisible());
}

TEST_F(EditorTest, UnboundEditorsHoldTheirValue)
{
    DBEditor check(EditorProperties::of(EditorKind::CheckBox), &window);
    // Without a data source the editor keeps the value itself, and checked reads back as the value
    // 1.
    check.setChecked(true);
    EXPECT_TRUE(check.isChecked());
    EXPECT_EQ(check.value().toInt(), 1);
    DBEditor memo(EditorProperties::of(EditorKind::Memo), &window);
    // A memo keeps the line break in its text.
    memo.setText(QStringLiteral("第一行\n第二行"));
    EXPECT_EQ(memo.text(), QStringLiteral("第一行\n第二行"));
}

} // namespace
