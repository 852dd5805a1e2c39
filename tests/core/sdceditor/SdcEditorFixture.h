#pragma once
// The demo installation with a copy of the demo project loaded, dialogs
// answered from a script, and helpers to reach the widgets of the SDC
// editor window by their object names.

#include "../project/ProjectFixture.h"
#include "DialogTestSupport.h"
#include "sdceditor/SdcEditor.h"

#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionGroupBox>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>
#include <QWidget>

#include <memory>

class SdcEditorFixture
{
public:
    std::unique_ptr<ProjectFixture> fx = std::make_unique<ProjectFixture>();
    std::unique_ptr<ScriptedDialogs> dialogs = std::make_unique<ScriptedDialogs>();
    QString projectFile;

    SdcEditorFixture()
    {
        projectFile = fx->demoCopy();
        if (fx->project()->load(projectFile) != 0)
            qFatal("the demo project does not load");
    }

    ProgramData* data() const { return fx->data.get(); }
    ProjectData* project() const { return fx->project(); }
    QString demoSdc() const { return fx->path(QStringLiteral("demo/sdc/demo.sdc")); }

    template <class T>
    static T* child(const QObject* parent, const char* name)
    {
        T* found = parent->findChild<T*>(QString::fromLatin1(name));
        if (!found)
            qFatal("no child %s", name);
        return found;
    }

    DialogAnswer button(int index) const
    {
        DialogAnswer answer;
        answer.result = index;
        return answer;
    }
    DialogAnswer path(const QString& file) const
    {
        DialogAnswer answer;
        answer.paths = QStringList{file};
        return answer;
    }
    // The dialog requests of one kind.
    QList<DialogRequest> requests(DialogRequest::Kind kind) const
    {
        QList<DialogRequest> out;
        for (const DialogRequest& r : dialogs->requests) {
            if (r.kind == kind)
                out << r;
        }
        return out;
    }

    // ---- What a user does, by keys and clicks ------------------------------
    // Appends typed text to a line edit.
    static void typeText(QLineEdit* edit, const QString& text)
    {
        QTest::keyClick(edit, Qt::Key_End);
        QTest::keyClicks(edit, text);
    }
    // Replaces a number box's text by typed keys and finishes with Enter.
    static void typeNumber(QAbstractSpinBox* box, const QString& text)
    {
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(box, text);
        QTest::keyClick(box, Qt::Key_Return);
    }
    // Toggles a check box with the space bar.
    static void toggle(QCheckBox* check) { QTest::keyClick(check, Qt::Key_Space); }
    // Clicks the check box in a group box's title.
    static void clickGroup(QGroupBox* group)
    {
        QStyleOptionGroupBox option;
        option.initFrom(group);
        option.subControls = QStyle::SC_GroupBoxCheckBox;
        option.text = group->title();
        option.features = QStyleOptionFrame::None;
        const QRect box =
            group->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxCheckBox, group);
        QTest::mouseClick(group, Qt::LeftButton, Qt::NoModifier, box.center());
    }
    // Steps a combo box with the arrow keys until it shows `text`.
    static void chooseByKeys(QComboBox* box, const QString& text)
    {
        const int target = box->findText(text);
        if (target < 0)
            qFatal("no item %s", qPrintable(text));
        while (box->currentIndex() != target)
            QTest::keyClick(box, box->currentIndex() < target ? Qt::Key_Down : Qt::Key_Up);
    }
    // One step in an editor's form: 't' types text after a field's text,
    // 'n' types a number into a box (then Enter), 'c' toggles a check box
    // with the space bar, 'o' steps a choice with the arrow keys.
    struct Step {
        char kind;
        const char* widget;
        const char* text;
    };
    static void apply(QWidget* editor, const Step& step)
    {
        const QString text = QString::fromUtf8(step.text);
        switch (step.kind) {
        case 't':
            typeText(child<QLineEdit>(editor, step.widget), text);
            break;
        case 'n':
            typeNumber(child<QAbstractSpinBox>(editor, step.widget), text);
            break;
        case 'c':
            toggle(child<QCheckBox>(editor, step.widget));
            break;
        default:
            chooseByKeys(child<QComboBox>(editor, step.widget), text);
            break;
        }
    }

    // Clicks a command in the window's tree, then a row of its table.
    static void clickRow(SdcEditor* window, SdcCommand command, int row)
    {
        QTreeWidget* tree = window->tree();
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier,
                          tree->visualItemRect(window->treeItem(command)).center());
        QTableWidget* table = window->table(command);
        QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier,
                          table->visualItemRect(table->item(row, 0)).center());
    }
    // Opens a row for a change: a click on it, then Enter.
    static void openRow(SdcEditor* window, SdcCommand command, int row)
    {
        clickRow(window, command, row);
        QTest::keyClick(window->table(command), Qt::Key_Return);
    }
};
