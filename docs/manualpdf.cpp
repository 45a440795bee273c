// Build tool: renders the Markdown user manual into a PDF.
// Usage: manualpdf <manual.md> <output.pdf>

#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QTextDocument>
#include <QTextStream>

int main(int argc, char *argv[])
{
    // Lets the tool run on a build machine without a display, while a platform chosen by the
    // caller still wins. It has to come before the QGuiApplication, whose constructor reads the
    // variable.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTextStream err(stderr);
    const QStringList args = app.arguments();
    // The program name counts as an argument, so 3 means exactly two operands.
    if (args.size() != 3) {
        err << "usage: manualpdf <manual.md> <output.pdf>\n";
        // Status 2 marks a wrong call; 1 marks a file that could not be read or written.
        return 2;
    }
    QFile source(args.at(1));
    if (!source.open(QIODevice::ReadOnly)) {
        err << "manualpdf: cannot read " << args.at(1) << '\n';
        return 1;
    }

    QTextDocument document;
    document.setDefaultFont(QFont(QStringLiteral("DejaVu Sans"), 10));
    document.setMarkdown(QString::fromUtf8(source.readAll()));

    QPdfWriter writer(args.at(2));
    writer.setTitle(QStringLiteral("Software User Manual"));
    writer.setCreator(QStringLiteral("meterview"));
    // Must be set before print(), which paginates to it: A4 is 210 x 297 mm, so 20 mm margins
    // leave 170 x 257 mm.
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                     QMarginsF(20, 20, 20, 20), QPageLayout::Millimeter));
    document.print(&writer);

    // QPdfWriter reports no errors of its own; check that the file is there.
    if (!QFile::exists(args.at(2)) || QFile(args.at(2)).size() == 0) {
        err << "manualpdf: cannot write " << args.at(2) << '\n';
        return 1;
    }
    return 0;
}
