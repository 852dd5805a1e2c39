#include "resources/StyleData.h"

#include <QDir>

QList<StyleData*> loadStyles(const QString& stylesDir)
{
    QList<StyleData*> styles;
    // The folder's default filter and sort: all entries, by name, ignoring case.
    const QStringList files = QDir(stylesDir).entryList(QStringList() << "*.qss");
    for (const QString& file : files) {
        auto* style = new StyleData;
        style->name = QString(file).remove(".qss", Qt::CaseSensitive);
        style->filename = file;
        style->fullpath = stylesDir + "/" + file;
        style->baseStyle = "Fusion";
        styles.append(style);
    }
    return styles;
}
