#include "chart/dmmchart.h"
#include "displayscaling.h"
#include "optiondialog.h"
#include "platform/desktopfont.h"
#include "testrecords.h"
#include "widget.h"

#include <buildfiles.h>
#include <ifakemeter.h>
#include <imydmm.h>
#include <nativewindow.h>

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QDockWidget>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPluginLoader>
#include <QStackedWidget>
#include <QStyleOptionDockWidget>
#include <QStyleOptionHeader>
#include <QTableView>
#include <QTableWidget>
#include <QToolButton>
#include <QWindow>
#include <QtTest>

#include <memory>

// The main window as a user sees it at one display scaling: the window covers
// the scaled 1000 x 600 pixels, and no text is cut off or squeezed. The run's
// scaling is set from outside (on Linux QT_SCALE_FACTOR or the X server's DPI,
// the display's DPI under Wine); MV_SCALE_FACTOR tells the test which factor
// that is.

namespace {

qreal expectedFactor()
{
    bool ok = false;
    const qreal factor = qEnvironmentVariable("MV_SCALE_FACTOR").toDouble(&ok);
    return ok && factor > 0 ? factor : 1.0;
}

QString nameOf(const QWidget *widget)
{
    QString name = widget->objectName();
    if (name.isEmpty())
        name = QString::fromLatin1(widget->metaObject()->className());
    const QWidget *parent = widget->parentWidget();
    return parent && !parent->objectName().isEmpty() ? parent->objectName() + '/' + name : name;
}

QString sizeText(const QSize &size)
{
    return QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
}

// The faults of every shown text-bearing widget under a root, one line each.
class FitWalk
{
public:
    QStringList faults;

    void walk(QWidget *root)
    {
        const QList<QWidget *> widgets = root->findChildren<QWidget *>();
        for (QWidget *widget : widgets) {
            if (!widget->isVisible())
                continue;
            if (auto *label = qobject_cast<QLabel *>(widget))
                checkLabel(label);
            else if (auto *button = qobject_cast<QAbstractButton *>(widget))
                checkButton(button);
            else if (auto *spinBox = qobject_cast<QAbstractSpinBox *>(widget))
                checkSpinBox(spinBox);
            else if (auto *edit = qobject_cast<QLineEdit *>(widget))
                checkLineEdit(edit);
            else if (auto *header = qobject_cast<QHeaderView *>(widget))
                checkHeader(header);
            else if (auto *dock = qobject_cast<QDockWidget *>(widget))
                checkDockTitle(dock);
            else if (auto *view = qobject_cast<QTableView *>(widget))
                checkCells(view);
        }
    }

private:
    void fault(const QWidget *widget, const QString &what) { faults << nameOf(widget) + ": " + what; }

    // Cut off by an ancestor (a fixed-size dock, say) that is smaller than it.
    void checkUnclipped(const QWidget *widget)
    {
        const QWidget *top = widget->window();
        const QRect full(widget->mapTo(top, QPoint(0, 0)), widget->size());
        QRect shown = full;
        for (const QWidget *a = widget->parentWidget(); a && a != top; a = a->parentWidget())
            shown &= QRect(a->mapTo(top, QPoint(0, 0)), a->size());
        shown &= top->rect();
        if (shown != full)
            fault(widget, QStringLiteral("cut to %1 of %2").arg(sizeText(shown.size()), sizeText(full.size())));
    }

    void checkFits(const QWidget *widget, const QString &text, const QSize &needed, const QSize &has)
    {
        if (needed.width() > has.width() || needed.height() > has.height()) {
            fault(widget, QStringLiteral("\"%1\" needs %2, has %3")
                              .arg(QString(text).replace('\n', ' '), sizeText(needed), sizeText(has)));
        }
    }

    void checkLabel(QLabel *label)
    {
        if (label->text().isEmpty())
            return;
        checkUnclipped(label);
        const int inset = 2 * label->margin() + qMax(label->indent(), 0);
        const QSize has = label->contentsRect().size() - QSize(inset, 2 * label->margin());
        checkFits(label, label->text(), label->fontMetrics().size(0, label->text()), has);
    }

    // A button's size hint is the room its style needs for its icon and text.
    void checkButton(QAbstractButton *button)
    {
        if (button->text().isEmpty())
            return;
        checkUnclipped(button);
        checkFits(button, button->text(), button->sizeHint(), button->size());
    }

    // Its minimum size hint holds the widest of its values, with the arrows.
    void checkSpinBox(QAbstractSpinBox *spinBox)
    {
        checkUnclipped(spinBox);
        checkFits(spinBox, spinBox->text(), spinBox->minimumSizeHint(), spinBox->size());
    }

    void checkLineEdit(QLineEdit *edit)
    {
        if (edit->text().isEmpty() || qobject_cast<QAbstractSpinBox *>(edit->parentWidget()))
            return;
        checkUnclipped(edit);
        // The minimum size hint holds one widest character; the text replaces it.
        const QFontMetrics fm = edit->fontMetrics();
        const QSize hint = edit->minimumSizeHint();
        const QSize needed(hint.width() - fm.maxWidth() + fm.horizontalAdvance(edit->text()), hint.height());
        checkFits(edit, edit->text(), needed, edit->size());
    }

    // Each section as wide and the header as high as its style needs for the
    // title, in bold: a table shows the titles of selected columns in bold.
    void checkHeader(QHeaderView *header)
    {
        const QAbstractItemModel *model = header->model();
        if (!model || header->orientation() != Qt::Horizontal)
            return;
        checkUnclipped(header);
        QFont bold = header->font();
        bold.setBold(true);
        for (int section = 0; section < header->count(); ++section) {
            if (header->isSectionHidden(section))
                continue;
            QStyleOptionHeader option;
            option.initFrom(header);
            option.section = section;
            option.fontMetrics = QFontMetrics(bold);
            option.text = model->headerData(section, Qt::Horizontal).toString();
            option.textAlignment = header->defaultAlignment();
            const QSize needed = header->style()->sizeFromContents(QStyle::CT_HeaderSection, &option,
                                                                   QSize(), header);
            checkFits(header, option.text, needed, QSize(header->sectionSize(section), header->height()));
        }
    }

    // Every cell holds its text whole (an item view elides what does not fit),
    // and every row of a table that does not scroll lies inside it.
    void checkCells(QTableView *view)
    {
        checkUnclipped(view);
        const QAbstractItemModel *model = view->model();
        if (!model)
            return;
        const bool scrolls = view->verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff;
        for (int row = 0; row < model->rowCount(); ++row) {
            if (view->isRowHidden(row))
                continue;
            for (int column = 0; column < model->columnCount(); ++column) {
                const QModelIndex index = model->index(row, column);
                const QRect cell = view->visualRect(index);
                if (!scrolls && !view->viewport()->rect().contains(cell)) {
                    fault(view, QStringLiteral("row %1 lies outside the table").arg(row));
                    break;
                }
                // As wide as the delegate lays the text out; as high as a line of
                // the view's font (a glyph that the font lacks comes from a
                // fallback font whose line may be taller than the glyph).
                const QString text = index.data().toString();
                const QSize needed(view->sizeHintForIndex(index).width(), view->fontMetrics().height());
                if (!text.isEmpty())
                    checkFits(view, text, needed, cell.size());
            }
        }
    }

    // The title as its style lays it out, beside the dock's buttons.
    void checkDockTitle(QDockWidget *dock)
    {
        if (!dock->widget())
            return;
        checkUnclipped(dock);
        QStyleOptionDockWidget option;
        option.initFrom(dock);
        option.rect = QRect(0, 0, dock->width(), dock->widget()->geometry().top());
        option.title = dock->windowTitle();
        option.closable = dock->features() & QDockWidget::DockWidgetClosable;
        option.movable = dock->features() & QDockWidget::DockWidgetMovable;
        option.floatable = dock->features() & QDockWidget::DockWidgetFloatable;
        const QRect textRect = dock->style()->subElementRect(QStyle::SE_DockWidgetTitleBarText, &option, dock);
        const QFontMetrics fm = dock->fontMetrics();
        checkFits(dock, option.title, QSize(fm.horizontalAdvance(option.title), fm.height()), textRect.size());
    }
};

// The bounding box of the pixels that differ between two images of one size.
QRect differingPixels(const QImage &a, const QImage &b)
{
    QRect box;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            if (a.pixel(x, y) != b.pixel(x, y))
                box |= QRect(x, y, 1, 1);
        }
    }
    return box;
}

// Whether a tool button, grabbed at device resolution, shows the picture
// pixel for pixel at some place: the grab must equal the button painted with
// a transparent icon and the picture drawn over that, in the look the style
// gives a disabled button's icon where the button is disabled.
bool paintsOneToOne(QToolButton *button, const QImage &picture)
{
    const auto grab = [button] {
        QImage image = button->grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(1);
        return image;
    };
    const QImage shown = grab();
    const QIcon icon = button->icon();
    QPixmap clear(button->iconSize());
    clear.fill(Qt::transparent);
    button->setIcon(QIcon(clear));
    const QImage bare = grab();
    button->setIcon(icon);

    QPixmap look = QPixmap::fromImage(picture);
    if (!button->isEnabled()) {
        QStyleOption option;
        option.palette = QApplication::palette();
        look = button->style()->generatedIconPixmap(QIcon::Disabled, look, &option);
    }
    // The picture covers every pixel it changes.
    const QRect changed = differingPixels(bare, shown);
    if (changed.isEmpty() || changed.width() > look.width() || changed.height() > look.height())
        return false;
    for (int y = changed.bottom() - look.height() + 1; y <= changed.top(); ++y) {
        for (int x = changed.right() - look.width() + 1; x <= changed.left(); ++x) {
            QImage expected = bare;
            QPainter painter(&expected);
            painter.drawPixmap(x, y, look);
            painter.end();
            if (expected == shown)
                return true;
        }
    }
    return false;
}

// The bounding box of the non-white pixels inside a region of an image.
QRect inkIn(const QImage &image, const QRect &region)
{
    QRect box;
    const QRect inside = region & image.rect();
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            if (qGray(image.pixel(x, y)) < 192)
                box |= QRect(x, y, 1, 1);
        }
    }
    return box;
}

// The ink of a text drawn on its own with the chart's font, in device pixels.
QSize freeInk(const DMMChart *chart, const QString &text, bool upright, qreal ratio)
{
    QPixmap canvas(QSize(400, 400) * ratio);
    canvas.setDevicePixelRatio(ratio);
    canvas.fill(Qt::white);
    QPainter painter(&canvas);
    painter.setFont(chart->font());
    painter.translate(200, 200);
    if (upright)
        painter.rotate(-90);
    painter.drawText(QRect(-150, -50, 300, 100), Qt::AlignCenter, text);
    painter.end();
    const QImage image = canvas.toImage();
    return inkIn(image, image.rect()).size();
}

QImage grabbed(DMMChart *chart)
{
    return chart->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

} // namespace

class TestDisplayScaling : public QObject
{
    Q_OBJECT

private:
    IFakeMeter *meter = nullptr;
    IMyDmm *settings = nullptr;
    std::unique_ptr<Widget> window;
    const qreal factor = expectedFactor();

    static void settle()
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCoreApplication::processEvents();
    }

    void checkAllFit(QWidget *root)
    {
        settle();
        FitWalk walk;
        walk.walk(root);
        QVERIFY2(walk.faults.isEmpty(), qPrintable(walk.faults.join(QStringLiteral("\n  ")).prepend("\n  ")));
    }

    // A resistance reading with every indication of the display shown.
    static DmmData *fullResistanceReading()
    {
        DmmData *data = TestRecords::live(QStringLiteral("1999"));
        data->setUnitPrefix(QStringLiteral("G"));
        data->setSetVoltage(1000);
        data->setOutputVoltage(1023);
        data->setTestCurrent(0.999);
        data->setTimingState(TestRecords::state(true, {12, 30}));
        data->setCompareState(TestRecords::state(true, {9, 9, 9, 1, 2}));
        data->setStoreState(TestRecords::state(true, {1, 2, 3}));
        data->setAbsorptionRatio(135);
        data->setPolarizationIndex(212);
        return data;
    }

    // How a chart draws an axis title: where its pixels are and what they touch.
    // Removing the title leaves the rest of the chart as it was; the pixels
    // that change are the title's. It must be whole (as large as the text
    // drawn on its own), inside the frame, and clear of every other text.
    void checkAxisTitle(DMMChart *chart, const QString &title, bool yAxis)
    {
        const auto setTitle = [chart, yAxis](const QString &text) {
            if (yAxis)
                chart->setYAxisTitle(text);
            else
                chart->setXAxisTitle(text);
        };
        setTitle(QString());
        const QImage without = grabbed(chart);
        setTitle(title);
        const QImage with = grabbed(chart);
        const qreal ratio = chart->devicePixelRatioF();
        const QRect drawn = differingPixels(without, with);
        const QString where = QStringLiteral("%1 title \"%2\" at %3,%4 %5 (device pixels)")
                                  .arg(chart->objectName(), title).arg(drawn.x()).arg(drawn.y())
                                  .arg(sizeText(drawn.size()));
        QVERIFY2(!drawn.isEmpty(), qPrintable(where + " is not drawn"));

        const QSize whole = freeInk(chart, title, yAxis, ratio);
        // Rasterised at another place the same text may differ by a pixel.
        QVERIFY2(drawn.width() >= whole.width() - 1 && drawn.height() >= whole.height() - 1,
                 qPrintable(where + " is cut: whole it is " + sizeText(whole)));
        const int frame = qCeil(chart->frameWidth() * ratio);
        QVERIFY2(with.rect().adjusted(frame, frame, -frame, -frame).contains(drawn),
                 qPrintable(where + " runs into the frame"));
        const QRect neighbours = inkIn(without, drawn.adjusted(-1, -1, 1, 1));
        QVERIFY2(neighbours.isEmpty(),
                 qPrintable(where + QStringLiteral(" touches other ink at %1,%2")
                                       .arg(neighbours.x()).arg(neighbours.y())));
    }

private Q_SLOTS:
    void initTestCase()
    {
        QPluginLoader loader(QCoreApplication::applicationDirPath() + QStringLiteral("/Lib/")
                             + pluginFileName("fakemeter"));
        QObject *instance = loader.instance();
        meter = qobject_cast<IFakeMeter *>(instance);
        settings = qobject_cast<IMyDmm *>(instance);
        QVERIFY(meter && settings);
        QFile::remove(QCoreApplication::applicationDirPath() + QStringLiteral("/options.xml"));
        settings->setSampleRate(0);
        window = std::make_unique<Widget>();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        // The offscreen platform's screen (800 x 600) is smaller than the
        // window, which the first show fits onto it; the checks are made at
        // the window's default size, as a screen large enough keeps it.
        window->resize(1000, 600);
        qInfo("scale factor %g, device pixel ratio %g, font %s", factor, window->devicePixelRatioF(),
              qPrintable(window->font().toString()));
    }

    // Not closed: a close would write options.xml, which the runs at the
    // other factors, in the same folder, would read.
    void cleanupTestCase() { window.reset(); }

    // Qt draws the window at the display's resolution, its 1000 x 600 pixels
    // scaled by the factor, and the platform does not stretch it.
    void windowCoversTheScaledSize()
    {
        QVERIFY(drawsAtDisplayResolution());
        QVERIFY2(qAbs(window->devicePixelRatioF() - factor) < 0.01,
                 qPrintable(QString::number(window->devicePixelRatioF())));
        QCOMPARE(window->size(), QSize(1000, 600));
        const QSize device = nativeClientSize(window.get());
        const QSize expected(qRound(1000 * factor), qRound(600 * factor));
        QVERIFY2(qAbs(device.width() - expected.width()) <= 2 && qAbs(device.height() - expected.height()) <= 2,
                 qPrintable(QStringLiteral("device size %1, expected %2").arg(sizeText(device), sizeText(expected))));
    }

    void resistanceTextsFit()
    {
        meter->deliver(TestRecords::stored(QStringLiteral("3.3")));
        meter->deliver(fullResistanceReading());
        auto *table = window->findChild<QTableView *>(QStringLiteral("tv"));
        QTRY_COMPARE(table->model()->rowCount(), 2);
        table->selectRow(1);
        checkAllFit(window.get());
    }

    void voltageTextsFit()
    {
        meter->deliver(TestRecords::voltage(QStringLiteral("1000"), true));
        auto *stack = window->findChild<QStackedWidget *>(QStringLiteral("stackedWgtTable"));
        QTRY_COMPARE(stack->currentIndex(), 1);
        checkAllFit(window.get());
        meter->deliver(fullResistanceReading());
        QTRY_COMPARE(stack->currentIndex(), 0);
    }

    void optionsDialogTextsFit()
    {
        OptionDialog dialog(window.get());
        dialog.fillFrom(*settings);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        checkAllFit(&dialog);
        dialog.reject();
    }

    // Every toolbar button paints its icon's picture as rendered from the
    // drawing at the device size it is shown at (16 pixels times the ratio),
    // one to one: not a larger picture shrunk nor a smaller one stretched.
    void toolbarIconsArePaintedAtDeviceSize()
    {
        settle();
        const int side = qRound(16 * window->devicePixelRatioF());
        const QHash<QString, QString> drawings = {
            {"actionConnect", "connect"}, {"actionDisconnect", "disconnect"}, {"actionOption", "options"},
            {"actionManual", "help"}, {"actionClose", "exit"}, {"actionSaveImage", "save"},
            {"actionDelete", "delete"}, {"actionExport", "save"}};
        QStringList painted;
        QStringList faults;
        for (QToolButton *button : window->findChildren<QToolButton *>()) {
            const QAction *action = button->defaultAction();
            if (!button->isVisible() || !action || !drawings.contains(action->objectName()))
                continue;
            painted << nameOf(button) + '/' + action->objectName();
            const QString file = QStringLiteral(MV_ICON_REFERENCE_DIR "/%1_%2.png")
                                     .arg(drawings.value(action->objectName())).arg(side);
            const QImage picture(file);
            if (picture.size() != QSize(side, side))
                faults << QStringLiteral("%1: no reference picture %2").arg(action->objectName(), file);
            else if (!paintsOneToOne(button, picture))
                faults << QStringLiteral("%1 in %2").arg(action->objectName(), nameOf(button->parentWidget()));
        }
        QCOMPARE(painted.size(), 9); // 5 in the main toolbar, 2 in each dock's
        QVERIFY2(faults.isEmpty(), qPrintable(QStringLiteral("not the %1-pixel picture: ").arg(side)
                                              + faults.join(QStringLiteral(", "))));
    }

    void axisTitlesFit_data()
    {
        QTest::addColumn<QString>("chart");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("yAxis");
        QTest::newRow("chart x") << "chart" << "Time" << false;
        QTest::newRow("chart y") << "chart" << "Value(M)" << true;
        QTest::newRow("chartVolt x") << "chartVolt" << "Time" << false;
        QTest::newRow("chartVolt y") << "chartVolt" << "Value(V)" << true;
    }

    void axisTitlesFit()
    {
        QFETCH(QString, chart);
        QFETCH(QString, title);
        QFETCH(bool, yAxis);
        auto *target = window->findChild<DMMChart *>(chart);
        QVERIFY(target);
        settle();
        checkAxisTitle(target, title, yAxis);
    }
};

int main(int argc, char *argv[])
{
    // As the program does: the scaling is set before the application exists,
    // the desktop font once it does.
    DisplayScaling::enable();
    QApplication app(argc, argv);
    Platform::useDesktopFont();
    // The offscreen platform has no desktop font and falls back to 12 pt; a
    // Linux desktop without settings of its own uses the generic 9 pt.
    if (QGuiApplication::platformName() == QLatin1String("offscreen"))
        QApplication::setFont(QFont(QStringLiteral("Sans Serif"), 9));
    TestDisplayScaling test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_displayscaling.moc"
