// The reference book: the structure of both built-in texts, the section
// shown for every command and for a group item, the language switch, and
// the reference button of an editor.
#include "SdcEditorFixture.h"

#include "constraints/SdcCommand.h"
#include "locale/Locale.h"
#include "sdceditor/ConstraintEditor.h"
#include "sdceditor/ReferenceBook.h"

#include <QFile>
#include <QPushButton>
#include <QTreeWidget>
#include <QtTest>

// Every test gets a new fixture and takes ReferenceBook::sections(language) as the expected text,
// comparing it with what a book shows after a selection, a language switch or a button click.
// Language 0 is English and 1 is Russian. A switch takes two calls in order, setLanguage() on the
// shared locale and then updateLocale() on the book. The first test checks the text files behind
// those sections, so the others can rely on their order.
class ReferenceBookTest : public QObject
{
    Q_OBJECT

private slots:
    void init() { f = std::make_unique<SdcEditorFixture>(); }
    // A failed check returns from its slot early, so the language is put back here, before reset()
    // destroys the fixture through which the locale is reached.
    void cleanup()
    {
        f->data()->getLocale()->setLanguage(0);
        f.reset();
    }

    void textsHaveTwelveSectionsInCommandOrder()
    {
        const char* files[] = {":RC/referencebook/commands_eng.txt", ":RC/referencebook/commands_rus.txt"};
        const QStringList headings[] = {{"Description:", "Options:", "Example:"}, {"Описание:", "Опции:", "Пример:"}};
        for (int language = 0; language < 2; ++language) {
            ReferenceBook::sections(language); // registers the resources
            QFile file(QString::fromLatin1(files[language]));
            // Opened without QIODevice::Text, so the line endings arrive unchanged for the \r\n
            // checks below.
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QString text = QString::fromUtf8(file.readAll());
            QVERIFY(text.contains(QStringLiteral("\r\n")));
            // Neighbouring sections share a separator line, so 12 sections need 12 + 1 = 13. A
            // separator ending in a bare \n would not be split off and would go uncounted.
            QCOMPARE(text.split(QStringLiteral("\r\n")).count(QStringLiteral("==========")), 13);
            QVERIFY(text.startsWith(QStringLiteral("==========\r\n")));
            QVERIFY(text.endsWith(QStringLiteral("==========\r\n")));
            const QStringList sections = ReferenceBook::sections(language);
            QCOMPARE(sections.size(), 12);
            for (int k = 0; k < 12; ++k) {
                // The first line must equal the command word exactly, so a \r left in by
                // sections() would fail here.
                const QString first = sections.at(k).trimmed().section(QLatin1Char('\n'), 0, 0);
                QCOMPARE(first, sdcCommandWord(sdcCommandAt(k)));
                for (const QString& heading : headings[language])
                    QVERIFY2(sections.at(k).contains(QLatin1Char('\n') + heading), qPrintable(first + heading));
                // The example uses the command.
                QVERIFY(sections.at(k).section(headings[language].last(), 1).contains(first));
            }
        }
    }

    void showsTheSectionOfEachCommand()
    {
        ReferenceBook book(f->data(), nullptr);
        auto* tree = book.findChild<QTreeWidget*>();
        QCOMPARE(tree->topLevelItemCount(), 4);
        // One leaf per command: 6 + 1 + 1 + 4 = 12.
        const int children[] = {6, 1, 1, 4};
        for (int g = 0; g < 4; ++g)
            QCOMPARE(tree->topLevelItem(g)->childCount(), children[g]);
        // English comes last because the item names checked below are English.
        for (int language : {1, 0}) {
            f->data()->getLocale()->setLanguage(language);
            book.updateLocale();
            const QStringList texts = ReferenceBook::sections(language);
            // Counting down makes each step a real change of selection and ends on section 0, the
            // one searched for a placeholder below.
            for (int k = 11; k >= 0; --k) {
                book.selectConstraint(static_cast<ReferenceBook::ConstraintType>(k));
                QCOMPARE(book.shownText().trimmed(), texts.at(k).trimmed());
            }
        }
        const QStringList english = ReferenceBook::sections(0);
        // Placeholders are shown as written.
        QVERIFY(book.shownText().contains(QStringLiteral("<value>")));

        // A group item shows the first section; choosing a command later
        // makes its own item current.
        book.selectConstraint(ReferenceBook::FalsePath);
        QTreeWidgetItem* exception = tree->topLevelItem(3);
        QCOMPARE(exception->text(0), QStringLiteral("Exception"));
        QCOMPARE(exception->childCount(), 4);
        tree->setCurrentItem(exception);
        QCOMPARE(book.shownText().trimmed(), english.at(0).trimmed());
        book.selectConstraint(ReferenceBook::CreateClock);
        QCOMPARE(tree->currentItem()->text(0), QStringLiteral("Clock"));
        // A non-null parent proves that the current item is a command inside a group, not a group
        // itself.
        QVERIFY(tree->currentItem()->parent());
    }

    void languageSwitchReReadsTheSection()
    {
        ReferenceBook book(f->data(), nullptr);
        book.selectConstraint(ReferenceBook::FalsePath);
        f->data()->getLocale()->setLanguage(1);
        book.updateLocale();
        // FalsePath is section 2. Nothing is selected again after the switch, so the book itself
        // has to keep its selection.
        QCOMPARE(book.shownText().trimmed(), ReferenceBook::sections(1).at(2).trimmed());
        QCOMPARE(book.windowTitle(), QStringLiteral("Справочник"));
        f->data()->getLocale()->setLanguage(0);
        book.updateLocale();
        QCOMPARE(book.shownText().trimmed(), ReferenceBook::sections(0).at(2).trimmed());
        QCOMPARE(book.windowTitle(), QStringLiteral("Reference Book"));
    }

    void editorReferenceButtonSelectsItsCommand()
    {
        QWidget main;
        SdcEditor window(f->data(), &main);
        ReferenceBook* book = window.getReferenceBook();
        QCOMPARE(book->parentWidget(), &main);
        // Starting from another command means the click has to move the selection to Clock.
        book->selectConstraint(ReferenceBook::ClockTransition);
        ConstraintEditor* editor = window.editor(SdcCommand::CreateClock);
        auto* button = SdcEditorFixture::child<QPushButton>(editor, "btnReference");
        QCOMPARE(button->toolTip(), QStringLiteral("Reference Book"));
        button->click();
        // The main widget is never shown, so isVisible() can hold only if the book is a window of
        // its own despite having a parent.
        QVERIFY(book->isVisible());
        QCOMPARE(book->currentItem()->text(0), QStringLiteral("Clock"));
        QCOMPARE(book->shownText().trimmed(), ReferenceBook::sections(0).at(0).trimmed());
        // The window's own button shows the command whose table is shown.
        window.clickedTreeItem(window.treeItem(SdcCommand::SetOutputDelay));
        // The book still stands on Clock, so Output Delay can only come from this click.
        SdcEditorFixture::child<QPushButton>(&window, "refBook")->click();
        QCOMPARE(book->currentItem()->text(0), QStringLiteral("Output Delay"));
    }

private:
    std::unique_ptr<SdcEditorFixture> f;
};

// QTEST_MAIN creates the QApplication that the widgets need.
QTEST_MAIN(ReferenceBookTest)
#include "tst_referenceBook.moc"
