#include "ui/WidgetHelpers.h"

#include "foundation/RegularFile.h"
#include "foundation/utils.h"
#include "ui/DetailedMessageBox.h"
#include "ui/DialogSeam.h"

#include <QBuffer>
#include <QDataStream>
#include <QFileInfo>
#include <QHash>
#include <QImageReader>
#include <QSet>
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

namespace {

// Far above any picture a window shows.
constexpr qint64 maxPictureBytes = qint64(64) << 20;

QByteArray pictureBytes(const QString& path)
{
    QByteArray bytes;
    QString reason;
    if (path.isEmpty() || !readRegularFile(path, maxPictureBytes, &bytes, &reason))
        return QByteArray();
    return bytes;
}

// The SVG `bytes` as an icon of Qt's SVG icon engine, which draws it at the
// size asked; null where the engine is not installed or cannot draw them.
// The engine reads a file only by its name (which would go around the
// repair of a cut file), so it is given the bytes as it reads a streamed
// icon: its key, then the names (none), whether the contents are
// compressed, the contents by mode and state (Normal, Off), and no added
// pixmaps.
QIcon svgIcon(const QByteArray& bytes)
{
    constexpr int normalOff = (QIcon::Normal << 4) | QIcon::Off;
    QByteArray streamed;
    {
        QDataStream out(&streamed, QIODevice::WriteOnly);
        out << QStringLiteral("svg") << QHash<int, QString>() << int(0)
            << QHash<int, QByteArray>{{normalOff, bytes}} << int(0);
    }
    QIcon icon;
    QDataStream in(streamed);
    in >> icon;
    return icon.pixmap(QSize(16, 16)).isNull() ? QIcon() : icon;
}

} // namespace

QPixmap pictureFromFile(const QString& path, Qt::ImageConversionFlags flags)
{
    QPixmap picture;
    const QByteArray bytes = pictureBytes(path);
    if (!bytes.isEmpty())
        picture.loadFromData(bytes, nullptr, flags);
    return picture;
}

QIcon iconFromFile(const QString& path)
{
    QByteArray bytes = pictureBytes(path);
    if (bytes.isEmpty())
        return QIcon();
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("svg") || suffix == QLatin1String("svgz")) {
        const QIcon drawn = svgIcon(bytes);
        if (!drawn.isNull())
            return drawn;
    }
    // Every image of the file, the first of each size (an animation gives
    // its first frame).
    constexpr int maxImages = 64;
    QBuffer buffer(&bytes);
    QImageReader reader(&buffer);
    const int count = qBound(1, reader.imageCount(), maxImages);
    QIcon icon;
    QSet<QPair<int, int>> sizes;
    for (int i = 0; i < count; ++i) {
        if (i > 0 && !reader.jumpToImage(i))
            break;
        const QImage image = reader.read();
        if (image.isNull())
            continue;
        const QPair<int, int> size(image.width(), image.height());
        if (!sizes.contains(size)) {
            sizes.insert(size);
            icon.addPixmap(QPixmap::fromImage(image));
        }
    }
    return icon;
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
