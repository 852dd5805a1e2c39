// The screenshot dialog over a plain window: the picture's size, names
// numbered after each save without overwriting, the empty name, the delay
// timer, the options' height and an unwritable folder.
#include "varlopanels/ScreenshotWidget.h"
#include "locale/Locale.h"

#include <QComboBox>
#include <QGroupBox>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QtTest>

#include "DialogTestSupport.h"

// Runs the screenshot dialog over a small window and checks the files it writes, its name field
// and its visibility. A ScriptedDialogs object is set up before the first save of a slot, so
// message boxes get their answers from the test and their texts can be compared. The first slot is
// one long sequence: each step starts from the name, counter and folder contents left by the step
// before, so its order matters. The other two slots build their own window and dialog.
class ScreenshotTest : public QObject
{
    Q_OBJECT

private slots:
    void savesNumberedPicturesOfTheWindow()
    {
        QTemporaryDir dir;
        Locale texts;
        QWidget window;
        window.resize(320, 240);
        auto* workspace = new QWidget(&window);
        workspace->setGeometry(10, 10, 100, 50);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The window is 320 x 240 and the workspace 100 x 50, so the size of a picture tells which
        // of the two was taken.
        ScreenshotWidget dialog(&texts, nullptr, dir.path(), &window, workspace);
        QCOMPARE(dialog.windowTitle(), QString("Take Screenshot"));
        QCOMPARE(dialog.modeBox()->itemText(1), QString("Workspace"));
        dialog.show();
        QCOMPARE(dialog.currentPicture().size(), window.size());

        ScriptedDialogs dialogs;
        dialogs.answerAll("The screenshot saved successfully.", 0); // OK
        // Two saves with no edit between them: the first writes Screenshot.png, the second
        // Screenshot_1.png, and the field moves on to Screenshot_2.
        dialog.slotSaveScreenshot();
        dialog.slotSaveScreenshot();
        QCOMPARE(QImage(dir.filePath("Screenshot.png")).size(), window.size());
        QVERIFY(QFile::exists(dir.filePath("Screenshot_1.png")));
        QCOMPARE(dialog.nameField()->text(), QString("Screenshot_2"));
        QCOMPARE(dialogs.texts().first(),
                 "The screenshot saved successfully.<br>" + dir.filePath("Screenshot.png"));

        // Editing the name starts the numbering again; an existing file stays.
        QFile old(dir.filePath("Shot.png"));
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("keep");
        // Closing flushes the four bytes to disk before the save; a size still at 4 afterwards
        // shows that the file was not replaced.
        old.close();
        dialog.nameField()->setText("Shot");
        QCOMPARE(dialog.savedCount(), 0);
        dialog.slotSaveScreenshot();
        QCOMPARE(QFileInfo(dir.filePath("Shot.png")).size(), 4);
        QVERIFY(QFile::exists(dir.filePath("Shot_1.png")));

        // An empty name: Screenshot_0.png, then "_1" in the field.
        dialog.nameField()->setText(QString());
        dialog.slotSaveScreenshot();
        QVERIFY(QFile::exists(dir.filePath("Screenshot_0.png")));
        QCOMPARE(dialog.nameField()->text(), QString("_1"));

        // The workspace mode takes its picture at once.
        dialog.modeBox()->setCurrentIndex(1);
        QCOMPARE(dialog.currentPicture().size(), workspace->size());

        // A new picture waits for the delay, with the dialog hidden.
        int waited = -1;
        std::function<void()> later;
        dialog.setDelayTimer([&](int ms, std::function<void()> shoot) {
            waited = ms;
            later = shoot;
        });
        dialog.delayBox()->setValue(2);
        dialog.slotNewScreenshot();
        QCOMPARE(waited, 2000);
        QVERIFY(!dialog.isVisible());
        QVERIFY(!dialog.newButton()->isEnabled());
        later();
        QVERIFY(dialog.isVisible() && dialog.newButton()->isEnabled());

        // Closing drops the picture.
        dialog.close();
        QVERIFY(dialog.currentPicture().isNull());
    }

    void optionsRestoreTheHeight()
    {
        Locale texts;
        QWidget window;
        ScreenshotWidget dialog(&texts, nullptr, QDir::tempPath(), &window, nullptr);
        QVERIFY(!dialog.optionsGroup()->isChecked());
        // The dialog is not shown in this slot, so isVisible() would be false either way;
        // isVisibleTo() tells whether the box itself is hidden inside the dialog.
        QVERIFY(!dialog.modeBox()->isVisibleTo(&dialog));
        // Taken while the options are folded, as this is the height that folding them again must
        // bring back.
        const int height = dialog.height();
        dialog.slotShowOptions(true);
        QVERIFY(dialog.modeBox()->isVisibleTo(&dialog));
        dialog.slotShowOptions(false);
        QCOMPARE(dialog.height(), height);
    }

    void unwritableFolderSaysSo()
    {
        Locale texts;
        QWidget window;
        window.resize(50, 50);
        ScreenshotWidget dialog(&texts, nullptr, "/nonexistent/folder", &window, nullptr);
        // This dialog is never shown, so the picture is taken by a direct call before the save.
        dialog.shootScreen();
        ScriptedDialogs dialogs;
        dialogs.answers << DialogAnswer(); // OK
        dialog.slotSaveScreenshot();
        QCOMPARE(dialogs.texts(),
                 QStringList{"Unable to create the file: <br><b>/nonexistent/folder/Screenshot.png</b>"});
        // A failed save must not advance the numbering: the name stays as it was for another try.
        QCOMPARE(dialog.nameField()->text(), QString("Screenshot"));
    }
};

QTEST_MAIN(ScreenshotTest)
#include "tst_screenshot.moc"
