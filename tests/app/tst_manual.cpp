#include <QFile>
#include <QtTest>

// The user manual is built into the staged folder as a PDF.
class TestManual : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void stagedBesideTheProgram()
    {
        QFile pdf(QStringLiteral(MV_STAGE_DIR "/Software User Manual.pdf"));
        QVERIFY(pdf.open(QIODevice::ReadOnly));
        const QByteArray content = pdf.readAll();
        QVERIFY(content.startsWith("%PDF-"));
        QVERIFY(content.trimmed().endsWith("%%EOF"));
        QVERIFY(content.count("/Type /Page\n") + content.count("/Type /Page ") + content.count("/Type /Page/") >= 2);
    }
};

QTEST_MAIN(TestManual)
#include "tst_manual.moc"
