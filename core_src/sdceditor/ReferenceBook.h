#pragma once

#include "sdceditor/CommandTree.h"

#include <QWidget>

class ProgramData;
class QGridLayout;
class QTextEdit;
class QTreeWidget;
class QTreeWidgetItem;

// The help window of the constraint editors: the twelve commands in the
// groups of the SDC editor's tree beside the reference text of the chosen
// command, in the UI language. The texts are the built-in resources
// ":RC/referencebook/commands_eng.txt" and "commands_rus.txt": twelve
// sections in command order, each closed by a line of ten "=".
class ReferenceBook : public QWidget
{
    Q_OBJECT

public:
    enum ConstraintType {
        CreateClock = 0,
        CreateGenClock,
        FalsePath,
        MultiPath,
        MaxDelay,
        MinDelay,
        InputDelay,
        OutputDelay,
        ClockLatency,
        InputTransition,
        ClockUncertainty,
        ClockTransition
    };

    ReferenceBook(ProgramData* pdata, QWidget* parent);

    // Makes the command's item current, which shows its section.
    void selectConstraint(ReferenceBook::ConstraintType id);
    // The sections of the reference text of a language (0 English, else
    // Russian); empty when the resource cannot be read.
    static QStringList sections(int language);
    QString shownText() const;
    QTreeWidgetItem* currentItem() const { return currentTreeItem; }

public slots:
    void clickedTreeItem(QTreeWidgetItem* item);
    void updateLocale();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void init();

    ProgramData* p_data;
    QTreeWidget* treeWidget = nullptr;
    CommandTree tree;
    QTreeWidgetItem* currentTreeItem = nullptr;
    QTextEdit* currentEdit = nullptr;
    QGridLayout* gridLayout = nullptr;
};
