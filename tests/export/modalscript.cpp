#include "modalscript.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>

ModalScript::ModalScript(QList<Answer> answers)
    : answers(std::move(answers))
{
    // A platform's native dialogs (Windows has them) are no widgets to answer.
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    timer.setInterval(0);
    connect(&timer, &QTimer::timeout, this, &ModalScript::poll);
    timer.start();
}

void ModalScript::poll()
{
    QWidget *modal = QApplication::activeModalWidget();
    if (!modal || answered.contains(modal))
        return;
    answered.append(modal);
    ModalSeen view;
    view.kind = QString::fromLatin1(modal->metaObject()->className());
    view.title = modal->windowTitle();
    view.parent = modal->parentWidget();
    if (auto *dialog = qobject_cast<QFileDialog *>(modal)) {
        view.kind = QStringLiteral("file");
        view.text = dialog->nameFilters().join(QLatin1String(";;"));
    } else if (auto *box = qobject_cast<QMessageBox *>(modal)) {
        view.kind = QStringLiteral("message");
        view.text = box->text();
        view.icon = box->icon();
        view.buttons = box->standardButtons();
    }
    seen.append(view);
    // A dialog with no answer left is closed, so that a test fails instead of
    // waiting for ever.
    // The answer runs from the event loop, not from this timer's slot, so that
    // a dialog it opens in turn is polled too.
    const Answer answer = answers.isEmpty() ? cancel() : answers.takeFirst();
    QMetaObject::invokeMethod(modal, [answer, modal] { answer(modal); }, Qt::QueuedConnection);
}

ModalScript::Answer ModalScript::chooseFile(const QString &fileName)
{
    return [fileName](QWidget *modal) {
        auto *dialog = qobject_cast<QFileDialog *>(modal);
        if (!dialog) {
            modal->close();
            return;
        }
        // Typed into the name field, as a user would; the field takes a full path.
        if (auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
            edit->setText(fileName);
        static_cast<QDialog *>(dialog)->accept(); // QFileDialog::accept, which checks the name
    };
}

ModalScript::Answer ModalScript::cancel()
{
    return [](QWidget *modal) { modal->close(); };
}

ModalScript::Answer ModalScript::press(QMessageBox::StandardButton button)
{
    return [button](QWidget *modal) {
        auto *box = qobject_cast<QMessageBox *>(modal);
        if (box && box->button(button))
            box->button(button)->click();
        else
            modal->close();
    };
}
