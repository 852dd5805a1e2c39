#pragma once

#include "flow/LinterMessage.h"

#include <QTreeWidget>

class ProgramData;

// A list of diagnostic messages (file, line, position, text) with a kind
// filter and per-kind counters. Lines of tool output become messages by
// their kind word and the first location that names an existing file; a
// double click asks to open the file there (zero-based line and column).
class ErrorsWidget : public QTreeWidget
{
    Q_OBJECT

public:
    ErrorsWidget(QWidget* parent, ProgramData* programData);

    void updateLocale();
    int infosCount() const { return _infosNum; }
    int errorsCount() const { return _errorsNum; }
    int warningsCount() const { return _warningsNum; }
    int filterMode() const { return _filterMode; }

signals:
    void signalOpenError(QString path, int line, int pos);

public slots:
    void slotAddMessage(QString text);
    void slotAddLinterMessage(LinterMessage msg);
    void slotAddLinterMessages(const QList<LinterMessage>& messages);
    void slotSetLinterMessages(const QList<LinterMessage>& messages);
    void slotClear();
    void slotAnalysisStarted();
    void slotAnalysisFinished();
    void slotSetFilter(int mode);
    void slotDoubleClick(QTreeWidgetItem* item, int column);

private:
    int _infosNum = 0;
    int _errorsNum = 0;
    int _warningsNum = 0;
    int _filterMode = Default | Information | Warning | Error;
    ProgramData* programData;
};
