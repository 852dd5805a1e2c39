/*
 * Builds one set of twelve widgets for the three path points and moves texts between them and a
 * record. Index 0, 1 and 2 means from, through and to in each array, matching the Point enum, so
 * the local arrays in load and store must keep that order or a text lands in another point's
 * field. The labels stay blank until retranslate runs.
 */
#include "sdceditor/PathPointFields.h"

#include "locale/Locale.h"
#include "sdceditor/ConstraintEditor.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

PathPointFields::PathPointFields(ConstraintEditor* editor, const QStringList& edgeItems)
{
    static const char* const pathNames[] = {"from", "through", "to"};
    static const char* const edgeNames[] = {"transition1", "transition2", "transition3"};
    for (int i = 0; i < 3; ++i) {
        paths[i] = editor->nameField(pathNames[i]);
        edges[i] = editor->choiceField(edgeItems, edgeNames[i]);
        pathLabels[i] = new QLabel(editor);
        edgeLabels[i] = new QLabel(editor);
    }
}

void PathPointFields::place(QGridLayout* grid, int row) const
{
    // With row 4 the block takes rows 4 to 6 in columns 0 to 3, so the caller's next free row is
    // row + 3.
    for (int i = 0; i < 3; ++i) {
        grid->addWidget(pathLabels[i], row + i, 0);
        grid->addWidget(paths[i], row + i, 1);
        grid->addWidget(edgeLabels[i], row + i, 2);
        grid->addWidget(edges[i], row + i, 3);
    }
}

void PathPointFields::load(const QString& from, const QString& through, const QString& to, const QString& fromEdge,
                           const QString& throughEdge, const QString& toEdge)
{
    const QString texts[] = {from, through, to};
    const QString edgeTexts[] = {fromEdge, throughEdge, toEdge};
    for (int i = 0; i < 3; ++i) {
        paths[i]->setText(texts[i]);
        ConstraintEditor::setChoice(edges[i], edgeTexts[i]);
    }
}

void PathPointFields::store(QString* from, QString* through, QString* to, QString* fromEdge, QString* throughEdge,
                            QString* toEdge) const
{
    // The loop writes through all six pointers unchecked, so none may be null.
    QString* texts[] = {from, through, to};
    QString* edgeTexts[] = {fromEdge, throughEdge, toEdge};
    for (int i = 0; i < 3; ++i) {
        *texts[i] = paths[i]->text();
        *edgeTexts[i] = edges[i]->currentText();
    }
}

void PathPointFields::retranslate(const LocaleSdcEditor& t)
{
    pathLabels[From]->setText(t.from);
    pathLabels[Through]->setText(t.through);
    pathLabels[To]->setText(t.to);
    for (QLabel* label : edgeLabels)
        label->setText(t.transition);
}
