/*
 * Shows its title twice, as the window title and as a centred label, disabled so that it is drawn
 * greyed out.
 */
#include "workspace/PlaceholderWindow.h"

#include <QLabel>
#include <QVBoxLayout>

PlaceholderWindow::PlaceholderWindow(const QString& title, QWidget* parent, bool window)
    : QWidget(parent, window ? Qt::Window : Qt::Widget)
{
    setWindowTitle(title);
    label = new QLabel(title, this);
    label->setAlignment(Qt::AlignCenter);
    label->setEnabled(false);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
}
