#pragma once

class DmmData;
class QTableWidget;
class Ui_Widget;

// The display panel of the main window: the parameter table and the texts of
// one reading. Words are translated in the main window's context.
namespace LiveDisplay {

// Four rows (Timing, Compare, AbsorptionRatio, Polarization) of a caption and
// two value cells, in a table that looks like part of the panel.
void setUpParameterTable(QTableWidget *table);

// Writes a live resistance reading onto page 0 of the panel.
void showResistance(Ui_Widget &ui, const DmmData &data);

// Writes a voltage reading onto page 1 of the panel.
void showVoltage(Ui_Widget &ui, const DmmData &data);

} // namespace LiveDisplay
