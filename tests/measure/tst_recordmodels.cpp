/*
 * Builds records with fixed values, hands them to a DataModel or DataModelVolt and reads the
 * result back through the QAbstractItemModel interface. Records come from new and are not deleted
 * here: appendRecord passes them to the model, and QPointers check that removing, clearing and
 * destroying the model destroy them too. A slot ending in _data supplies the rows for the slot of
 * the same name, which Qt Test runs once a row. Each test makes its own model, so none depends on
 * another having run first.
 */
#include "measure/datamodel.h"
#include "measure/datamodelvolt.h"

#include <dmmdata.h>

#include <QPointer>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QtTest>

#include <memory>

// The two record tables: cells, roles, headers and row bookkeeping.
class TestRecordModels : public QObject
{
    Q_OBJECT

private:
    // The two times differ so that a test can tell which one a cell shows: source 1 gives the 2026
    // timestamp, source 0 the 2019 meter time. The caller owns the record until it is appended.
    static DmmData *resistance(int source, const QString &text = QStringLiteral("12.5"))
    {
        auto *record = new DmmData;
        record->setMode(0);
        record->setSource(source);
        record->setTimestamp(QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7)));
        record->setMeterDateTime(QDateTime(QDate(2019, 1, 2), QTime(3, 4, 5)));
        record->setValueText(text);
        record->setUnitPrefix(QStringLiteral("G"));
        record->setOutputVoltage(-500);
        return record;
    }

    static DmmData *voltage(bool dc)
    {
        auto *record = new DmmData;
        record->setMode(1);
        record->setTimestamp(QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7)));
        record->setValueText(QStringLiteral("230"));
        record->setIsDc(dc);
        return record;
    }

    // Reads through the default display role and flattens each cell to text, so a number and its
    // string look alike here; a test that cares about the type has to check the QVariant itself.
    static QStringList displayRow(const QAbstractItemModel &model, int row)
    {
        QStringList cells;
        for (int column = 0; column < model.columnCount(); ++column)
            cells << model.index(row, column).data().toString();
        return cells;
    }

    static QStringList headers(const QAbstractItemModel &model)
    {
        QStringList titles;
        for (int section = 0; section < model.columnCount(); ++section)
            titles << model.headerData(section, Qt::Horizontal).toString();
        return titles;
    }

private Q_SLOTS:
    void resistanceCells()
    {
        DataModel model;
        model.appendRecord(resistance(1));
        model.appendRecord(resistance(0));
        QCOMPARE(model.columnCount(), 6);
        QCOMPARE(headers(model), (QStringList{"NO.", "Time", "Value", "Unit", "Voltage", "Type"}));
        // Built from its code point, Greek capital omega, so the comparison does not hang on the
        // source encoding. The separate ohm sign U+2126 looks the same but would not compare
        // equal.
        const QString ohm(QChar(0x03A9));
        QCOMPARE(displayRow(model, 0),
                 (QStringList{"1", "2026-03-04 05:06:07", "12.5", "G" + ohm, "-500V", "Live"}));
        // A stored row shows the instrument's own time.
        QCOMPARE(displayRow(model, 1),
                 (QStringList{"2", "2019-01-02 03:04:05", "12.5", "G" + ohm, "-500V", "Store"}));
        // The row number has to stay an integer in the model; displayRow would not notice if it
        // became a string.
        QCOMPARE(model.index(1, 0).data().type(), QVariant::Int);
    }

    void voltageCells()
    {
        DataModelVolt model;
        model.appendRecord(voltage(true));
        model.appendRecord(voltage(false));
        QCOMPARE(model.columnCount(), 4);
        QCOMPARE(headers(model), (QStringList{"NO.", "Time", "Value", "Unit"}));
        QCOMPARE(displayRow(model, 0), (QStringList{"1", "2026-03-04 05:06:07", "230", "VDC"}));
        QCOMPARE(displayRow(model, 1), (QStringList{"2", "2026-03-04 05:06:07", "230", "VAC"}));
    }

    void rolesAndBounds_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("role");
        QTest::addColumn<QVariant>("expected");
        // 132 is Qt::AlignCenter: 0x80 for vertical plus 0x04 for horizontal centring.
        QTest::newRow("alignment") << 0 << 3 << int(Qt::TextAlignmentRole) << QVariant(132);
        QTest::newRow("alignment of NO.") << 0 << 0 << int(Qt::TextAlignmentRole) << QVariant(132);
        QTest::newRow("edit role") << 0 << 2 << int(Qt::EditRole) << QVariant();
        QTest::newRow("tool tip") << 0 << 2 << int(Qt::ToolTipRole) << QVariant();
        // The model under test holds one record in six columns, so row 1 and column 6 are the
        // first positions outside it.
        QTest::newRow("row past the end") << 1 << 0 << int(Qt::DisplayRole) << QVariant();
        QTest::newRow("column past the end") << 0 << 6 << int(Qt::DisplayRole) << QVariant();
        QTest::newRow("invalid index") << -1 << -1 << int(Qt::DisplayRole) << QVariant();
    }

    void rolesAndBounds()
    {
        QFETCH(int, row);
        QFETCH(int, column);
        QFETCH(int, role);
        QFETCH(QVariant, expected);
        DataModel model;
        model.appendRecord(resistance(1));
        // A bigger table hands out indexes that lie outside this one.
        QStandardItemModel bigger(5, 10);
        // The borrowed index stays valid even where this model has no cell, so data() itself must
        // turn it down. It also belongs to another model, so the alignment rows pass only if
        // data() goes by row and column and not by index.model().
        const QModelIndex index = row < 0 ? QModelIndex() : bigger.index(row, column);
        QCOMPARE(model.data(index, role), expected);
    }

    void headersOnlyForHorizontalDisplay()
    {
        DataModel model;
        DataModelVolt modelVolt;
        for (const QAbstractItemModel *m : {static_cast<QAbstractItemModel *>(&model),
                                            static_cast<QAbstractItemModel *>(&modelVolt)}) {
            QVERIFY(!m->headerData(0, Qt::Vertical, Qt::DisplayRole).isValid());
            QVERIFY(!m->headerData(0, Qt::Horizontal, Qt::TextAlignmentRole).isValid());
            // columnCount() is the first section past the end, 6 for one model and 4 for the
            // other.
            QVERIFY(!m->headerData(m->columnCount(), Qt::Horizontal, Qt::DisplayRole).isValid());
            QVERIFY(!m->headerData(-1, Qt::Horizontal, Qt::DisplayRole).isValid());
            QCOMPARE(m->flags(m->index(0, 0)), Qt::NoItemFlags); // no row yet
        }
        model.appendRecord(resistance(1));
        const Qt::ItemFlags flags = model.flags(model.index(0, 2));
        QVERIFY(flags.testFlag(Qt::ItemIsSelectable) && flags.testFlag(Qt::ItemIsEnabled));
        QVERIFY(!flags.testFlag(Qt::ItemIsEditable));
    }

    void appendAnnouncesOneRowAndClearDestroysRecords()
    {
        DataModel model;
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);

        model.clearRecords(); // empty: no signals
        QCOMPARE(removed.count(), 0);

        // A QPointer turns null when its object is destroyed. No event loop runs before the check
        // below, so a deleteLater() in clearRecords would fail it.
        QPointer<DmmData> first = resistance(1);
        model.appendRecord(first);
        model.appendRecord(resistance(1));
        QCOMPARE(inserted.count(), 2);
        // Arguments 1 and 2 of rowsInserted are the first and last new row; the second append must
        // report 1 and 1.
        QCOMPARE(inserted.at(1).at(1).toInt(), 1);
        QCOMPARE(inserted.at(1).at(2).toInt(), 1);
        QCOMPARE(model.rowCount(), 2);

        model.clearRecords();
        QCOMPARE(model.rowCount(), 0);
        QCOMPARE(removed.count(), 1);
        // Both rows go in a single removal spanning 0 to 1, not one signal a row.
        QCOMPARE(removed.at(0).at(1).toInt(), 0);
        QCOMPARE(removed.at(0).at(2).toInt(), 1);
        QVERIFY(first.isNull());
        QCOMPARE(reset.count(), 0);
    }

    void destructorDestroysRecords()
    {
        QPointer<DmmData> record = voltage(true);
        {
            // The inner scope ends the model's life before the check, while the QPointer outside
            // it lives on.
            DataModelVolt model;
            model.appendRecord(record);
        }
        QVERIFY(record.isNull());
    }

    // Removal is all or nothing: a range that does not fit is refused, not trimmed. Row 2 with
    // count 3 would need row 4, so all four records stay.
    void removeRows_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("result");
        QTest::addColumn<QStringList>("remaining");
        QTest::newRow("middle") << 1 << 2 << true << QStringList{"a", "d"};
        QTest::newRow("last row") << 3 << 1 << true << QStringList{"a", "b", "c"};
        QTest::newRow("all") << 0 << 4 << true << QStringList{};
        QTest::newRow("past the end") << 4 << 1 << false << QStringList{"a", "b", "c", "d"};
        QTest::newRow("runs past the end") << 2 << 3 << false << QStringList{"a", "b", "c", "d"};
        QTest::newRow("negative row") << -1 << 2 << false << QStringList{"a", "b", "c", "d"};
        QTest::newRow("zero count") << 1 << 0 << false << QStringList{"a", "b", "c", "d"};
        QTest::newRow("negative count") << 1 << -1 << false << QStringList{"a", "b", "c", "d"};
        // 1 + INT_MAX overflows int, so a bounds check must not add row and count; comparing count
        // with rowCount() - row, here 3, avoids it.
        QTest::newRow("huge count") << 1 << INT_MAX << false << QStringList{"a", "b", "c", "d"};
    }

    void removeRows()
    {
        QFETCH(int, row);
        QFETCH(int, count);
        QFETCH(bool, result);
        QFETCH(QStringList, remaining);
        DataModel model;
        QList<QPointer<DmmData>> records;
        for (const char *text : {"a", "b", "c", "d"}) {
            records << resistance(1, QLatin1String(text));
            model.appendRecord(records.last());
        }
        QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
        QCOMPARE(model.removeRows(row, count), result);
        // A refused call must stay silent, as views would otherwise drop rows that still exist.
        QCOMPARE(removed.count(), result ? 1 : 0);
        QStringList texts;
        for (int r = 0; r < model.rowCount(); ++r)
            texts << model.index(r, 2).data().toString();
        QCOMPARE(texts, remaining);
        int alive = 0;
        // Counts the survivors: removing the middle two of four must leave two alive, matching the
        // two remaining texts.
        for (const auto &record : records)
            alive += record.isNull() ? 0 : 1;
        QCOMPARE(alive, remaining.size()); // removed rows are destroyed
    }
};

QTEST_MAIN(TestRecordModels)
#include "tst_recordmodels.moc"
