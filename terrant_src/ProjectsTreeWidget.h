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

    // Room for every column at the width of its header and its texts, for
    // the entries (at least minimumRows, at most maximumRows of them) and
    // for the scroll bars.
    QSize sizeHint() const override;
    static constexpr int minimumRows = 8;
    static constexpr int maximumRows = 20;
};
