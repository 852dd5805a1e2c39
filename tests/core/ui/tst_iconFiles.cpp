// Icons read from an icon file (a tool's): every size an .ico holds, an SVG
// drawn at the size asked, and a file a stopped save left cut put back
// before it is read.
#include "ui/WidgetHelpers.h"

#include "StoppedSaveSupport.h"

#include <QBuffer>
#include <QFile>
#include <QGuiApplication>
#include <QImageReader>
#include <QImageWriter>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

namespace {

QImage filled(int side, const QColor& colour)
{
    // A new QImage holds undefined pixels until it is filled.
    QImage image(side, side, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

// One .ico file of `images`: each written by Qt's writer of .ico files
// (one image a file), gathered under one directory.
QByteArray icoOf(const QList<QImage>& images)
{
    QByteArray entries, data;
    // Picture data begins after the 6-byte head and one 16-byte directory entry per image: for two
    // images the first lies at 6 + 32 = 38.
    quint32 offset = 6 + 16 * images.size();
    for (const QImage& image : images) {
        QByteArray one;
        QBuffer buffer(&one);
        buffer.open(QIODevice::WriteOnly);
        // A failed write gives an empty array, in which the reader below would count no images.
        if (!QImageWriter(&buffer, "ico").write(image))
            return QByteArray();
        // In a file of one image the sole entry is bytes 6 to 21; within it the data's size stands
        // at byte 8 and its offset at byte 12, both little-endian.
        QByteArray entry = one.mid(6, 16);
        const quint32 size = qFromLittleEndian<quint32>(entry.constData() + 8);
        const quint32 at = qFromLittleEndian<quint32>(entry.constData() + 12);
        data += one.mid(int(at), int(size));
        // The copied offset counts from the start of the one-image file, so it is replaced by the
        // place in the gathered file; the rest of the entry stays valid.
        qToLittleEndian<quint32>(offset, entry.data() + 12);
        offset += size;
        entries += entry;
    }
    // The head is three 16-bit fields: a reserved zero, type 1 for icons, and the number of
    // images.
    QByteArray head(6, '\0');
    qToLittleEndian<quint16>(1, head.data() + 2);
    qToLittleEndian<quint16>(quint16(images.size()), head.data() + 4);
    return head + entries + data;
}

// A short write counts as failure. The file is closed on return, so a reader that follows sees all
// the bytes.
bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QColor centre(const QPixmap& pixmap)
{
    const QImage image = pixmap.toImage();
    return image.pixelColor(image.width() / 2, image.height() / 2);
}

} // namespace

class IconFilesTest : public QObject
{
    Q_OBJECT

private slots:
    void everySizeOfAnIcoFile();
    void svgDrawnAtTheSizeAsked();
    void cutFilePutBackBeforeItIsRead();
};

void IconFilesTest::everySizeOfAnIcoFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("tool.ico"));
    QByteArray ico = icoOf({filled(16, Qt::red), filled(32, Qt::blue)});
    QVERIFY(writeFile(path, ico));
    QBuffer check(&ico);
    // Checks the assembled file itself first, so that a failure further down points to
    // iconFromFile and not to icoOf.
    QCOMPARE(QImageReader(&check).imageCount(), 2);

    const QIcon icon = iconFromFile(path);
    QCOMPARE(icon.availableSizes(), (QList<QSize>{QSize(16, 16), QSize(32, 32)}));
    QCOMPARE(icon.pixmap(QSize(16, 16)).size(), QSize(16, 16));
    // The colours tell the pictures apart: a 16-pixel pixmap scaled down from the larger picture
    // would be blue.
    QCOMPARE(centre(icon.pixmap(QSize(16, 16))), QColor(Qt::red));
    QCOMPARE(icon.pixmap(QSize(32, 32)).size(), QSize(32, 32));
    QCOMPARE(centre(icon.pixmap(QSize(32, 32))), QColor(Qt::blue));

    // A single picture is an icon of its one size; nothing readable, none.
    const QString png = dir.filePath(QStringLiteral("tool.png"));
    QVERIFY(filled(24, Qt::green).save(png, "PNG"));
    QCOMPARE(iconFromFile(png).availableSizes(), QList<QSize>{QSize(24, 24)});
    // The name says .ico but the content is plain text, so the suffix alone must not yield an
    // icon.
    QVERIFY(writeFile(dir.filePath(QStringLiteral("text.ico")), "no picture\n"));
    QVERIFY(iconFromFile(dir.filePath(QStringLiteral("text.ico"))).isNull());
    QVERIFY(iconFromFile(dir.filePath(QStringLiteral("missing.ico"))).isNull());
    QVERIFY(iconFromFile(QString()).isNull());
}

void IconFilesTest::svgDrawnAtTheSizeAsked()
{
    if (!QImageReader::supportedImageFormats().contains("svg"))
        QSKIP("Qt's SVG support (libqt5svg5, scripts/install-deps.sh) is not installed");
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("tool.svg"));
    QVERIFY(writeFile(path, "<svg xmlns='http://www.w3.org/2000/svg' width='24' height='24'>"
                            "<rect width='24' height='24' fill='#0000ff'/></svg>\n"));
    const QIcon icon = iconFromFile(path);
    // One picture of the natural size would give 24 pixels at most.
    for (const int side : {16, 64, 256}) {
        const QPixmap pixmap = icon.pixmap(QSize(side, side));
        QCOMPARE(pixmap.size(), QSize(side, side));
        QCOMPARE(centre(pixmap), QColor(Qt::blue));
    }
    // SVG that cannot be drawn is no icon.
    QVERIFY(writeFile(path, "<svg xmlns='http://www.w3.org/2000/svg'><rect\n"));
    // The path is the one read above, so an icon remembered by path would show up here.
    QVERIFY(iconFromFile(path).isNull());
}

void IconFilesTest::cutFilePutBackBeforeItIsRead()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("tool.ico"));
    const QByteArray old = icoOf({filled(16, Qt::red), filled(32, Qt::blue)});
    QVERIFY(writeFile(path, old));
    // The new content differs in size and colour from the old, so the sizes found below tell which
    // of the two was read.
    const QByteArray fresh = icoOf({filled(48, Qt::green)});
    stoppedsave::ToldRepairs repairs;
    // toStdString keeps the zero bytes of the binary content, as it copies by length.
    QVERIFY(stoppedsave::leave(QFile::encodeName(path).toStdString(), fresh.toStdString()));

    const QIcon icon = iconFromFile(path);
    QCOMPARE(repairs.told.size(), std::size_t(1));
    QCOMPARE(icon.availableSizes(), (QList<QSize>{QSize(16, 16), QSize(32, 32)}));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The old bytes must be back in the file on disk, not just in the icon.
    QCOMPARE(file.readAll(), old);
}

// QPixmap needs a GUI application object, which this macro creates before the tests run.
QTEST_MAIN(IconFilesTest)
#include "tst_iconFiles.moc"
