#pragma once

#include <QStandardItemModel>
#include <QStringList>
#include <QVariantList>

#include <memory>

// Tables with the display data of the record models: an int in column 0,
// texts elsewhere.
namespace ExportFixtures {

inline QStringList resistanceHeaders()
{
    return {QStringLiteral("No."), QStringLiteral("Time"), QStringLiteral("Value"),
            QStringLiteral("Unit"), QStringLiteral("Voltage"), QStringLiteral("Type")};
}

inline QStringList voltageHeaders()
{
    return resistanceHeaders().mid(0, 4);
}

inline QVariantList resistanceRows(int count)
{
    const QVariantList rows{
        QVariant(QVariantList{1, QStringLiteral("2024-01-02 03:04:05"), QStringLiteral("1.00"),
                              QStringLiteral("MΩ"), QStringLiteral("500V"), QStringLiteral("Live")}),
        QVariant(QVariantList{2, QStringLiteral("2024-01-02 03:04:06"), QStringLiteral("0012.50"),
                              QStringLiteral("GΩ"), QStringLiteral("1000V"), QStringLiteral("Live")}),
        QVariant(QVariantList{3, QStringLiteral("2023-12-31 23:59:59"), QStringLiteral(">2.20"),
                              QStringLiteral("TΩ"), QStringLiteral("2500V"), QStringLiteral("Store")}),
    };
    return rows.mid(0, count);
}

inline QVariantList voltageRows(int count)
{
    const QVariantList rows{
        QVariant(QVariantList{1, QStringLiteral("2024-02-29 12:00:00"), QStringLiteral("230.0"),
                              QStringLiteral("VAC")}),
        QVariant(QVariantList{2, QStringLiteral("2024-02-29 12:00:01"), QStringLiteral("-12.05"),
                              QStringLiteral("VDC")}),
        QVariant(QVariantList{3, QStringLiteral("2024-02-29 12:00:02"), QStringLiteral("0.0"),
                              QStringLiteral("VDC")}),
    };
    return rows.mid(0, count);
}

inline std::unique_ptr<QStandardItemModel> tableModel(const QVariantList &rows, int columns)
{
    auto model = std::make_unique<QStandardItemModel>(rows.size(), columns);
    for (int r = 0; r < rows.size(); ++r) {
        const QVariantList cells = rows.at(r).toList();
        for (int c = 0; c < columns; ++c)
            model->setData(model->index(r, c), cells.at(c), Qt::DisplayRole);
    }
    return model;
}

} // namespace ExportFixtures
