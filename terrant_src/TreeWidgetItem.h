#pragma once

#include "programdata/HistoryUnit.h"

#include <QColor>
#include <QObject>
#include <QTreeWidgetItem>

// One entry of the start page's list of recent projects: name, last-open
// time, chip, core and full path in five columns. An entry whose project file
// is gone is drawn in the inaccessible colour.
class TreeWidgetItem : public QObject, public QTreeWidgetItem
{
    Q_OBJECT

public:
    explicit TreeWidgetItem(const HistoryUnit& unit);

    bool isAccessible() const { return isAccessible_; }
    void setAccessible(bool accessible);

    // The last-open column compares as date and time, the others as text.
    bool operator<(const QTreeWidgetItem& other) const override;

    // Shared by all entries.
    static QColor accessibleColor();
    static QColor inaccessibleColor();
    static void setInaccessibleColor(const QColor& color);

signals:
    void signalNeedToUpdateForegroundColor();
    void signalAccessibilityChanged();

public slots:
    void slotUpdateForegroundColor();

private:
    bool isAccessible_ = true;
};
