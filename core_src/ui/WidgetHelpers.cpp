#include "ui/WidgetHelpers.h"

#include "foundation/RegularFile.h"
#include "foundation/utils.h"
#include "ui/DetailedMessageBox.h"
#include "ui/DialogSeam.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QUrl>

int checkFilesAccessible(QStringList files, QString errorHeader, QString errorMessage,
                         QString button0, QString buttonDetails)
{
    const QString details = unreadableFilesDetails(files);
    if (details.isEmpty())
        return 0;
    DetailedMessageBox box(nullptr, QMessageBox::Warning, errorHeader,
                           errorMessage + QStringLiteral("<br><br>"), details, button0, buttonDetails);
    box.exec();
    return 1;
}

void OpenDirectory(QString dir)
{
    const QFileInfo info(dir);
    if (dir.isEmpty() || !info.isDir())
        return;
    // fromLocalFile keeps "#" and "?" in folder names part of the path.
    DialogSeam::openUrl(QUrl::fromLocalFile(info.absoluteFilePath()));
}

// ---- Style ----------------------------------------------------------------

QPixmap pictureFromFile(const QString& path, Qt::ImageConversionFlags flags)
{
    // Far above any picture a window shows.
    constexpr qint64 maxPictureBytes = qint64(64) << 20;
    QByteArray bytes;
    QString reason;
    QPixmap picture;
    if (!path.isEmpty() && readRegularFile(path, maxPictureBytes, &bytes, &reason))
        picture.loadFromData(bytes, nullptr, flags);
    return picture;
}

QPixmap roundPixmap(const QPixmap& pic, int size)
{
    const QImage image = pic.toImage().convertToFormat(QImage::Format_ARGB32);
    const int s = qMin(image.width(), image.height());
    const QImage square = image.copy((image.width() - s) / 2, (image.height() - s) / 2, s, s);

    QImage round(s, s, QImage::Format_ARGB32);
    round.fill(Qt::transparent);
    {
        QPainter painter(&round);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QBrush(square));
        painter.drawEllipse(0, 0, s, s);
    }

    QPixmap result = QPixmap::fromImage(round);
    const QScreen* screen = QGuiApplication::primaryScreen();
    const qreal ratio = screen ? screen->devicePixelRatio() : 1.0;
    result.setDevicePixelRatio(ratio);
    const int pixels = int(size * ratio);
    return result.scaled(pixels, pixels, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

QString fontToQss(QFont f)
{
    QString style;
    switch (f.style()) {
    case QFont::StyleItalic: style = QStringLiteral("italic"); break;
    case QFont::StyleOblique: style = QStringLiteral("oblique"); break;
    default: style = QStringLiteral("normal"); break;
    }
    const QString size = f.pointSizeF() > 0 ? QString::number(f.pointSizeF()) + QStringLiteral("pt")
                                            : QString::number(f.pixelSize()) + QStringLiteral("px");
    return QStringLiteral("font: %1 %2 %3 \"%4\"")
        .arg(f.weight() > 57 ? QStringLiteral("bold") : QString(), style, size, f.family());
}
