#pragma once

#include <QList>
#include <QString>

class QWidget;

// A new top-level window (deleted when closed) with a bold title and the
// given buttons in a flow layout: the team list and a team's developer list.
QWidget* newAboutFlowWindow(const QString& title, const QList<QWidget*>& buttons);

// Side of the round pictures of teams and developers: the width of the
// widget's screen divided by 20.
int aboutPictureSide(const QWidget* widget);
