/*
 * Shows a message box with custom labels, or passes the same question to DialogSeam, and returns
 * the position of the chosen label. The messageBox() overloads differ in how they take the labels;
 * they all end in runMessageBox(), which first corrects the button positions, so a real box and an
 * answerer get the same values.
 */
#include "ui/messageBox.h"

#include "ui/DialogSeam.h"

#include <QPushButton>

namespace {
int runMessageBox(QWidget* parent, QMessageBox::Icon icon, const QString& header,
                  const QString& text, const QStringList& labels, int defaultButton = 0, int escapeButton = -1)
{
    // A default out of range falls back to the first button, which keeps at(defaultButton) below
    // within the list.
    if (defaultButton < 0 || defaultButton >= labels.size())
        defaultButton = 0;
    // A position past the end means no escape button, as a negative one does.
    if (escapeButton >= labels.size())
        escapeButton = -1;
    if (DialogSeam::hasAnswerer()) {
        DialogRequest request;
        request.kind = DialogRequest::MessageBox;
        request.icon = icon;
        request.title = header;
        request.text = text;
        request.buttons = labels;
        request.defaultButton = defaultButton;
        request.escapeButton = escapeButton;
        return DialogSeam::ask(request).result;
    }

    QMessageBox box(parent);
    // Filled in the order of the labels, so a position here is also a label's position. As the
    // buttons share the reject role, Qt picks an escape button by itself just when there is a
    // single one.
    QList<QPushButton*> buttons;
    for (const QString& label : labels)
        buttons.append(box.addButton(label, QMessageBox::RejectRole));
    box.setText(text);
    box.setIcon(icon);
    box.setWindowTitle(header);
    if (!buttons.isEmpty())
        box.setDefaultButton(buttons.at(defaultButton));
    // Escape and the window's close button (Alt+F4) press it.
    if (escapeButton >= 0)
        box.setEscapeButton(buttons.at(escapeButton));
    // exec() returns an opaque value for custom buttons; the clicked button
    // tells which label was chosen.
    box.exec();
    // Gives -1 if no button of the list was clicked.
    return buttons.indexOf(qobject_cast<QPushButton*>(box.clickedButton()));
}
}

int messageBox(QWidget* parent, QMessageBox::Icon icon, const QString& header, const QString& text,
               const QString& button0)
{
    return runMessageBox(parent, icon, header, text, {button0});
}

int messageBox(QWidget* parent, QMessageBox::Icon icon, const QString& header, const QString& text,
               const QString& button0, const QString& button1)
{
    return runMessageBox(parent, icon, header, text, {button0, button1});
}

int messageBox(QWidget* parent, QMessageBox::Icon icon, const QString& header, const QString& text,
               const QString& button0, const QString& button1, const QString& button2)
{
    return runMessageBox(parent, icon, header, text, {button0, button1, button2});
}

int messageBox(QWidget* parent, QMessageBox::Icon icon, const QString& header, const QString& text,
               const QStringList& buttons, int defaultButton, int escapeButton)
{
    return runMessageBox(parent, icon, header, text, buttons, defaultButton, escapeButton);
}
