/*
 * Checks what the message boxes return, show and look like, along with a few small widget helpers.
 * Result tests run in one of two ways. With RealDialogs, onModal() arms a timer before the
 * blocking call, and play() then presses keys and buttons on the live dialog. With
 * ScriptedDialogs, the answer is queued first, and the recorded request is compared field by field
 * after the call. Either way the setup must come before the call, because the call returns only
 * once it has an answer. The remaining tests inspect box geometry, a rounded pixmap and a font
 * string directly.
 */
#include "foundation/utils.h"
#include "ui/DetailedMessageBox.h"
#include "ui/messageBox.h"
#include "ui/WidgetHelpers.h"

#include "DialogTestSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTimer>
#include <QtTest>

#include <functional>

namespace {

// Runs `action` on the modal dialog as soon as one is up. A dialog the
// action leaves open fails the test and is closed (the dialog guard).
void onModal(std::function<void(QWidget*)> action)
{
    // On the heap and without a parent, because onModal() returns before the dialog exists. The
    // ticks are delivered by the event loop that the dialog itself runs while it blocks the test.
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, action] {
        // Null until a modal dialog is up; the timer then simply tries again 10 ms later.
        QWidget* w = QApplication::activeModalWidget();
        if (!w)
            return;
        // Stopped before the action runs: the action may process events, and another tick would
        // play the steps a second time. deleteLater() is used because this code still runs inside
        // the timer's own signal.
        timer->stop();
        timer->deleteLater();
        action(w);
    });
    timer->start();
}

QAbstractButton* buttonLabelled(QWidget* dialog, const QString& label)
{
    // Searches all descendants, so buttons nested in a layout container are found too. The match
    // is exact and the first one wins; a label that is not there gives null, which the callers
    // check.
    for (QAbstractButton* b : dialog->findChildren<QAbstractButton*>()) {
        if (b->text() == label)
            return b;
    }
    return nullptr;
}

// Steps: "Escape", "Return" (sent to the details button, which has the
// focus), "close" (title-bar close) or the label of a button to click.
void play(QWidget* dialog, const QStringList& steps, const QString& detailsLabel = QString())
{
    for (const QString& step : steps) {
        // A step may have closed the dialog, and the steps after it are then dropped. Rows rely on
        // this: a late step takes effect only if the earlier ones left the dialog open.
        if (!dialog->isVisible())
            return;
        if (step == "Escape") {
            QTest::keyClick(dialog, Qt::Key_Escape);
        } else if (step == "Return") {
            QAbstractButton* details = buttonLabelled(dialog, detailsLabel);
            // A failed check returns from play() only, not from the test function. The failure is
            // still recorded, but the dialog is left open at this point.
            QVERIFY(details);
            // With the focus on the details button, Return could just toggle the details. The rows
            // that use this step expect 1, so the key has to give the first answer instead.
            details->setFocus();
            QTest::keyClick(details, Qt::Key_Return);
        } else if (step == "close") {
            dialog->close();
        } else {
            QAbstractButton* b = buttonLabelled(dialog, step);
            // Prints the label that was looked for, since the check itself would only show a null
            // pointer.
            QVERIFY2(b, qPrintable(step));
            QTest::mouseClick(b, Qt::LeftButton);
        }
    }
}

} // namespace

// Each private slot is a test run by Qt Test. A slot ending in _data runs before the slot of the
// same name and supplies its rows; the test body then runs once per row.
class MessageBoxesTest : public QObject
{
    Q_OBJECT
private slots:
    void messageBoxResult_data();
    void messageBoxResult();
    void messageBoxThroughSeam();
    void detailedResult_data();
    void detailedResult();
    void detailedThroughSeam();
    void detailsToggleShrinksBack();
    void aLongTextWraps();
    void checkFilesAccessibleShowsTheUnreadable();
    void checkFilesAccessibleThroughSeam();
    void openDirectoryThroughSeam();
    void roundPixmapKeepsTheMiddleSquare();
    void fontToQssDeclaration_data();
    void fontToQssDeclaration();
};

void MessageBoxesTest::messageBoxResult_data()
{
    // The column names must match the QFETCH names in messageBoxResult(), and the values of each
    // row must follow the order and types of the columns.
    QTest::addColumn<QStringList>("labels");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<int>("expected");

    const QStringList two{"Save", "Discard"};
    const QStringList three{"Save", "Discard", "Cancel"};
    QTest::newRow("two: first") << two << QStringList{"Save"} << 0;
    QTest::newRow("two: second") << two << QStringList{"Discard"} << 1;
    // With two buttons neither Escape nor close may dismiss the box. It stays visible, so play()
    // gets as far as Discard and the result is its index, 1. Had an earlier step closed the box,
    // Discard would never be clicked.
    QTest::newRow("two: escape and close do nothing") << two << QStringList{"Escape", "close", "Discard"} << 1;
    QTest::newRow("three: third") << three << QStringList{"Cancel"} << 2;
    QTest::newRow("three: second") << three << QStringList{"Discard"} << 1;
    QTest::newRow("one: click") << QStringList{"Ok"} << QStringList{"Ok"} << 0;
    // A single button leaves nothing to choose, so dismissing the box gives 0, the same as
    // clicking it.
    QTest::newRow("one: escape") << QStringList{"Ok"} << QStringList{"Escape"} << 0;
    QTest::newRow("one: close") << QStringList{"Ok"} << QStringList{"close"} << 0;
}

void MessageBoxesTest::messageBoxResult()
{
    QFETCH(QStringList, labels);
    QFETCH(QStringList, steps);
    QFETCH(int, expected);

    RealDialogs real;
    QString title;
    // Armed before messageBox(), which blocks until the box is closed. Capturing by reference
    // works because these locals outlive that call. The title is only stored here and is compared
    // in the test body, where a failure ends the test.
    onModal([&](QWidget* w) {
        title = w->windowTitle();
        play(w, steps);
    });
    // A value no row expects, as the valid results here are the button indexes 0 to 2.
    int result = -5;
    if (labels.size() == 1)
        result = messageBox(nullptr, QMessageBox::Question, "Head", "Body", labels[0]);
    else if (labels.size() == 2)
        result = messageBox(nullptr, QMessageBox::Question, "Head", "Body", labels[0], labels[1]);
    else
        result = messageBox(nullptr, QMessageBox::Question, "Head", "Body", labels[0], labels[1], labels[2]);
    QCOMPARE(result, expected);
    QCOMPARE(title, QString("Head"));
}

void MessageBoxesTest::messageBoxThroughSeam()
{
    ScriptedDialogs dialogs;
    // The queued 1 must come back unchanged as the index of the second button, "B".
    dialogs.answers << DialogAnswer{1, {}, true};
    QCOMPARE(messageBox(nullptr, QMessageBox::Critical, "Head", "Body", "A", "B"), 1);
    QCOMPARE(dialogs.requests.size(), 1);
    const DialogRequest& r = dialogs.requests[0];
    QCOMPARE(r.kind, DialogRequest::MessageBox);
    QCOMPARE(r.icon, int(QMessageBox::Critical));
    QCOMPARE(r.title, QString("Head"));
    QCOMPARE(r.text, QString("Body"));
    QCOMPARE(r.buttons, (QStringList{"A", "B"}));
}

void MessageBoxesTest::detailedResult_data()
{
    QTest::addColumn<int>("buttonCount");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<int>("expected");

    // The codes differ from those of messageBox(), which returns the button index: here the first
    // button gives 1, the second or a dismissal gives 0, and the third gives 2. "Go" is therefore
    // 1, while "Save" in the table above is 0.
    QTest::newRow("ok") << 1 << QStringList{"Go"} << 1;
    QTest::newRow("ok: escape") << 1 << QStringList{"Escape"} << 0;
    QTest::newRow("ok: close") << 1 << QStringList{"close"} << 0;
    QTest::newRow("ok: return on details") << 1 << QStringList{"Return"} << 1;
    QTest::newRow("yes/no: yes") << 2 << QStringList{"Go"} << 1;
    QTest::newRow("yes/no: no") << 2 << QStringList{"Stay"} << 0;
    QTest::newRow("yes/no: close") << 2 << QStringList{"close"} << 0;
    QTest::newRow("three: yes") << 3 << QStringList{"Go"} << 1;
    QTest::newRow("three: no") << 3 << QStringList{"Stay"} << 0;
    QTest::newRow("three: cancel") << 3 << QStringList{"Abort"} << 2;
    QTest::newRow("three: close") << 3 << QStringList{"close"} << 0;
    // Escape counts as the second answer, 0, and not as the third button, although that one is
    // labelled "Abort".
    QTest::newRow("three: escape") << 3 << QStringList{"Escape"} << 0;
    // Clicking More only toggles the details, so the box is still visible when play() comes to
    // Return, which then gives the first answer.
    QTest::newRow("three: details then return") << 3 << QStringList{"More", "Return"} << 1;
}

void MessageBoxesTest::detailedResult()
{
    QFETCH(int, buttonCount);
    QFETCH(QStringList, steps);
    QFETCH(int, expected);

    // The number of buttons is chosen by the constructor overload, so the box is created in one of
    // three branches. The last label is in each case the details toggle: with one button, "Go" is
    // the answer and "More" the toggle.
    QScopedPointer<DetailedMessageBox> box;
    if (buttonCount == 1)
        box.reset(new DetailedMessageBox(nullptr, QMessageBox::Warning, "Head", "Body", "Details", "Go", "More"));
    else if (buttonCount == 2)
        box.reset(new DetailedMessageBox(nullptr, QMessageBox::Warning, "Head", "Body", "Details", "Go", "Stay",
                                         "More"));
    else
        box.reset(new DetailedMessageBox(nullptr, QMessageBox::Warning, "Head", "Body", "Details", "Go", "Stay",
                                         "Abort", "More"));
    RealDialogs real;
    onModal([&](QWidget* w) { play(w, steps, "More"); });
    QCOMPARE(box->exec(), expected);
    // The stored result must agree with what exec() returned, for callers that ask after the box
    // has closed.
    QCOMPARE(box->result(), expected);
}

void MessageBoxesTest::detailedThroughSeam()
{
    ScriptedDialogs dialogs;
    dialogs.answers << DialogAnswer{2, {}, true};
    DetailedMessageBox box(nullptr, QMessageBox::Question, "Head", "Body", "a.v:\n/p/a.v\n\n", "Y", "N", "C", "More");
    QCOMPARE(box.exec(), 2);
    QCOMPARE(dialogs.requests.size(), 1);
    const DialogRequest& r = dialogs.requests[0];
    QCOMPARE(r.kind, DialogRequest::DetailedMessageBox);
    QCOMPARE(r.icon, int(QMessageBox::Question));
    QCOMPARE(r.title, QString("Head"));
    QCOMPARE(r.text, QString("Body"));
    QCOMPARE(r.details, QString("a.v:\n/p/a.v\n\n"));
    // The toggle label "More" is not an answer and so does not appear among the recorded buttons.
    QCOMPARE(r.buttons, (QStringList{"Y", "N", "C"}));
}

void MessageBoxesTest::detailsToggleShrinksBack()
{
    QString details;
    // Forty lines give the details enough text to make the opened box clearly taller than the
    // collapsed one.
    for (int i = 0; i < 40; ++i)
        details += QString("line %1 of the detailed text\n").arg(i);
    DetailedMessageBox box(nullptr, QMessageBox::Information, "Head", "Body", details, "Y", "N", "C", "More");
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    QTextEdit* text = box.findChild<QTextEdit*>();
    QVERIFY(text);
    // The details start collapsed. The height is read below only after the window has been
    // exposed, so that it is the height of the box as laid out on screen.
    QVERIFY(text->isHidden());
    QVERIFY(text->isReadOnly());
    const int collapsed = box.height();

    QAbstractButton* more = buttonLabelled(&box, "More");
    QVERIFY(more);
    QTest::mouseClick(more, Qt::LeftButton);
    QVERIFY(text->isVisible());
    // The new height may arrive with later events, so the check is repeated until it holds or
    // times out. The visibility of the text, in contrast, must change with the click itself.
    QTRY_VERIFY(box.height() > collapsed);

    QTest::mouseClick(more, Qt::LeftButton);
    QVERIFY(text->isHidden());
    // Exactly the first height, not just a smaller one: opening and closing the details must leave
    // no extra space behind.
    QTRY_COMPARE(box.height(), collapsed);
}

// A question of several sentences (Remove project's) wraps into a box of a
// readable width, every line of it shown.
void MessageBoxesTest::aLongTextWraps()
{
    const QString text = QString("Only the project's own files will be removed: the project file, the files it lists "
                                 "inside its folder and the files the program made for it. Everything else stays, "
                                 "and so does the folder that holds it:<br><b>/home/user/projects/counter</b>: "
                                 "notes/, thesis.txt<br><br>Continue?");
    DetailedMessageBox box(nullptr, QMessageBox::Question, "Question", text, "details", "Yes", "No", "Show details");
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    QLabel* label = nullptr;
    // The box can hold other labels, such as the one for the icon, so the message label is picked
    // by its full text, markup included.
    for (QLabel* candidate : box.findChildren<QLabel*>())
        if (candidate->text() == text)
            label = candidate;
    QVERIFY(label);
    const QFontMetrics font(label->font());
    // The limits follow the label's font instead of fixed pixels. With an average character width
    // of 7, for example, the box may be at most 700 pixels wide.
    QVERIFY2(box.width() <= 100 * font.averageCharWidth(), qPrintable(QString::number(box.width())));
    QVERIFY2(label->height() >= 3 * font.height(), qPrintable(QString::number(label->height())));
    // heightForWidth() is the height the wrapped text needs at the current width; a label lower
    // than that would cut off its last lines.
    QVERIFY(label->height() >= label->heightForWidth(label->width()));
}

void MessageBoxesTest::checkFilesAccessibleShowsTheUnreadable()
{
    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    // An empty file is enough, because only its readability matters. "a.v" below is never created
    // and so stands for a missing file.
    const QString ok = tmp.filePath("ok.v");
    QFile f(ok);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.close();
    const QString missing = tmp.filePath("a.v");

    // Only readable files: nothing shown.
    QCOMPARE(checkFilesAccessible({ok}, "Head", "Files missing", "Close", "Details"), 0);

    RealDialogs real;
    QString title, label, detailText;
    onModal([&](QWidget* w) {
        title = w->windowTitle();
        // Labels without text, such as one that shows only an icon, are skipped so that they
        // cannot overwrite the message.
        for (QLabel* l : w->findChildren<QLabel*>()) {
            if (!l->text().isEmpty())
                label = l->text();
        }
        QTextEdit* text = w->findChild<QTextEdit*>();
        if (text)
            detailText = text->toPlainText();
        play(w, {"Close"});
    });
    // The result 1 says that something was reported and is no count: two of the three entries are
    // unreadable here. The directory is listed as well, since it cannot be read as a file, while
    // "ok.v" is left out.
    QCOMPARE(checkFilesAccessible({missing, ok, tmp.path()}, "Head", "Files missing", "Close", "Details"), 1);
    QCOMPARE(title, QString("Head"));
    QCOMPARE(label, QString("Files missing<br><br>"));
    const QString dirName = QFileInfo(tmp.path()).fileName();
    // Each entry is the file name, a colon, the full path and a blank line, in the order of the
    // input. For a directory /tmp/x this gives "a.v:", "/tmp/x/a.v", a blank line, then "x:" and
    // "/tmp/x".
    QCOMPARE(detailText, QString("a.v:\n%1\n\n%2:\n%3\n\n").arg(missing, dirName, tmp.path()));
}

void MessageBoxesTest::checkFilesAccessibleThroughSeam()
{
    ScriptedDialogs dialogs;
    dialogs.answers << DialogAnswer(); // Close
    QCOMPARE(checkFilesAccessible({"/p/a.v", ""}, "Head", "Text", "Close", "Details"), 1);
    QCOMPARE(dialogs.requests.size(), 1);
    const DialogRequest& r = dialogs.requests[0];
    QCOMPARE(r.kind, DialogRequest::DetailedMessageBox);
    QCOMPARE(r.icon, int(QMessageBox::Warning));
    // An empty path is reported too: its name and path are both empty, which leaves ":" followed
    // by three line breaks.
    QCOMPARE(r.details, QString("a.v:\n/p/a.v\n\n:\n\n\n"));
    QCOMPARE(r.buttons, QStringList{"Close"});
}

void MessageBoxesTest::openDirectoryThroughSeam()
{
    QTemporaryDir tmp;
    // A space, '#' and '?' are legal in a folder name but have a meaning in a URL. Parsed as URL
    // text, the path would end at '#', so the comparison with toLocalFile() below shows that it
    // was kept whole.
    const QString folder = tmp.filePath(QStringLiteral("run #1?x"));
    QDir().mkpath(folder);
    ScriptedDialogs dialogs;
    dialogs.answers << DialogAnswer(); // the desktop opens the folder
    OpenDirectory(folder);
    // A missing folder and an empty path must not reach the desktop, which is why one queued
    // answer and one recorded request are enough for three calls.
    OpenDirectory(tmp.filePath(QStringLiteral("missing")));
    OpenDirectory(QString());
    QCOMPARE(dialogs.requests.size(), 1);
    QCOMPARE(dialogs.requests[0].kind, DialogRequest::OpenUrl);
    QVERIFY(dialogs.requests[0].url.isLocalFile());
    QCOMPARE(dialogs.requests[0].url.toLocalFile(), folder);
}

void MessageBoxesTest::roundPixmapKeepsTheMiddleSquare()
{
    // Twice as wide as high: the middle square, x from 50 to 149, is green and the strips on both
    // sides are red. Any red in the result would mean that the image was squeezed or cropped off
    // centre.
    QImage image(200, 100, QImage::Format_ARGB32);
    image.fill(Qt::red);
    for (int y = 0; y < 100; ++y)
        for (int x = 50; x < 150; ++x)
            image.setPixel(x, y, qRgb(0, 255, 0));

    const QPixmap round = roundPixmap(QPixmap::fromImage(image), 50);
    const qreal ratio = round.devicePixelRatio();
    QCOMPARE(ratio, qApp->primaryScreen()->devicePixelRatio());
    // The size asked for is in logical pixels. On a screen with ratio 2, the 50 becomes 100 device
    // pixels.
    QCOMPARE(round.width(), int(50 * ratio));
    QCOMPARE(round.height(), int(50 * ratio));

    const QImage out = round.toImage();
    const int s = out.width();
    // The centre and three points just inside the left, right and top edges of the circle. For s =
    // 50 these are (25,25), (2,25), (47,25) and (25,2).
    for (QPoint p : {QPoint(s / 2, s / 2), QPoint(2, s / 2), QPoint(s - 3, s / 2), QPoint(s / 2, 2)}) {
        const QColor c = out.pixelColor(p);
        // Limits instead of exact colours, because smoothing at the rim may blend the pixels.
        QVERIFY2(c.alpha() > 0 && c.green() > 200 && c.red() < 60, qPrintable(QString("at %1,%2").arg(p.x()).arg(p.y())));
    }
    // The corners lie outside the circle and must be fully transparent.
    for (QPoint corner : {QPoint(0, 0), QPoint(s - 1, 0), QPoint(0, s - 1), QPoint(s - 1, s - 1)})
        QCOMPARE(out.pixelColor(corner).alpha(), 0);
}

void MessageBoxesTest::fontToQssDeclaration_data()
{
    QTest::addColumn<QFont>("font");
    QTest::addColumn<QString>("expected");

    // The two spaces after "font:" are expected: the place for the weight stays empty when the
    // font is not bold.
    QTest::newRow("regular") << QFont("Courier", 10) << "font:  normal 10pt \"Courier\"";
    QFont boldItalic("DejaVu Sans", 12, QFont::Bold, true);
    QTest::newRow("bold italic") << boldItalic << "font: bold italic 12pt \"DejaVu Sans\"";
    // 57 is heavier than normal but below DemiBold, the lightest weight these rows expect to be
    // written as bold.
    QFont oblique("Mono", 9, 57);
    oblique.setStyle(QFont::StyleOblique);
    QTest::newRow("weight 57 is not bold") << oblique << "font:  oblique 9pt \"Mono\"";
    QFont demi("Mono", 9, QFont::DemiBold);
    QTest::newRow("demi bold counts as bold") << demi << "font: bold normal 9pt \"Mono\"";
    QFont half("Mono");
    // The half point must survive, while whole sizes are written without decimals, as in "10pt".
    half.setPointSizeF(10.5);
    QTest::newRow("fractional size") << half << "font:  normal 10.5pt \"Mono\"";
}

void MessageBoxesTest::fontToQssDeclaration()
{
    QFETCH(QFont, font);
    QFETCH(QString, expected);
    QCOMPARE(fontToQss(font), expected);
}

// Creates the QApplication that widgets need and runs the slots. The moc include after it is
// required because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(MessageBoxesTest)
#include "tst_messageBoxes.moc"
