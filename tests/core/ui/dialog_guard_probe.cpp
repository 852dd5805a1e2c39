// A window test program with the dialog guard, run by test_dialogGuard: each
// of its test functions leaves a dialog to the guard or answers it.
// `dialog_guard_probe outside` asks for a box after the tests, where no
// test function runs; any other arguments go to QtTest.
#include "ui/messageBox.h"

#include "DialogGuard.h"
#include "DialogTestSupport.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QtTest>

#include <cstdio>

class DialogGuardProbe : public QObject
{
    Q_OBJECT
private slots:
    void unscriptedBox()
    {
        const int answer = messageBox(nullptr, QMessageBox::Warning, "Unscripted title", "Unscripted text", "OK");
        std::printf("after the box: %d\n", answer);
    }

    // A script answers the boxes it names, then meets one it did not foresee.
    void boxTheScriptDoesNotForesee()
    {
        ScriptedDialogs dialogs;
        dialogs.answers << DialogAnswer{1};
        dialogs.answerAll("Save the changes?", 1);
        const int queued = messageBox(nullptr, QMessageBox::Question, "Question", "Replace it?", "Yes", "No");
        const int standing = messageBox(nullptr, QMessageBox::Question, "Question", "Save the changes?", "Yes", "No");
        std::printf("foreseen: %d %d\n", queued, standing);
        const int answer = messageBox(nullptr, QMessageBox::Question, "Unforeseen title", "Delete all?", "Yes", "No");
        std::printf("after the box: %d\n", answer);
    }

    void realBoxNobodyAnswers()
    {
        RealDialogs real;
        const int answer = messageBox(nullptr, QMessageBox::Question, "Real title", "Real text", "Yes", "No");
        std::printf("after the box: %d\n", answer);
    }

    void plainDialogNobodyAnswers()
    {
        QDialog dialog;
        dialog.setWindowTitle("Plain title");
        new QLabel("Plain text", &dialog);
        std::printf("after the dialog: %d\n", dialog.exec());
    }

    // Typed into for longer than the guard waits, then accepted: a dialog
    // the test drives is left to it.
    void drivenDialogOutlastsTheWait()
    {
        QDialog dialog;
        dialog.setWindowTitle("Driven title");
        auto* edit = new QLineEdit(&dialog);
        const int steps = unansweredDialogMs / 1000 + 3;
        QTimer typing;
        int typed = 0;
        connect(&typing, &QTimer::timeout, [&] {
            if (++typed < steps)
                QTest::keyClick(edit, Qt::Key_A);
            else
                dialog.accept();
        });
        typing.start(1000);
        QCOMPARE(dialog.exec(), int(QDialog::Accepted));
        QCOMPARE(edit->text(), QString(steps - 1, QLatin1Char('a')));
    }

    void answeredBoxes()
    {
        {
            ScriptedDialogs dialogs;
            dialogs.answers << DialogAnswer{1};
            dialogs.answerAll("Standing", 0);
            QCOMPARE(messageBox(nullptr, QMessageBox::Question, "Scripted", "Queued", "Yes", "No"), 1);
            QCOMPARE(messageBox(nullptr, QMessageBox::Question, "Scripted", "Standing one", "Yes", "No"), 0);
            QCOMPARE(messageBox(nullptr, QMessageBox::Question, "Scripted", "Standing two", "Yes", "No"), 0);
            QCOMPARE(dialogs.texts(), QStringList({"Queued", "Standing one", "Standing two"}));
        }

        RealDialogs real;
        QTimer::singleShot(0, [] { QTest::keyClick(QApplication::activeModalWidget(), Qt::Key_Return); });
        QCOMPARE(messageBox(nullptr, QMessageBox::Question, "Real", "Text", "Yes", "No"), 0);
    }
};

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc == 2 && QByteArray(argv[1]) == "outside") {
        messageBox(nullptr, QMessageBox::Critical, "Outside title", "Outside text", "OK");
        std::printf("after the box\n");
        return 0;
    }
    DialogGuardProbe probe;
    return QTest::qExec(&probe, argc, argv);
}

#include "dialog_guard_probe.moc"
