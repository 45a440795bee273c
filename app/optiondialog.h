#pragma once

#include <QDialog>

class IMyDmm;
class QCheckBox;
class QPushButton;
class QSpinBox;

// Edits the four acquisition settings held by the meter plug-in.
class OptionDialog : public QDialog
{
    Q_OBJECT

public:
    explicit OptionDialog(QWidget *parent);

    // Shows the settings as they stand, in the order the meter is asked.
    void fillFrom(IMyDmm &settings);
    // Writes all four values back, changed or not.
    void writeTo(IMyDmm &settings) const;

public Q_SLOTS:
    void slotBtnClicked();
    void on_infinite_toggled(bool checked);

private:
    QSpinBox *samplePointsBox;
    QSpinBox *sampleRateBox;
    QCheckBox *skipRepeatBox;
    QCheckBox *infiniteBox;
    QPushButton *okButton;
    QPushButton *cancelButton;
};
