/*
 * Shows the progress of a file load while the load itself keeps the thread busy. slotShow opens
 * the dialog and starts the animation, slotSetTitleText reports progress, and slotClose ends both.
 * The first two run the event loop briefly, which is how clicks and keys get through during a
 * load. Stop and Escape only emit stopRequested; the dialog stays until slotClose is called.
 */
#include "MovieWidget.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMovie>
#include <QPainterPath>
#include <QPushButton>
#include <QRegion>
#include <QScreen>
#include <QVBoxLayout>

MovieWidget::MovieWidget(QWidget* parent)
    : QDialog(parent)
{
    setModal(true);
    setObjectName(QStringLiteral("LoadingWidget"));
    auto* layout = new QVBoxLayout(this);
    layout->setMargin(0);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    animationLabel = new QLabel(this);
    auto* loadingLabel = new QLabel(QStringLiteral("...Loading..."), this);
    titleLabel = new QLabel(this);
    for (QLabel* label : {animationLabel, loadingLabel, titleLabel}) {
        label->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
        layout->addWidget(label, 0, Qt::AlignHCenter | Qt::AlignVCenter);
    }
    stop = new QPushButton(QStringLiteral("Stop"), this);
    stop->setObjectName(QStringLiteral("LoadingStop"));
    // QDialog makes its push buttons auto-default, so without this Enter would press Stop.
    stop->setAutoDefault(false);
    layout->addWidget(stop, 0, Qt::AlignHCenter | Qt::AlignVCenter);
    connect(stop, &QPushButton::clicked, this, &MovieWidget::stopRequested);
    animation = new QMovie(QStringLiteral(":/RC/icons/Loading.gif"), QByteArray(), this);
    animation->setScaledSize(QSize(50, 50));
    animationLabel->setMovie(animation);
    // A widget's own style sheet wins over the application's, so the white background is set only
    // when the application has none.
    if (qApp->styleSheet().isEmpty()) {
        setStyleSheet(QStringLiteral("QWidget { background : white }"));
        for (QLabel* label : {animationLabel, loadingLabel, titleLabel})
            label->setStyleSheet(QStringLiteral("QLabel { background : white }"));
    }
    setWindowFlags(Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground, true);
}

MovieWidget::~MovieWidget() = default;

QString MovieWidget::titleText(TclFileType kind, unsigned count, const QString& text)
{
    const char* pattern = nullptr;
    switch (kind) {
    case TCL_FILE_NETLIST: pattern = "Netlist: %1 elements%2"; break;
    case TCL_FILE_LIBRARY: pattern = "Library: %1 elements%2"; break;
    case TCL_FILE_CHIP_PLACE: pattern = "Place: %1 elements%2"; break;
    case TCL_FILE_CHIP_INDEX: pattern = "Index: %1 elements%2"; break;
    case TCL_FILE_PLACEMENT: pattern = "Placement: %1 elements%2"; break;
    case TCL_FILE_HDL: return QStringLiteral("Verilog: %1").arg(text);
    default: return QString();
    }
    // count fills %1 and text %2. No space stands before %2, so the text must bring its own: 1200
    // and " of 5000" give "Netlist: 1200 elements of 5000".
    return QString::fromLatin1(pattern).arg(count).arg(text);
}

QString MovieWidget::titleText() const
{
    return titleLabel->text();
}

void MovieWidget::slotShow(QWidget*)
{
    if (!isVisible()) {
        show();
        if (parentWidget())
            centerOnScreen();
        animation->start();
    }
    show();
    QApplication::processEvents();
}

void MovieWidget::keyPressEvent(QKeyEvent* event)
{
    // Escape stops the load; the dialog goes when the load ends.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        emit stopRequested();
        // QDialog's own handling of Escape would hide the dialog while the load still runs.
        return;
    }
    QDialog::keyPressEvent(event);
}

void MovieWidget::slotClose()
{
    animation->stop();
    close();
}

void MovieWidget::slotSetTitleText(TclFileType kind, unsigned int count, QString text)
{
    titleLabel->setText(titleText(kind, count, text));
    // maskedSize starts out invalid, so the first report builds the mask; later ones rebuild it
    // only after a change of size.
    if (size() != maskedSize) {
        maskedSize = size();
        QPainterPath path;
        path.addRoundedRect(QRectF(0, 0, width(), height()), 5, 5, Qt::AbsoluteSize);
        setMask(QRegion(path.toFillPolygon().toPolygon()));
    }
    centerOnScreen();
    // Progress of a long load is shown at most every 40 ms: each showing
    // runs the event loop.
    if (count > 0 && sinceShown.isValid() && !sinceShown.hasExpired(40))
        return;
    // Count 0 and the first report get here at once. Reports at 0, 15, 30 and 45 ms are shown at 0
    // and 45; the label already holds the newest text in between.
    sinceShown.start();
    QApplication::processEvents();
}

void MovieWidget::centerOnScreen()
{
    const QScreen* screen = this->screen();
    if (!screen)
        return;
    // For a screen of 1920x1080 at the origin and a dialog of 200x100 this is (959,539) - (99,49),
    // so the corner goes to (860,490).
    move(screen->geometry().center() - rect().center());
}
