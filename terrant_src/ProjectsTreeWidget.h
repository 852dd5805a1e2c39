#pragma once

#include <QColor>
#include <QTreeWidget>

// The start page's list of recent projects. The style sheets set the colour
// of entries whose project file is gone through the property
// inaccessibleForegroundColor.
class ProjectsTreeWidget : public QTreeWidget
{
    Q_OBJECT
    Q_PROPERTY(QColor inaccessibleForegroundColor READ inaccessibleForegroundColor WRITE
                   setInaccessibleForegroundColor)

public:
    explicit ProjectsTreeWidget(QWidget* parent = nullptr);

    QColor inaccessibleForegroundColor() const;
    // Stores the colour (shared by every entry) and recolours all entries.
    void setInaccessibleForegroundColor(const QColor& color);
};
