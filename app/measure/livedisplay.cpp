/*
 * Writes one reading into the widgets of the display panel. setUpParameterTable() creates the
 * items of the parameter table and has to run before showResistance(), whose showParameters()
 * changes the texts of those items. Each parameter row is filled first and then shown or hidden by
 * its own condition, and the table itself disappears when no row is left. Voltage readings touch
 * just two labels of their own. Nothing is kept here between calls: what is shown follows from the
 * record passed in.
 */
#include "livedisplay.h"

#include "ui_widget.h"

#include <dmmdata.h>

#include <QCoreApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>

namespace LiveDisplay {

namespace {

constexpr int cellAlignment = Qt::AlignRight | Qt::AlignBottom;

// These values are the table's row numbers and also index the captions in setUpParameterTable(),
// so both must keep the same order.
enum ParameterRow { TimingRow, CompareRow, AbsorptionRow, PolarizationRow };

QString translated(const char *text)
{
    return QCoreApplication::translate("Widget", text);
}

// An indication counts as on only while it carries the digits it is shown
// with; a record with fewer digits shows the indication as off.
bool isShown(const FunctionState &state, int digits)
{
    return state.active && state.values.size() >= digits;
}

int digit(const FunctionState &state, int index)
{
    // An index past the last digit gives an empty value and so 0, which lets callers build the
    // text of an indication that is off without checking first.
    return state.values.value(index).toInt();
}

int memoryLocation(const FunctionState &state)
{
    // The digits come most significant first: 0, 4, 2 give location 42.
    return digit(state, 0) * 100 + digit(state, 1) * 10 + digit(state, 2);
}

QString verdictText(int code)
{
    switch (code) {
    case 0:
        return translated("Invalid");
    case 1:
        return translated("Pass");
    case 2:
        return translated("Fail");
    // An unknown code empties the cell, so no verdict of an earlier reading stays behind.
    default:
        return QString();
    }
}

QString ratioText(int hundredths)
{
    // The ratio arrives as a whole number of hundredths: 125 becomes "1.25".
    return QString::number(hundredths / 100.0, 'f', 2);
}

void setCell(QTableWidget *table, int row, int column, const QString &text)
{
    // The item must exist already, since item() returns null for a cell that was never given one.
    table->item(row, column)->setText(text);
}

void showStoreLabel(QLabel *label, const DmmData &data)
{
    const bool store = isShown(data.storeState(), 3);
    const bool load = isShown(data.loadState(), 3);
    label->setVisible(store || load);
    if (!store && !load)
        return;
    // Store wins when both indications are shown; the label has room for one. Location 42 then
    // reads "Store", with "42/999" below it.
    const FunctionState &state = store ? data.storeState() : data.loadState();
    label->setText(QStringLiteral("%1\n%2/%3")
                       .arg(translated(store ? "Store" : "Load"))
                       .arg(memoryLocation(state))
                       .arg(999));
}

void showParameters(QTableWidget *table, const DmmData &data)
{
    const FunctionState &timing = data.timingState();
    const bool timingShown = isShown(timing, 2);
    // The two values are minutes and seconds: 1 and 30 read "1m30s". The text is written even when
    // the row is about to be hidden.
    setCell(table, TimingRow, 1, QStringLiteral("%1m%2s").arg(digit(timing, 0)).arg(digit(timing, 1)));
    table->setRowHidden(TimingRow, !timingShown);

    const FunctionState &compare = data.compareState();
    const bool compareShown = isShown(compare, 5);
    // The first three digits are the limit, the fourth its unit and the fifth the verdict: 1, 0,
    // 0, 1, 1 read "100 G" with "Pass" in the next column.
    setCell(table, CompareRow, 1, QStringLiteral("%1%2%3 %4")
                                      .arg(digit(compare, 0))
                                      .arg(digit(compare, 1))
                                      .arg(digit(compare, 2))
                                      .arg(digit(compare, 3) == 1 ? QStringLiteral("G")
                                                                  : QStringLiteral("M")));
    setCell(table, CompareRow, 2, verdictText(digit(compare, 4)));
    table->setRowHidden(CompareRow, !compareShown);

    setCell(table, AbsorptionRow, 1, ratioText(data.absorptionRatio()));
    // A ratio of 0 counts as not measured and hides its row; the same holds for the polarization
    // index below.
    table->setRowHidden(AbsorptionRow, data.absorptionRatio() == 0);
    setCell(table, PolarizationRow, 1, ratioText(data.polarizationIndex()));
    table->setRowHidden(PolarizationRow, data.polarizationIndex() == 0);

    // Repeats the conditions of the four rows. A new row needs its condition here too, or the
    // table stays hidden when that row is the only one to show.
    table->setVisible(timingShown || compareShown || data.absorptionRatio() != 0
                      || data.polarizationIndex() != 0);
}

} // namespace

void setUpParameterTable(QTableWidget *table)
{
    table->setRowCount(4);
    table->setColumnCount(3);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->horizontalHeader()->setVisible(false);
    table->verticalHeader()->setVisible(false);
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    table->horizontalHeader()->setSectionsClickable(false);
    table->verticalHeader()->setSectionsClickable(false);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::NoSelection);
    table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    table->setFocusPolicy(Qt::NoFocus);
    table->setFrameShape(QFrame::NoFrame);

    // The macro just marks the words for the translation tools; translated() looks them up in the
    // loop below, in the language installed at that moment.
    const char *const captions[] = {QT_TRANSLATE_NOOP("Widget", "Timing"),
                                    QT_TRANSLATE_NOOP("Widget", "Compare"),
                                    QT_TRANSLATE_NOOP("Widget", "AbsorptionRatio"),
                                    QT_TRANSLATE_NOOP("Widget", "Polarization")};
    QFont bold;
    bold.setBold(true);
    bold.setWeight(75);
    for (int row = 0; row < 4; ++row) {
        auto *caption = new QTableWidgetItem(QStringLiteral("%1: ").arg(translated(captions[row])));
        caption->setTextAlignment(cellAlignment);
        table->setItem(row, 0, caption);
        // Both value columns get an empty item in each row, though just the Compare row uses the
        // second, so setCell() finds one wherever it writes.
        for (int column = 1; column < 3; ++column) {
            auto *value = new QTableWidgetItem(QString());
            value->setFont(bold);
            value->setTextAlignment(cellAlignment);
            table->setItem(row, column, value);
        }
    }
    table->resizeColumnsToContents();
    table->resizeRowsToContents();
}

void showResistance(Ui_Widget &ui, const DmmData &data)
{
    ui.lblH3->setText(QStringLiteral("SET %1V").arg(data.setVoltage()));
    ui.lblH4->setText(QStringLiteral("OUT %1V").arg(data.outputVoltage()));
    ui.edtLCD->setText(QStringLiteral("%1").arg(data.valueText()));
    ui.lblUnit->setText(QStringLiteral("%1%2").arg(data.unitPrefix()).arg(QChar(0x03A9)));
    ui.lblTestCurrent->setText(QStringLiteral("%1: %2%3A")
                                   .arg(translated("Test Current"))
                                   .arg(data.testCurrent())
                                   .arg(data.currentPrefix()));
    showStoreLabel(ui.lblStoreNum, data);
    ui.lblDatetime->setText(QStringLiteral("%1\n%2")
                                .arg(data.meterDateTime().date().toString(QStringLiteral("yyyy-MM-dd")))
                                .arg(data.meterDateTime().time().toString(QStringLiteral("hh:mm:ss"))));
    showParameters(ui.twParam, data);
}

void showVoltage(Ui_Widget &ui, const DmmData &data)
{
    ui.edtLCDVolt->setText(QStringLiteral("%1").arg(data.valueText()));
    ui.lblVoltUnit->setText(QStringLiteral("V%1").arg(data.isDc() ? QStringLiteral("DC")
                                                                   : QStringLiteral("AC")));
}

} // namespace LiveDisplay
