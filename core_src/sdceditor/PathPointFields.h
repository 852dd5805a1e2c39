#pragma once

#include <QString>
#include <QStringList>

class ConstraintEditor;
class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
struct LocaleSdcEditor;

// The from, through and to fields of the path commands, each with its edge
// choice ("rise", "fall", "rise/fall"), as rows of label, field, label,
// choice. The fields are "from", "through", "to", the choices
// "transition1" to "transition3".
class PathPointFields
{
public:
    enum Point { From, Through, To };

    // `edgeItems`: the edge words, "rise/fall" last.
    PathPointFields(ConstraintEditor* editor, const QStringList& edgeItems);

    // Three rows from `row` on.
    void place(QGridLayout* grid, int row) const;
    void load(const QString& from, const QString& through, const QString& to, const QString& fromEdge,
              const QString& throughEdge, const QString& toEdge);
    // The fields into a record's points and edges.
    void store(QString* from, QString* through, QString* to, QString* fromEdge, QString* throughEdge,
               QString* toEdge) const;
    void retranslate(const LocaleSdcEditor& t);

private:
    QLineEdit* paths[3] = {};
    QComboBox* edges[3] = {};
    QLabel* pathLabels[3] = {};
    QLabel* edgeLabels[3] = {};
};
