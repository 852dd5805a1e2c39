/*
 * Builds a separate window with a centred title above a flowing row of buttons, and derives a
 * picture size from the screen width.
 */
#include "sharedwindows/AboutFlowWindow.h"

#include "ui/FlowLayout.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>
#include <QWidget>

QWidget* newAboutFlowWindow(const QString& title, const QList<QWidget*>& buttons)
{
    auto* window = new QWidget(nullptr);
    // The window deletes itself when closed, so a caller must not use the pointer after that.
    window->setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(window);
    auto* label = new QLabel(title, window);
    label->setAlignment(Qt::AlignCenter);
    QFont font = label->font();
    font.setPixelSize(20);
    font.setWeight(75);
    label->setFont(font);
    layout->addWidget(label);
    auto* flow = new FlowLayout(0, 3, 3);
    for (QWidget* button : buttons)
        flow->addWidget(button);
    layout->addLayout(flow, 100);
    return window;
}

int aboutPictureSide(const QWidget* widget)
{
    const QScreen* screen = widget->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    // A screen 1920 pixels wide gives 96; with no screen at all the side is 64.
    return screen ? screen->geometry().width() / 20 : 64;
}
