#pragma once

#include <QJsonObject>
#include <QString>

// One recently opened project: its name, the time it was last opened
// ("dd.MM.yyyy HH:mm:ss"), its chip, the chip's core and the project file's
// path, by which entries are found.
class HistoryUnit
{
public:
    HistoryUnit() = default;
    // From an entry object of the history file; missing or non-text members
    // read as empty.
    explicit HistoryUnit(const QJsonObject& object);
    // From one line of the older "#"-separated history file.
    explicit HistoryUnit(const QString& line);
    HistoryUnit(const HistoryUnit&) = default;
    HistoryUnit& operator=(const HistoryUnit&) = default;
    virtual ~HistoryUnit() = default;

    // Entries are equal when their toString() lines are (the core does not count).
    virtual bool operator==(const HistoryUnit& other) const;

    QJsonObject toJson() const;
    // "#name#date#chip#path"; the start page filters on this line.
    QString toString() const;

    QString name() const { return _name; }
    QString lastOpenDate() const { return _lastOpenDate; }
    QString chipName() const { return _chipName; }
    QString coreName() const { return _coreName; }
    QString path() const { return _path; }
    void setChipName(const QString& chip) { _chipName = chip; }
    void setCoreName(const QString& core) { _coreName = core; }

private:
    friend class HistoryData;

    QString _name;
    QString _lastOpenDate;
    QString _chipName;
    QString _coreName;
    QString _path;
};
