#pragma once

#include <QMessageBox>
#include <QString>
#include <QStringList>

class QWidget;

// Modal message box with custom buttons (labels in the order given). Returns
// the 0-based position of the pressed button's label. The one-button box may
// also be closed with Escape or the window's close button, which counts as
// its button; with more buttons the box is left only through a button,
// unless `escapeButton` names the one that Escape and closing press. The
// first button is the default (Enter) unless `defaultButton` names another.
// Goes through DialogSeam when an answerer is installed.
int messageBox(QWidget* parent, QMessageBox::Icon icon, const QString& header, const QString& text,
               const QString& button0);
int messageBox(QWidget* parent, QMessageBox::Icon icon, const QString& header, const QString& text,
               const QString& button0, const QString& button1);
int messageBox(QWidget* parent, QMessageBox::Icon icon, const QString& header, const QString& text,
               const QString& button0, const QString& button1, const QString& button2);
int messageBox(QWidget* parent, QMessageBox::Icon icon, const QString& header, const QString& text,
               const QStringList& buttons, int defaultButton, int escapeButton = -1);
