#include "optiondialog.h"

#include <imydmm.h>

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <limits>

namespace {

template<typename T>
T *named(T *widget, const char *name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

QSpinBox *spinBox(const char *name, int minimum)
{
    auto *box = named(new QSpinBox, name);
    box->setRange(minimum, std::numeric_limits<int>::max());
    return box;
}

} // namespace

OptionDialog::OptionDialog(QWidget *parent)
    : QDialog(parent)
    , samplePointsBox(spinBox("samplePointsBox", 1))
    , sampleRateBox(spinBox("sampleRateBox", 0))
    , skipRepeatBox(named(new QCheckBox, "skipRepeatBox"))
    , infiniteBox(named(new QCheckBox(tr("Infinite")), "infiniteBox"))
    , okButton(named(new QPushButton(tr("Ok")), "okButton"))
    , cancelButton(named(new QPushButton(tr("Cancel")), "cancelButton"))
{
    setWindowTitle(tr("Options"));
    sampleRateBox->setSuffix(QStringLiteral("ms"));

    auto *grid = new QGridLayout;
    grid->addWidget(new QLabel(tr("Sample points")), 0, 0, Qt::AlignRight);
    grid->addWidget(samplePointsBox, 0, 1);
    grid->addWidget(infiniteBox, 0, 2);
    grid->addWidget(new QLabel(tr("Sample rate")), 1, 0, Qt::AlignRight);
    grid->addWidget(sampleRateBox, 1, 1);
    grid->addWidget(new QLabel(tr("Skip repeat reading")), 2, 0, Qt::AlignRight);
    grid->addWidget(skipRepeatBox, 2, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(okButton);
    buttons->addWidget(cancelButton);

    auto *layout = new QVBoxLayout;
    layout->addLayout(grid);
    layout->addLayout(buttons);
    setLayout(layout);

    connect(infiniteBox, &QCheckBox::toggled, this, &OptionDialog::on_infinite_toggled);
    connect(okButton, &QPushButton::clicked, this, &OptionDialog::slotBtnClicked);
    connect(cancelButton, &QPushButton::clicked, this, &OptionDialog::slotBtnClicked);
}

void OptionDialog::fillFrom(IMyDmm &settings)
{
    samplePointsBox->setValue(settings.samplePoints());
    infiniteBox->setChecked(settings.infinite());
    sampleRateBox->setValue(settings.sampleRate());
    skipRepeatBox->setChecked(settings.skipRepeat());
    samplePointsBox->setEnabled(!settings.infinite());
}

void OptionDialog::writeTo(IMyDmm &settings) const
{
    settings.setSampleRate(sampleRateBox->value());
    settings.setInfinite(infiniteBox->isChecked());
    settings.setSkipRepeat(skipRepeatBox->isChecked());
    settings.setSamplePoints(samplePointsBox->value());
}

void OptionDialog::slotBtnClicked()
{
    if (sender() == okButton)
        accept();
    else
        reject();
}

void OptionDialog::on_infinite_toggled(bool checked)
{
    samplePointsBox->setEnabled(!checked);
}
