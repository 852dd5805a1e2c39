// The option row: call strings, what construction writes into the bound
// option, backups, the wheel filter and the choices of file and module rows.

#include "config/ToolOption.h"
#include "options/CheckableComboBoxWithCompleter.h"
#include "options/ComboBoxWithCompleter.h"
#include "options/ToolOptionWidget.h"
#include "programdata/ConfigExpressions.h"
#include "programdata/ProgramData.h"

#include "TestSupport.h"
#include "DialogTestSupport.h"

#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// The fields are borrowed pointers, so the characters must live until makeOption() has copied them
// into strings.
struct OptionFields {
    const char* data_type;
    const char* state;
    const char* value;
    const char* flag; // one flag switched on: "off_on_empty", "without_signature", ...
};

// Builds an option with the fixed signature "-s". At most one flag is set; an empty flag text
// leaves them all as constructed. Rows get the bare pointer and write into the option, so the
// caller keeps the returned owner alive while the row is in use.
std::unique_ptr<ToolOption> makeOption(const OptionFields& f)
{
    auto option = std::make_unique<ToolOption>();
    option->signature = QStringLiteral("-s");
    option->data_type = QString::fromLatin1(f.data_type);
    option->state = QString::fromLatin1(f.state);
    option->value = QString::fromUtf8(f.value);
    const QString flag = QString::fromLatin1(f.flag);
    if (flag == QLatin1String("off_on_empty"))
        option->off_on_empty = "1";
    else if (flag == QLatin1String("without_signature"))
        option->without_signature = "1";
    else if (flag == QLatin1String("not_editable"))
        option->not_editable = "1";
    else if (flag == QLatin1String("quotes"))
        option->quotes = "1";
    return option;
}

// An installation with a general option and a free variable naming a folder.
class Installation
{
public:
    // Writes a small configuration to a temporary folder and reads it at once. The body is
    // appended after the fixed entries, so a test can add lines such as further variables.
    explicit Installation(const QString& body = QString())
    {
        QDir().mkpath(dir.filePath("configs"));
        QFile config(dir.filePath("configs/config.ini"));
        if (config.open(QIODevice::WriteOnly)) {
            config.write(QStringLiteral("project C {\n}\n"
                                        "general_option -seed {\n    type = int\n}\n"
                                        "variable ICE = /usr/share/yosys/ice40\n")
                             .append(body)
                             .toUtf8());
        }
        // Closing writes out buffered text, which must happen before readConfiguration() opens the
        // same file.
        config.close();
        data = std::make_unique<ProgramData>(dir.filePath("bin"));
        data->readConfiguration(dir.filePath("configs/config.ini"));
    }

    // Members are destroyed in reverse order, so the program data goes first and the folder its
    // paths lead to goes last. The scripted dialogs also exist before the constructor body reads
    // the configuration.
    QTemporaryDir dir;
    ScriptedDialogs dialogs;
    std::unique_ptr<ProgramData> data;
};

} // namespace

// Most tests build an option, put a row on it and then check both sides: what the row shows and
// what it wrote into the option. Program data is passed just where "$" references have to be
// resolved, and is null elsewhere.
class ToolOptionRow : public QObject
{
    Q_OBJECT

private slots:
    void callStrings_data();
    void callStrings();
    void saveString();
    void constructionFillsTheOption();
    void numbersKeepTheirValue();
    void configurationReferences();
    void backupRestoresEveryEditor();
    void wheelOverUnfocusedEditorChangesNothing();
    void moduleRowListsUnitsAndSkipsUnsupportedFiles();
    void fileRowRefreshKeepsTypedText();
    void listRow();
    void portListRowFollowsChecks();
};

// The "call" column is the list for starting a program and "user" the list for display. They
// differ in the "quotes" case alone.
void ToolOptionRow::callStrings_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("flag");
    QTest::addColumn<QStringList>("call");
    QTest::addColumn<QStringList>("user");

    QTest::newRow("switched off") << "string" << "0" << "v" << "" << QStringList() << QStringList();
    // An option that is on with an empty value still gives two items, the second one empty. The
    // value is not dropped.
    QTest::newRow("on, empty value") << "string" << "1" << "" << "" << QStringList({"-s", ""})
                                     << QStringList({"-s", ""});
    // This type has no value, so the signature stands alone.
    QTest::newRow("single") << "single" << "1" << "" << "" << QStringList({"-s"}) << QStringList({"-s"});
    // With off_on_empty the value decides and not the state: both cases have state "0", and the
    // one with a value is still passed on.
    QTest::newRow("off_on_empty, empty") << "string" << "0" << "" << "off_on_empty" << QStringList()
                                         << QStringList();
    QTest::newRow("off_on_empty, value") << "string" << "0" << "v" << "off_on_empty" << QStringList({"-s", "v"})
                                         << QStringList({"-s", "v"});
    // A value with a blank stays one list item.
    QTest::newRow("without_signature") << "string" << "1" << "a b" << "without_signature" << QStringList({"a b"})
                                       << QStringList({"a b"});
    // The state "0" is ignored for an option the user cannot edit.
    QTest::newRow("not_editable, off") << "string" << "0" << "v" << "not_editable" << QStringList({"-s", "v"})
                                       << QStringList({"-s", "v"});
    // The call list needs no quotation marks, because each item is already a separate argument.
    // The display text does, to show where the value ends.
    QTest::newRow("quotes") << "string" << "1" << "a b" << "quotes" << QStringList({"-s", "a b"})
                            << QStringList({"-s", "\"a b\""});
    QTest::newRow("int") << "int" << "1" << "150" << "" << QStringList({"-s", "150"}) << QStringList({"-s", "150"});
}

void ToolOptionRow::callStrings()
{
    QFETCH(QString, type);
    QFETCH(QString, state);
    QFETCH(QString, value);
    QFETCH(QString, flag);
    QFETCH(QStringList, call);
    QFETCH(QStringList, user);
    // These arrays own the characters that the braces in the next statement point to.
    const QByteArray t = type.toLatin1(), s = state.toLatin1(), v = value.toUtf8(), f = flag.toLatin1();
    auto option = makeOption({t.constData(), s.constData(), v.constData(), f.constData()});
    ToolOptionWidget row(option.get(), nullptr, nullptr, ToolOptionWidget::DefaultType);
    QCOMPARE(row.toCallString(), call);
    QCOMPARE(row.toUserCallString(), user);
}

void ToolOptionRow::saveString()
{
    auto option = makeOption({"string", "0", "a b", ""});
    ToolOptionWidget row(option.get(), nullptr, nullptr, ToolOptionWidget::DefaultType);
    // The state and value are saved even when the option is off. Braces hold a value with blanks
    // together: "a b" becomes "{a b}".
    QCOMPARE(row.toSaveString(), QStringList({"-s", "0", "{a b}"}));
    // A row built from a plain list has no option record, so it has nothing to save.
    ToolOptionWidget list(QStringList({"x"}), nullptr, nullptr, ToolOptionWidget::DefaultType);
    QVERIFY(list.toSaveString().isEmpty());
}

void ToolOptionRow::constructionFillsTheOption()
{
    auto ranged = makeOption({"int", "", "", ""});
    ranged->values_range = "[1, 8]";
    ToolOptionWidget rangedRow(ranged.get(), nullptr, nullptr, ToolOptionWidget::DefaultType);
    // With no value given, the spin box starts at the lower end of "[1, 8]", and that 1 is written
    // back into the option.
    QCOMPARE(qobject_cast<QSpinBox*>(rangedRow.editor())->value(), 1);
    QCOMPARE(ranged->value, QStringLiteral("1"));
    // An empty state becomes "0", and so does the empty default state, so later code finds a
    // definite value in both.
    QCOMPARE(ranged->state, QStringLiteral("0"));
    QCOMPARE(ranged->default_state, QStringLiteral("0"));
    QVERIFY(!rangedRow.getState());
    QCOMPARE(rangedRow.switchButton()->text(), QStringLiteral("No"));

    auto variant = makeOption({"variant", "1", "", ""});
    variant->values_range = "x";
    // Each pair is the text shown and the value stored: the box displays "fast" while the option
    // holds "-O3".
    variant->variants = {{"fast", "-O3"}, {"small", "-Os"}};
    ToolOptionWidget variantRow(variant.get(), nullptr, nullptr, ToolOptionWidget::DefaultType);
    // An empty value takes the first variant, and the empty default is filled with it as well.
    QCOMPARE(variant->value, QStringLiteral("-O3"));
    QCOMPARE(variant->default_value, QStringLiteral("-O3"));
    // A value that matches no variant must not leave the box blank or add an entry; "fast" is
    // shown afterwards.
    variantRow.setData(true, "neither");
    QCOMPARE(qobject_cast<QComboBox*>(variantRow.editor())->currentText(), QStringLiteral("fast"));
    variantRow.setData(true, "-Os");
    QCOMPARE(qobject_cast<QComboBox*>(variantRow.editor())->currentText(), QStringLiteral("small"));
    QCOMPARE(variant->value, QStringLiteral("-Os"));
}

void ToolOptionRow::numbersKeepTheirValue()
{
    // A QSpinBox goes up to 99 unless told otherwise, so 150 would be cut to 99 if the row did not
    // widen the range.
    auto big = makeOption({"int", "1", "150", ""});
    ToolOptionWidget bigRow(big.get(), nullptr, nullptr, ToolOptionWidget::DefaultType);
    QCOMPARE(big->value, QStringLiteral("150"));
    QCOMPARE(bigRow.toCallString(), QStringList({"-s", "150"}));

    // These values break under default settings: QDoubleSpinBox stops at 99.99 and keeps two
    // decimals, and default number formatting keeps six significant digits, turning 1234567 into
    // 1.23457e+06.
    for (const char* text : {"1234567", "0.125", "-2.5e-07", "3.14159265358979"}) {
        auto real = makeOption({"double", "1", text, ""});
        ToolOptionWidget realRow(real.get(), nullptr, nullptr, ToolOptionWidget::DefaultType);
        // Going to 7 first makes the next call a real change, so the value has to pass through the
        // editor again.
        realRow.setData(true, "7");
        realRow.setData(true, QString::fromLatin1(text));
        // The comparison is between numbers because one number may be written in several ways,
        // such as with or without an exponent.
        QCOMPARE(real->value.toDouble(), QString::fromLatin1(text).toDouble());
        QCOMPARE(realRow.getData().toDouble(), QString::fromLatin1(text).toDouble());
    }
    auto whole = makeOption({"double", "1", "0", ""});
    ToolOptionWidget wholeRow(whole.get(), nullptr, nullptr, ToolOptionWidget::DefaultType);
    wholeRow.setData(true, "1234567");
    // Here the text itself counts: a whole number must be written out in digits, without an
    // exponent.
    QCOMPARE(whole->value, QStringLiteral("1234567"));
}

void ToolOptionRow::configurationReferences()
{
    Installation install;
    install.data->expressions().setValue("$config.general_option(-seed).value", "7");
    install.data->expressions().setValue("$config.general_option(-seed).state", "1");

    auto option = makeOption({"string", "0", "", ""});
    option->default_state = "$config.general_option(-seed).state";
    option->default_value = "$config.general_option(-seed).value";
    ToolOptionWidget row(option.get(), install.data.get(), nullptr, ToolOptionWidget::DefaultType);
    // a "$" default state is not evaluated at construction
    QVERIFY(!row.getState());
    // the "$" value is evaluated and written back
    QCOMPARE(option->value, QStringLiteral("7"));

    // This moves both state and value away from the defaults, so the reset below has something to
    // restore.
    row.setData(false, "x");
    row.setToDefaults();
    QVERIFY(row.getState());
    // setToDefaults() does evaluate the "$" state, unlike construction, and stores the result "1"
    // rather than the reference.
    QCOMPARE(option->state, QStringLiteral("1"));
    QCOMPARE(option->value, QStringLiteral("7"));

    // References are evaluated when they are used: after this change the same text gives 9, not
    // the 7 seen before.
    install.data->expressions().setValue("$config.general_option(-seed).value", "9");
    row.setData(true, "$config.general_option(-seed).value");
    QCOMPARE(row.getData(), QStringLiteral("9"));
    QCOMPARE(option->value, QStringLiteral("9"));
}

void ToolOptionRow::backupRestoresEveryEditor()
{
    auto text = makeOption({"string", "1", "old", ""});
    auto number = makeOption({"int", "0", "5", ""});
    auto variant = makeOption({"variant", "1", "-O3", ""});
    variant->values_range = "x";
    variant->variants = {{"fast", "-O3"}, {"small", "-Os"}};
    // Each option is paired with a new value that differs from its own, covering a text field, a
    // spin box and a variant list.
    std::vector<std::pair<ToolOption*, QString>> edits = {{text.get(), "new"}, {number.get(), "6"},
                                                           {variant.get(), "-Os"}};
    for (auto& edit : edits) {
        ToolOption* option = edit.first;
        ToolOptionWidget row(option, nullptr, nullptr, ToolOptionWidget::DefaultType);
        // Read after the row is built, because construction may itself write into the option.
        const QString value = option->value, state = option->state;
        row.makeBackup();
        // The flag is cleared so that the check below answers for the following edit alone.
        row.setDataChanged(false);
        // The state is flipped together with the value: "1" is switched off and "0" is switched
        // on, so the backup has to restore both.
        row.setData(state != "1", edit.second);
        QVERIFY2(row.isDataChanged(), qPrintable(option->data_type));
        // Edits reach the option at once, without any accepting step, and so undoing them depends
        // on the backup.
        QCOMPARE(option->value, edit.second);
        row.applyBackup();
        QCOMPARE(option->value, value);
        QCOMPARE(option->state, state);
        QCOMPARE(row.getData(), value);
        // Restoring sends values through the editor again, but the row must count as unchanged
        // afterwards.
        QVERIFY2(!row.isDataChanged(), qPrintable(option->data_type));
    }
}

void ToolOptionRow::wheelOverUnfocusedEditorChangesNothing()
{
    QWidget page;
    auto option = makeOption({"int", "1", "5", ""});
    auto* row = new ToolOptionWidget(option.get(), nullptr, &page, ToolOptionWidget::DefaultType);
    page.show();
    page.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&page));
    auto* spin = qobject_cast<QSpinBox*>(row->editor());
    // Activating the page may have given the spin box the focus, which would defeat the first half
    // of the test.
    spin->clearFocus();
    QVERIFY(!spin->hasFocus());
    const QPoint at = spin->rect().center();
    // An angle of 120 is one notch of a common mouse wheel, and so one step of the spin box.
    QWheelEvent wheel(at, spin->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    // sendEvent() delivers before it returns, so the value can be checked right away.
    QApplication::sendEvent(spin, &wheel);
    QCOMPARE(spin->value(), 5);
    QCOMPARE(option->value, QStringLiteral("5"));

    spin->setFocus();
    // Focus may arrive through the event loop, so the check is repeated until it holds.
    QTRY_VERIFY(spin->hasFocus());
    // A new event is used because delivery changes the accepted flag of the first one.
    QWheelEvent focused(at, spin->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                        Qt::NoScrollPhase, false);
    QApplication::sendEvent(spin, &focused);
    QCOMPARE(spin->value(), 6);
    QCOMPARE(option->value, QStringLiteral("6"));
}

void ToolOptionRow::moduleRowListsUnitsAndSkipsUnsupportedFiles()
{
    Installation install;
    auto filtered = makeOption({"module", "1", "", ""});
    // The name is resolved through the variable in the installation's configuration, so this test
    // needs the Yosys iCE40 files in the folder named there.
    filtered->source = "$ICE";
    filtered->filter = "(.*\\.v)";
    ToolOptionWidget row(filtered.get(), install.data.get(), nullptr, ToolOptionWidget::DefaultType);
    row.slotUpdateVariants();
    auto* combo = qobject_cast<QComboBox*>(row.editor());
    QStringList names;
    for (int i = 0; i < combo->count(); ++i)
        names << combo->itemText(i);
    // The entries are the modules declared inside the files, not the file names.
    QVERIFY(names.contains("SB_LUT4"));
    QVERIFY(names.contains("SB_CARRY"));
    // The filter lets through names with ".v" alone, so the text files are never opened and there
    // is nothing to report.
    QVERIFY(install.dialogs.requests.isEmpty());

    // without a filter the ".txt" files are skipped with one message
    auto unfiltered = makeOption({"module", "1", "", ""});
    unfiltered->source = "$ICE";
    ToolOptionWidget open(unfiltered.get(), install.data.get(), nullptr, ToolOptionWidget::DefaultType);
    // Answers each question containing this text with button 0, so a repeated message would not
    // stop the test but would show in the count below.
    install.dialogs.answerAll("File format does not support", 0); // OK
    open.slotUpdateVariants();

    open.slotUpdateVariants();
    // Two refreshes and two skipped files still give one message: it names both files, and the
    // second refresh does not repeat it.
    QCOMPARE(install.dialogs.requests.size(), 1);
    QVERIFY(install.dialogs.requests.at(0).text.contains("brams.txt"));
    QVERIFY(install.dialogs.requests.at(0).text.contains("spram.txt"));
    // Skipping the unsupported files must not stop the others from being listed.
    QVERIFY(qobject_cast<QComboBox*>(open.editor())->findText("SB_CARRY") >= 0);
}

void ToolOptionRow::fileRowRefreshKeepsTypedText()
{
    QTemporaryDir folder;
    for (const char* name : {"a.v", "b.v", "c.txt"}) {
        QFile f(folder.filePath(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    // The extra line defines SRC as the temporary folder, which the option's source then refers
    // to.
    Installation install(QStringLiteral("variable SRC = %1\n").arg(folder.path()));
    auto option = makeOption({"file", "1", "", ""});
    option->source = "$SRC";
    option->filter = "(.*\\.v)";
    ToolOptionWidget row(option.get(), install.data.get(), nullptr, ToolOptionWidget::DefaultType);
    auto* combo = qobject_cast<QComboBox*>(row.editor());
    // The text names no file in the folder, so it would be lost if the refresh selected one of the
    // new entries.
    combo->lineEdit()->setText("typed");
    combo->lineEdit()->setCursorPosition(2);
    row.slotUpdateVariants();
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items << QFileInfo(combo->itemText(i)).fileName();
    // The order of the entries is not part of what is tested.
    items.sort();
    QCOMPARE(items, QStringList({"a.v", "b.v"}));
    QCOMPARE(combo->currentText(), QStringLiteral("typed"));
    QCOMPARE(combo->lineEdit()->cursorPosition(), 2);
    // The option must follow the text still shown, not the first file that was added.
    QCOMPARE(option->value, QStringLiteral("typed"));
}

void ToolOptionRow::listRow()
{
    ToolOptionWidget row(QStringList({"LUT", "LIB"}), nullptr, nullptr, ToolOptionWidget::DefaultType);
    // The signal has two overloads with the same name, so each spy has to pick one by its argument
    // type.
    QSignalSpy ints(&row, QOverload<int>::of(&ToolOptionWidget::signalDataChanged));
    QSignalSpy texts(&row, QOverload<const QString&>::of(&ToolOptionWidget::signalDataChanged));
    row.makeBackup();
    row.setData(true, "LIB");
    QCOMPARE(row.NULLWidgetText(), QStringLiteral("LIB"));
    QVERIFY(row.isDataChanged());
    // One choice emits each overload once; a second emission would make listeners handle the same
    // change twice.
    QCOMPARE(ints.count(), 1);
    QCOMPARE(texts.count(), 1);
    row.applyBackup();
    // The backup was taken on the first entry, so the index returns to 0.
    QCOMPARE(row.NULLWidgetIndex(), 0);
    row.setData(true, "LIB");
    row.setToDefaults();
    // A list row has no configured default, and its first entry serves as one.
    QCOMPARE(row.NULLWidgetText(), QStringLiteral("LUT"));
}

void ToolOptionRow::portListRowFollowsChecks()
{
    auto option = makeOption({"clock_ports_list", "0", "", ""});
    ToolOptionWidget row(option.get(), nullptr, nullptr, ToolOptionWidget::DefaultType);
    auto* combo = qobject_cast<QComboBox*>(row.editor());
    QCOMPARE(combo->objectName(), QStringLiteral("optionWithTextField"));
    // The text is empty, but the option is off, so the field is not marked. Switching it on below
    // is what brings the mark.
    QVERIFY(!combo->property("isEmptyOrDisabled").toBool());
    row.switchButton()->click();
    QCOMPARE(option->state, QStringLiteral("1"));
    QVERIFY(combo->property("isEmptyOrDisabled").toBool());

    row.setComboList({"a", "b", "c"});
    row.setData(true, "a, c");
    QCOMPARE(option->value, QStringLiteral("a, c"));
    QVERIFY(!combo->property("isEmptyOrDisabled").toBool());
    auto* model = qobject_cast<QStandardItemModel*>(combo->model());
    // Checking "b" in the list rewrites the text in list order, and the option receives the new
    // text without another call to setData().
    model->item(1)->setCheckState(Qt::Checked);
    QCOMPARE(option->value, QStringLiteral("a b c"));
    // Several checked ports form one argument with blanks in it, not one argument per port.
    QCOMPARE(row.toCallString(), QStringList({"-s", "a b c"}));
    row.setComboList({"c", "d"});
    // The new list lacks "a" and "b", yet the text keeps them, so refreshing the entries does not
    // lose the stored choice. Just "c" has an entry to check.
    QCOMPARE(row.getData(), QStringLiteral("a b c"));
    QCOMPARE(qobject_cast<CheckableComboBoxWithCompleter*>(combo)->getChecked(), QStringList({"c"}));
}

QTEST_MAIN(ToolOptionRow)
#include "tst_toolOptionRow.moc"
