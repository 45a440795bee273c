// Repaint cost of our chart against the literal reference, QCustomPlot and Qt
// Charts, at 10 thousand to 10 million points. Prints a table and the ratios that
// the chart is built to meet. Run: chartbench [--max=N] [--skip=name,...]
// [--signal=name] (N defaults to 10000000; names: ours, reference, QCustomPlot,
// QtCharts, and copy in the ratio table).
// Then the repaint at device pixel ratios 1, 1.25, 1.5, 2 and 3 against the
// physical floor (one device-sized image copied to the window) and the peers,
// each ratio measured in a run of this program of its own (Qt's scale factor
// holds for a whole process); --ratios-only measures just that. Prints how long
// the run took.
// Qt Charts recomputes its whole geometry at every append (about 1.5 s a repaint
// at 1M points), so above 1M it is measured for the whole random walk only.

#include "benchpoints.h"
#include "contender.h"

#include <chartpoint.h>
#include <dmmchart.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QWindow>

#include <malloc.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>

// The heap's blocks in its arenas and those it mapped separately (large ones).
std::size_t heapInUse()
{
    // mallinfo2 counts in size_t. The fields of the older mallinfo are int and wrap on a heap
    // beyond 2 GiB, which would spoil the differences that callers take between two readings.
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

void showExposed(QWidget &widget)
{
    widget.show();
    QElapsedTimer t;
    t.start();
    // The window system reports exposure as an event, so each pass handles events for up to 50 ms.
    // windowHandle() is null until the native window exists, hence the test before isExposed().
    // After 5 seconds the wait ends even without an exposure.
    while (!(widget.windowHandle() && widget.windowHandle()->isExposed()) && t.elapsed() < 5000)
        QApplication::processEvents(QEventLoop::AllEvents, 50);
}

namespace {

// A named generator of test data. The name labels the rows, is compared with --signal and forms
// part of the result keys. Each name in RatioSignals has to occur in the list given to
// ratioSection(), which dereferences the match.
struct Signal
{
    const char *name;
    std::function<QVector<double>(int)> make;
};

QVector<double> randomWalk(int n)
{
    // The fixed seed gives the same series on every call, so the separate runs at each pixel ratio
    // draw identical data.
    QRandomGenerator random(1);
    QVector<double> v(n);
    double x = 100.0;
    for (int i = 0; i < n; ++i) {
        x += random.generateDouble() - 0.5;
        v[i] = x;
    }
    return v;
}

// A quiet baseline with narrow peaks on 0.2 % of the points.
QVector<double> spiky(int n)
{
    QRandomGenerator random(2);
    QVector<double> v(n);
    for (int i = 0; i < n; ++i)
        v[i] = 10.0 + 0.5 * random.generateDouble() + (random.bounded(500) == 0 ? 1000.0 * random.generateDouble() : 0.0);
    return v;
}

// An exponential fall from 5000 to about 5000 * e^-3 = 249 at the end, with uniform noise of up to
// 10 either way. The exponent is divided by n, so the curve keeps its shape at any length.
QVector<double> decay(int n)
{
    QRandomGenerator random(3);
    QVector<double> v(n);
    for (int i = 0; i < n; ++i)
        v[i] = 5000.0 * std::exp(-3.0 * i / n) + 20.0 * (random.generateDouble() - 0.5);
    return v;
}

struct Figures
{
    double median = 0.0;
    double p99 = 0.0;
};

// Takes the samples by value because it sorts them, and needs at least one. An even count averages
// the two middle samples. The 99th percentile is the nearest rank: 201 samples give index
// ceil(198.99) - 1 = 198, the third largest, while 31 give ceil(30.69) - 1 = 30, the maximum.
Figures figures(QVector<double> samples)
{
    std::sort(samples.begin(), samples.end());
    const int n = samples.size();
    return {n % 2 ? samples[n / 2] : (samples[n / 2 - 1] + samples[n / 2]) / 2,
            samples[std::max(0, int(std::ceil(0.99 * n)) - 1)]};
}

int pixelDifference(const QImage &a, const QImage &b)
{
    // Contenders may grab in different formats. RGB32 brings them to one layout with the alpha
    // byte at 0xff, so whole 32-bit words can be compared.
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    // Images of different size count as wholly different, which also keeps the loop from reading
    // past the smaller one.
    if (x.size() != y.size())
        return x.width() * x.height();
    int count = 0;
    for (int row = 0; row < x.height(); ++row) {
        const QRgb *p = reinterpret_cast<const QRgb *>(x.constScanLine(row));
        const QRgb *q = reinterpret_cast<const QRgb *>(y.constScanLine(row));
        for (int col = 0; col < x.width(); ++col)
            count += p[col] != q[col];
    }
    return count;
}

struct Case
{
    int n;
    QSize size;
};

// The name is the table's label and also the key under which ranges, images and results of the
// view are kept.
struct NamedView
{
    const char *name;
    View view;
};

// Milliseconds of one append and repaint, repeated for a time budget.
QVector<double> measure(Contender &contender, const QVector<double> &values, int &next)
{
    QVector<double> samples;
    QElapsedTimer total;
    total.start();
    // Takes at least 5 samples however slow they are and at most 201. Below 31 samples it goes on
    // for up to 3 seconds, from 31 on only until 400 ms have passed. A repaint of 1 ms is thus
    // sampled 201 times, one of 20 ms 31 times and one of 700 ms 5 times.
    while (samples.size() < 5 || (samples.size() < 201 && (total.elapsed() < 400 || samples.size() < 31)
                                  && total.elapsed() < 3000)) {
        QElapsedTimer t;
        t.start();
        // The index belongs to the caller and moves on with each append, so the series continues
        // where the unmeasured append left it. The 4000 values that callers generate beyond the
        // loaded ones are more than the 201 samples can use up.
        contender.appendAndRepaint(values[next++]);
        samples << t.nsecsElapsed() / 1e6;
        if (next >= values.size())
            break;
    }
    return samples;
}

// Amortised microseconds of DMMChart::addPoint over n prepared points.
double addPointMicros(int n)
{
    DMMChart chart;
    chart.resize(1000, 600);
    chart.show();
    // All points are built before the clock starts, so that their allocation is not charged to
    // addPoint().
    QVector<ChartPoint *> points(n);
    for (int i = 0; i < n; ++i)
        points[i] = BenchPoints::make(i, i * 0.5);
    QElapsedTimer t;
    t.start();
    for (ChartPoint *p : points)
        chart.addPoint(p, 0);
    // Nanoseconds over 1000 are microseconds: 50 ms for 10000 points come to 5 us a point.
    // Dividing the total spreads an occasional costly step over all points.
    return t.nsecsElapsed() / 1e3 / n;
}

using Key = std::tuple<QString, int, int, QString, QString>; // contender, n, width, signal, view

// ratioSection() measures these counts and signals in the child, and printRatios() walks the same
// lists to look the results up.
const int RatioCounts[] = {10000, 1000000, 10000000};
const char *const RatioSignals[] = {"random walk", "spiky"};
// Kept as text because they serve both as the value of QT_SCALE_FACTOR and as map keys. The
// flatness check looks up "2" and needs exactly that spelling here.
const char *const Ratios[] = {"1", "1.25", "1.5", "2", "3"};
// The zoom into noise: readings alternating between two values, zoomed by a
// drag into about 800 of them and back out.
constexpr int ZigzagCount = 40000;
// Fractions of the plot's width. The 0.02 between them covers 0.02 * 40000 = 800 readings.
constexpr double ZigzagFrom = 0.49;
constexpr double ZigzagTo = 0.51;
// Qt Charts takes about 1.5 s a repaint at 1M points, 15 s at 10M.
constexpr int QtChartsRatioMax = 1000000;
// The literal rendering of 10M points takes seconds at a fractional ratio.
constexpr int ReferenceRatioMax = 1000000;

// Each figure picks its own precision, three decimals below 10 and one from 10 on, so a median of
// 0.4821 and a p99 of 12.34 read "0.482 / 12.3".
QString formatted(const Figures &f)
{
    return QStringLiteral("%1 / %2").arg(f.median, 0, 'f', f.median < 10 ? 3 : 1).arg(f.p99, 0, 'f', f.p99 < 10 ? 3 : 1);
}

// Milliseconds of a drag that zooms the zigzag into about 800 readings and
// its repaint, and of the drag back out and its repaint.
std::pair<Figures, Figures> zigzagZoom(const QSize &size)
{
    DMMChart chart;
    showOurChart(chart, size);
    for (int i = 0; i < ZigzagCount; ++i)
        chart.addPoint(BenchPoints::make(i, i % 2 ? 900.0 : 100.0), 0);
    // Draws the loaded series once before the clock starts, so that the first zoom does not pay
    // for it.
    chart.repaint();
    QVector<double> zooms;
    QVector<double> unzooms;
    QElapsedTimer total;
    total.start();
    while (zooms.size() < 5 || (zooms.size() < 51 && total.elapsed() < 3000)) {
        const QRect plot = chart.plotArea();
        QElapsedTimer t;
        t.start();
        // Left to right and downwards. In a plot 950 pixels wide the drag runs from x = 465 to x =
        // 484, counted from the plot's left edge.
        dragOnChart(&chart, plot.topLeft() + QPoint(int(ZigzagFrom * plot.width()), 5),
                    plot.topLeft() + QPoint(int(ZigzagTo * plot.width()), 100));
        chart.repaint();
        zooms << t.nsecsElapsed() / 1e6;
        // Starting the timer again resets it, so the way back out does not include the zoom.
        t.start();
        // The opposite direction, right to left and upwards, leads back out. Each pass has to end
        // at the whole series, or the next zoom would start from a narrowed range and select fewer
        // readings.
        dragOnChart(&chart, plot.topLeft() + QPoint(300, 100), plot.topLeft() + QPoint(100, 5));
        chart.repaint();
        unzooms << t.nsecsElapsed() / 1e6;
    }
    return {figures(zooms), figures(unzooms)};
}

// In a process of its own at the screen's device pixel ratio: the repaint at
// 1000 x 600 (logical), whole series, one line per contender and case:
// "<contender>|<signal>|<n>|<median>|<p99>|<pixels of ours differing from the literal rendering>".
// The copy floor is measured beside each case, so that a change in the
// machine's load between cases moves both. --max, --signal and --skip narrow
// it as they do the main table (a profile of one case, say).
int ratioSection(const Signal *signalList, int signalCount, int max, const QString &onlySignal,
                 const QStringList &skipped)
{
    const QSize size(1000, 600);
    // printRatios() splits these lines at '|' and drops any that do not have exactly six fields,
    // so a change of the format has to be made in both places.
    auto print = [](const char *who, const char *signal, int n, const Figures &f, int px) {
        std::printf("%s|%s|%d|%f|%f|%d\n", who, signal, n, f.median, f.p99, px);
        std::fflush(stdout);
    };
    // "zigzag" is not among RatioSignals, so with --signal=zigzag the loop further down matches
    // nothing and this block is all that runs.
    if (onlySignal.isEmpty() || onlySignal == QLatin1String("zigzag")) {
        const std::pair<Figures, Figures> zoom = zigzagZoom(size);
        print("ours", "zigzag zoom", ZigzagCount, zoom.first, 0);
        print("ours", "zigzag unzoom", ZigzagCount, zoom.second, 0);
        // The 4000 readings beyond the loaded ones are there for measure() to append.
        QVector<double> zigzag(ZigzagCount + 4000);
        for (int i = 0; i < zigzag.size(); ++i)
            zigzag[i] = i % 2 ? 900.0 : 100.0;
        std::unique_ptr<Contender> copy = makeCopyFloor(size);
        copy->load(zigzag.mid(0, ZigzagCount));
        int next = ZigzagCount;
        print("copy", "zigzag", ZigzagCount, figures(measure(*copy, zigzag, next)), 0);
    }
    for (const char *name : RatioSignals) {
        if (!onlySignal.isEmpty() && onlySignal != QLatin1String(name))
            continue;
        // Compared by text, since the two names come from different arrays and their pointers need
        // not be equal.
        const Signal *signal = std::find_if(signalList, signalList + signalCount,
                                            [&](const Signal &s) { return qstrcmp(s.name, name) == 0; });
        for (int n : RatioCounts) {
            if (n > max)
                continue;
            // Generated once per count and shared by all contenders. Of the 4000 values beyond n,
            // the first goes to the unmeasured append and the following ones to measure().
            const QVector<double> all = signal->make(n + 4000);
            const QVector<double> initial = all.mid(0, n);
            // Loads the points and makes one unmeasured append; returns the next point's index.
            auto prepared = [&](Contender &contender) {
                contender.load(initial);
                contender.setView(View{});
                contender.appendAndRepaint(all[n]);
                return n + 1;
            };
            auto measured = [&](Contender &contender) {
                int next = prepared(contender);
                return figures(measure(contender, all, next));
            };
            std::unique_ptr<Contender> ours = makeOurChart(size);
            int next = prepared(*ours);
            int px = 0;
            if (n <= ReferenceRatioMax && !skipped.contains(QLatin1String("reference"))) {
                std::unique_ptr<Contender> reference = makeReferenceChart(size);
                prepared(*reference);
                // Both charts hold the same n + 1 points at this moment. Once measure() has
                // appended more to ours, the images could no longer be compared.
                px = pixelDifference(ours->image(), reference->image());
            }
            print("ours", name, n, figures(measure(*ours, all, next)), px);
            // Frees our chart and its points before the others are measured.
            ours.reset();
            // Each contender created from here on is a temporary that lives until its print() has
            // returned, so the peers are in memory one at a time.
            if (!skipped.contains(QLatin1String("copy")))
                print("copy", name, n, measured(*makeCopyFloor(size)), 0);
            if (!skipped.contains(QLatin1String("QCustomPlot")))
                print("QCustomPlot", name, n, measured(*makeCustomPlotChart(size)), 0);
            if (n <= QtChartsRatioMax && !skipped.contains(QLatin1String("QtCharts")))
                print("QtCharts", name, n, measured(*makeQtChartsChart(size)), 0);
        }
    }
    return 0;
}

// Runs the ratio section at each device pixel ratio and prints the figures and
// the goals: our repaint within 3x of the copy floor in every case, and at
// ratio 2 flat in the number of points.
void printRatios(const QString &program, const QStringList &narrowing)
{
    std::printf("\nRepaint after one append at device pixel ratios 1, 1.25, 1.5, 2 and 3 (1000x600 logical, whole series),\n"
                "each ratio in a run of its own; ms median / p99. 'copy' = the physical floor, one device-sized image\n"
                "copied to the window one to one, measured beside each case; ours/copy on medians, goal <= 3.\n"
                "Then the zigzag (%d readings alternating between two values): a drag zooming into the middle\n"
                "%.0f %% and its repaint, and the drag back out and its repaint, against the copy; goal <= 25.\n",
                ZigzagCount, (ZigzagTo - ZigzagFrom) * 100);
    std::printf("%-6s %-12s %-9s | %-15s | %-15s | %-12s | %-15s | %-17s | %s\n", "ratio", "signal", "N", "copy", "ours",
                "ours/copy", "QCustomPlot", "QtCharts", "px");
    auto verdict = [](bool ok) { return ok ? "PASS" : "FAIL"; };
    using RatioKey = std::tuple<QString, QString, QString, int>; // ratio, contender, signal, n
    std::map<RatioKey, Figures> byRatio;
    std::map<RatioKey, int> pixelsByCase;
    // The child's lines arrive as bytes while the loops hold literals. Building both kinds of key
    // here makes them compare equal.
    const auto key = [](const char *ratio, const char *who, const char *signal, int n) {
        return RatioKey{QString::fromLatin1(ratio), QString::fromLatin1(who), QString::fromLatin1(signal), n};
    };
    int pixels = 0;
    double worst = 0.0;
    double worstZigzag = 0.0;
    for (const char *ratio : Ratios) {
        QProcess child;
        // This copy includes the QT_QPA_PLATFORM that main() may have set, so the child draws on
        // the same platform as this process.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_SCALE_FACTOR"), QString::fromLatin1(ratio));
        child.setProcessEnvironment(environment);
        // The child's error output passes straight through to ours, which leaves its standard
        // output to be parsed.
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // --ratio-section sends the child into ratioSection(). Without it the child would run the
        // whole benchmark and start children of its own.
        child.start(program, QStringList{QStringLiteral("--ratio-section")} + narrowing);
        // Waits up to 30 minutes. One failed run ends the whole section, because the verdicts at
        // its end are drawn over all ratios.
        if (!child.waitForFinished(1800000) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
            std::printf("  ratio %s: the measuring run failed\n", ratio);
            return;
        }
        for (const QByteArray &line : child.readAllStandardOutput().split('\n')) {
            const QList<QByteArray> f = line.split('|');
            // Skips the empty piece after the last newline and whatever else is not a result line.
            if (f.size() != 6)
                continue;
            const RatioKey k = key(ratio, f[0].constData(), f[1].constData(), f[2].toInt());
            byRatio[k] = {f[3].toDouble(), f[4].toDouble()};
            pixelsByCase[k] = f[5].toInt();
            pixels += f[5].toInt();
        }
        for (const char *signal : RatioSignals) {
            for (int n : RatioCounts) {
                // The child prints a line for our chart in every case it runs, so a missing one
                // means that --max or --signal left the case out.
                if (!byRatio.count(key(ratio, "ours", signal, n)))
                    continue;
                // Looks up with find(), since operator[] would insert an empty entry that later
                // count() calls would take for a measurement.
                auto cell = [&](const char *who) {
                    const auto found = byRatio.find(key(ratio, who, signal, n));
                    return found == byRatio.end() ? QStringLiteral("-") : formatted(found->second);
                };
                QString overFloor = QStringLiteral("-");
                if (byRatio.count(key(ratio, "copy", signal, n))) {
                    // For example 1.2 ms of ours over a copy of 0.5 ms is 2.4, which passes.
                    const double times =
                        byRatio[key(ratio, "ours", signal, n)].median / byRatio[key(ratio, "copy", signal, n)].median;
                    worst = std::max(worst, times);
                    overFloor = QStringLiteral("%1 (%2)").arg(times, 5, 'f', 1).arg(QLatin1String(verdict(times <= 3)));
                }
                // Above this count the child compares no images and sends 0, so a dash is shown
                // instead of a match that was not measured.
                const QString px =
                    n <= ReferenceRatioMax ? QString::number(pixelsByCase[key(ratio, "ours", signal, n)]) : QStringLiteral("-");
                std::printf("%-6s %-12s %-9d | %-15s | %-15s | %-12s | %-15s | %-17s | %s\n", ratio, signal, n,
                            qPrintable(cell("copy")), qPrintable(cell("ours")), qPrintable(overFloor),
                            qPrintable(cell("QCustomPlot")), qPrintable(cell("QtCharts")), qPrintable(px));
            }
        }
        // Both steps are set against the same copy figure, measured once per ratio. They have a
        // goal and a worst case of their own because each includes the drag as well as the
        // repaint.
        for (const char *step : {"zigzag zoom", "zigzag unzoom"}) {
            const auto found = byRatio.find(key(ratio, "ours", step, ZigzagCount));
            const auto copy = byRatio.find(key(ratio, "copy", "zigzag", ZigzagCount));
            if (found == byRatio.end() || copy == byRatio.end())
                continue;
            const double times = found->second.median / copy->second.median;
            worstZigzag = std::max(worstZigzag, times);
            std::printf("%-6s %-13s %-8d | %-15s | %-15s | %5.1f (<= 25 %s)\n", ratio, step, ZigzagCount,
                        qPrintable(formatted(copy->second)), qPrintable(formatted(found->second)), times,
                        verdict(times <= 25));
        }
        std::fflush(stdout);
    }
    std::printf("  ours/copy, worst case: %.1f (<= 3 %s)\n", worst, verdict(worst <= 3));
    std::printf("  zigzag zoom and unzoom/copy, worst case: %.1f (<= 25 %s)\n", worstZigzag, verdict(worstZigzag <= 25));
    for (const char *signal : RatioSignals) {
        const auto ours = [&](int n) { return byRatio[key("2", "ours", signal, n)].median; };
        // Only a run that included 10 million points can be judged. The count of 10000 is then
        // present too, since --max cuts the list from the top.
        if (!byRatio.count(key("2", "ours", signal, 10000000)))
            continue;
        // Close to 1 means that the cost does not grow with the data: 2.4 ms over 2.0 ms is 1.2
        // and passes.
        const double flat = ours(10000000) / ours(10000);
        std::printf("  %-12s ratio 2 flat: ours(10M)/ours(10k) = %.2f (<= 1.5 %s)\n", signal, flat, verdict(flat <= 1.5));
    }
    std::printf("  pixels of ours differing from the literal rendering up to %dM points, all ratios: %d (== 0 %s)\n",
                ReferenceRatioMax / 1000000, pixels, verdict(pixels == 0));
}

} // namespace

int main(int argc, char **argv)
{
    // Has to come before the QApplication, which picks its platform plugin while it is
    // constructed. A value already set in the environment wins, so the benchmark can also be run
    // on a real display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QElapsedTimer runTime;
    runTime.start();
    int max = 10000000;
    QStringList skipped;
    QString onlySignal;
    bool ratiosOnly = false;
    QStringList narrowing; // passed on to the runs at each ratio
    for (const QString &argument : app.arguments()) {
        // Left out of the arguments passed on, as it only decides what this process does.
        if (argument == QLatin1String("--ratios-only")) {
            ratiosOnly = true;
            continue;
        }
        if (argument.startsWith(QLatin1String("--max=")))
            max = argument.mid(6).toInt();
        else if (argument.startsWith(QLatin1String("--skip=")))
            skipped = argument.mid(7).split(QLatin1Char(','));
        else if (argument.startsWith(QLatin1String("--signal=")))
            onlySignal = argument.mid(9);
        else
            continue;
        // Reached by the three options with a value; anything else has continued the loop already.
        narrowing << argument;
    }
    QVector<Case> cases;
    // Ascending in the number of points, because the ratios further down take the last case as the
    // largest.
    for (const Case &c : {Case{10000, {1000, 600}}, Case{100000, {1000, 600}}, Case{1000000, {1000, 600}},
                          Case{1000000, {2000, 600}}, Case{10000000, {1000, 600}}}) {
        if (c.n <= max)
            cases << c;
    }
    // The order matters: the first entry is the one whose storage is recorded and the only one Qt
    // Charts draws above 1M points. ratioSection() is given the length as a plain number, which
    // has to follow any change here.
    const Signal signalList[] = {{"random walk", randomWalk}, {"spiky", spiky}, {"decay+noise", decay}};
    // Decided before anything is printed, since a child may only measure and write its result
    // lines.
    if (app.arguments().contains(QStringLiteral("--ratio-section")))
        return ratioSection(signalList, 3, max, onlySignal, skipped);
    const auto printRunTime = [&runTime] { std::printf("\nRun time: %.0f s\n", runTime.elapsed() / 1000.0); };
    if (ratiosOnly) {
        printRatios(app.applicationFilePath(), narrowing);
        printRunTime();
        return 0;
    }
    // Drags apply one after the other, each to the range left by the one before. The last view
    // takes 10 % and then 1 % of that: of 1000000 points first 100000, then 1000.
    const NamedView views[] = {
        {"whole", View{}},
        {"10%", View{{{0.45, 0.55}}}},
        {"0.1%", View{{{0.45, 0.55}, {0.495, 0.505}}}},
    };
    // Makers and names run in parallel under the index m. Ours has to stay first, because it
    // supplies the ranges and images that the later ones use, and the tests on m below rely on the
    // positions of the reference (1) and Qt Charts (3).
    const std::function<std::unique_ptr<Contender>(const QSize &)> makers[] = {
        makeOurChart, makeReferenceChart, makeCustomPlotChart, makeQtChartsChart};
    const QStringList names{QStringLiteral("ours"), QStringLiteral("reference"), QStringLiteral("QCustomPlot"),
                            QStringLiteral("QtCharts")};

    std::map<Key, Figures> results;
    std::map<std::pair<QString, int>, double> bytesPerPoint;
    int pixelDiffTotal = 0;

    std::printf("Repaint after one append (rescale + all layers), no antialiasing, 1-pixel pen.\n");
    std::printf("Figures in ms: median / p99. 'px' = pixels of ours differing from the literal rendering.\n\n");
    std::printf("%-9s %-10s %-12s %-5s | %-15s | %-17s | %-15s | %-17s | %s\n", "N", "size", "signal", "view",
                "ours", "reference", "QCustomPlot", "QtCharts", "px");
    std::fflush(stdout);

    for (const Case &c : cases) {
        for (const Signal &signal : signalList) {
            if (!onlySignal.isEmpty() && onlySignal != QLatin1String(signal.name))
                continue;
            const QVector<double> all = signal.make(c.n + 4000);
            const QVector<double> initial = all.mid(0, c.n);
            // Filled by our chart, whose drags decide what a zoom shows, and then handed to the
            // others so that all draw the same stretch of points.
            std::map<QString, QPair<int, int>> ranges;
            std::map<QString, QImage> ourImages;
            std::map<QString, int> diffs;
            for (int m = 0; m < 4; ++m) {
                if (skipped.contains(names[m]))
                    continue;
                std::unique_ptr<Contender> contender = makers[m](c.size);
                bool first = true;
                for (const NamedView &nv : views) {
                    // The signal is recognised by its address, so the loop variable has to remain
                    // a reference into signalList and not become a copy.
                    if (m == 3 && c.n > 1000000 && (&signal != &signalList[0] || !nv.view.whole()))
                        continue;
                    // Loaded afresh for each view, so that the points appended while measuring the
                    // previous one do not carry over.
                    const std::size_t bytes = contender->load(initial);
                    // Only the first load into a new contender counts as storage, since later ones
                    // replace data it already holds.
                    if (first && c.size.width() == 1000 && &signal == &signalList[0])
                        bytesPerPoint[{names[m], c.n}] = double(bytes) / c.n;
                    first = false;
                    View view = nv.view;
                    if (m > 0) {
                        view.first = ranges[nv.name].first;
                        view.last = ranges[nv.name].second;
                    }
                    ranges[nv.name] = contender->setView(view);
                    int next = c.n;
                    // One unmeasured append, after which the images are compared.
                    contender->appendAndRepaint(all[next++]);
                    // Taken before measure(), which appends a different number of points to a fast
                    // contender than to a slow one.
                    if (m == 0)
                        ourImages[nv.name] = contender->image();
                    else if (m == 1)
                        diffs[nv.name] = pixelDifference(ourImages[nv.name], contender->image());
                    results[{names[m], c.n, c.size.width(), QString::fromLatin1(signal.name), QString::fromLatin1(nv.name)}] =
                        figures(measure(*contender, all, next));
                }
            }
            for (const NamedView &nv : views) {
                auto cell = [&](const QString &who) {
                    const auto found = results.find({who, c.n, c.size.width(), QString::fromLatin1(signal.name),
                                                     QString::fromLatin1(nv.name)});
                    if (found == results.end())
                        return QStringLiteral("-");
                    return formatted(found->second);
                };
                pixelDiffTotal += diffs[nv.name];
                std::printf("%-9d %-10s %-12s %-5s | %-15s | %-17s | %-15s | %-17s | %d\n", c.n,
                            qPrintable(QStringLiteral("%1x%2").arg(c.size.width()).arg(c.size.height())),
                            signal.name, nv.name, qPrintable(cell(names[0])), qPrintable(cell(names[1])),
                            qPrintable(cell(names[2])), qPrintable(cell(names[3])), diffs[nv.name]);
                std::fflush(stdout);
            }
        }
    }

    std::printf("\nStorage, heap bytes per stored point (random walk, 1000x600):\n");
    for (const Case &c : cases) {
        // The storage key has no width and 1000000 points occur at two widths, so this keeps one
        // row per count.
        if (c.size.width() != 1000)
            continue;
        std::printf("  N=%-9d", c.n);
        for (const QString &name : names)
            std::printf("  %s %.1f", qPrintable(name), bytesPerPoint[{name, c.n}]);
        std::printf("\n");
    }

    std::printf("\naddPoint, amortised:\n");
    double worstAdd = 0.0;
    for (const Case &c : cases) {
        // addPointMicros() uses a fixed size of its own, so the wider case would only repeat the
        // run with 1000000 points.
        if (c.size.width() != 1000)
            continue;
        const double us = addPointMicros(c.n);
        worstAdd = std::max(worstAdd, us);
        std::printf("  N=%-9d %.3f us\n", c.n, us);
    }

    // The ratios, on medians of the whole-series view at 1000 x 600.
    const int largest = cases.last().n;
    // The width is fixed at 1000, which keeps the 2000-pixel case out of the ratios.
    auto med = [&](const QString &who, int n, const char *signal, const char *view = "whole") {
        return results[{who, n, 1000, QString::fromLatin1(signal), QString::fromLatin1(view)}].median;
    };
    auto verdict = [](bool ok) { return ok ? "PASS" : "FAIL"; };
    std::printf("\nRatios (medians, whole series, 1000x600):\n");
    for (const Signal &signal : signalList) {
        // Here a small value is good, as with 1.8 ms over 1.5 ms = 1.2. The peer ratios that
        // follow are the other way up, with our time below the line: 4 ms against our 0.8 ms gives
        // 5.
        const double flat = med(names[0], largest, signal.name) / med(names[0], 10000, signal.name);
        const double qcp1 = med(names[2], 1000000, signal.name) / med(names[0], 1000000, signal.name);
        const double ref1 = med(names[1], 1000000, signal.name) / med(names[0], 1000000, signal.name);
        std::printf("  %-12s flat ours(%dM)/ours(10k) = %.2f (<= 3 %s)   QCustomPlot(1M)/ours(1M) = %.1f (>= 2 %s)",
                    signal.name, largest / 1000000, flat, verdict(flat <= 3), qcp1, verdict(qcp1 >= 2));
        // With a lower --max there is no case of 10 million points to compare.
        if (largest == 10000000) {
            const double qcp10 = med(names[2], largest, signal.name) / med(names[0], largest, signal.name);
            std::printf("   QCustomPlot(10M)/ours(10M) = %.1f (>= 10 %s)", qcp10, verdict(qcp10 >= 10));
        }
        std::printf("   reference(1M)/ours(1M) = %.0f (>= 100 %s)\n", ref1, verdict(ref1 >= 100));
    }
    std::printf("  zoomed views, QCustomPlot(1M)/ours(1M):");
    for (const Signal &signal : signalList) {
        // The zoomed views are printed for information and carry no goal.
        for (const char *view : {"10%", "0.1%"})
            std::printf(" %s %s %.1f;", signal.name, view,
                        med(names[2], 1000000, signal.name, view) / med(names[0], 1000000, signal.name, view));
    }
    std::printf("\n  pixels of ours differing from the literal rendering, all cases: %d (== 0 %s)\n", pixelDiffTotal,
                verdict(pixelDiffTotal == 0));
    std::printf("  addPoint amortised, worst: %.3f us (< 10 %s)\n", worstAdd, verdict(worstAdd < 10));
    double worstBytes = 0.0;
    for (const Case &c : cases)
        if (c.size.width() == 1000)
            worstBytes = std::max(worstBytes, bytesPerPoint[{names[0], c.n}]);
    std::printf("  bytes per stored point, ours, worst: %.1f (<= 96 %s)\n", worstBytes, verdict(worstBytes <= 96));
    // The ratio runs can take long, so the tables are written out before they start, even when the
    // output goes to a pipe.
    std::fflush(stdout);
    // Every contender of the main table is gone by now, and this process merely waits while a
    // child measures.
    printRatios(app.applicationFilePath(), narrowing);
    printRunTime();
    return 0;
}
