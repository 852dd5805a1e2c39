#pragma once

#include <QStringList>
#include <QVector>

class QTreeWidget;
class QTreeWidgetItem;
struct LocaleSdcEditor;

// The category tree of the twelve commands that the SDC editor window and
// the reference book share: the groups clocks, inputs, outputs and
// exceptions, each with its commands in tree order.
struct CommandTree {
    QTreeWidgetItem* clocks = nullptr;
    QTreeWidgetItem* inputs = nullptr;
    QTreeWidgetItem* outputs = nullptr;
    QTreeWidgetItem* exceptions = nullptr;
    QVector<QTreeWidgetItem*> commands; // by command number

    // Fills `tree` (one column, every group expanded).
    static CommandTree build(QTreeWidget* tree);
    // The header, the group texts and the command texts (by number).
    void setTexts(QTreeWidget* tree, const LocaleSdcEditor& texts, const QStringList& commandTexts);
    // The command number of an item; -1 for a group item or null.
    int commandOf(const QTreeWidgetItem* item) const;
};
