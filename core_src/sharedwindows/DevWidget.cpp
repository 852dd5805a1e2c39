/*
 * Lays out one developer's details, with the picture on the left, four lines of text beside it and
 * the free text below both. The font sizes of the four lines follow the height of the primary
 * screen.
 */
#include "sharedwindows/DevWidget.h"

#include "sharedwindows/AboutFlowWindow.h"

#include "ui/WidgetHelpers.h"

#include <QApplication>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>

namespace {

// A label in a font of `weight` whose pixel size is `factor` of the primary screen's height.
QLabel* cardLabel(const QString& text, int weight, double factor, bool italic, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    QFont font = label->font();
    font.setWeight(weight);
    font.setItalic(italic);
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Truncated to whole pixels: a height of 1080 gives 21 for factor 0.02 and 7 for 0.007. At 0,
    // as without a screen, the label keeps its default size, since Qt accepts only positive pixel
    // sizes.
    const int pixels = screen ? int(screen->geometry().height() * factor) : 0;
    if (pixels > 0)
        font.setPixelSize(pixels);
    label->setFont(font);
    return label;
}

} // namespace

DevWidget::DevWidget(const DeveloperData& data)
    : QWidget(nullptr)
    , devData(data)
{
    auto* grid = new QGridLayout(this);
    lPic = new QLabel(this);
    lPic->setPixmap(roundPixmap(pictureFromFile(devData.pic), aboutPictureSide(this)));
    grid->addWidget(lPic, 0, 0, 4, 1, Qt::AlignCenter);
    lName = cardLabel(devData.name, 75, 0.02, false, this);
    lName->setWordWrap(true);
    lPos = cardLabel(devData.position, 50, 0.01, false, this);
    lPeriod = cardLabel(devData.period, 50, 0.007, false, this);
    lContact = cardLabel(devData.contact, 50, 0.007, true, this);
    grid->addWidget(lName, 0, 1, Qt::AlignLeft);
    grid->addWidget(lPos, 1, 1, Qt::AlignLeft);
    grid->addWidget(lPeriod, 2, 1, Qt::AlignLeft);
    grid->addWidget(lContact, 3, 1, Qt::AlignLeft);
    lInfo = new QLabel(devData.info, this);
    lInfo->setWordWrap(true);
    lInfo->setFont(QApplication::font());
    lInfo->setObjectName(QStringLiteral("AboutDescriptionLabel"));
    grid->addWidget(lInfo, 4, 0, 1, 2);
    // The empty row 5 takes the extra height, so enlarging the window does not spread the rows.
    grid->setRowStretch(5, 100);
}
