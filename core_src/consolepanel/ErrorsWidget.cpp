/*
 * Fills a four-column list with message rows and counts them by kind. Lines of text are parsed in
 * slotAddMessage, ready messages arrive as they are, and both end in slotAddLinterMessage, which
 * creates the row and raises its counter. The filter hides rows and removes none, so the counters
 * include hidden rows and a wider filter brings them back.
 */
#include "consolepanel/ErrorsWidget.h"

#include "consolepanel/MessageItem.h"
#include "flow/ToolMessageParser.h"
#include "locale/Locale.h"
#include "programdata/ProgramData.h"
#include "programdata/ProjectBase.h"
#include "ui/messageBox.h"

#include <QHeaderView>

ErrorsWidget::ErrorsWidget(QWidget* parent, ProgramData* programData) : QTreeWidget(parent), programData(programData)
{
    setColumnCount(4);
    setRootIsDecorated(false);
    // Lets the view measure one row instead of all of them, which holds only while the rows are
    // equally high.
    setUniformRowHeights(true);
    updateLocale();
    header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // Every message whole: a long one widens its column and the list
    // scrolls, instead of cutting it short at the list's width.
    header()->setStretchLastSection(false);
    connect(this, &QTreeWidget::itemDoubleClicked, this, &ErrorsWidget::slotDoubleClick);
}

void ErrorsWidget::updateLocale()
{
    const Locale* texts = programData ? programData->getLocale() : nullptr;
    if (!texts)
        return;
    const auto& dock = texts->mainWindow.consoleDoc;
    setHeaderLabels({dock.ErrorsHeader_File, dock.ErrorsHeader_Line, dock.ErrorsHeader_Pos, dock.ErrorsHeader_Message});
}

void ErrorsWidget::slotAddMessage(QString text)
{
    if (text.isEmpty())
        return;
    const ProjectBase* project = programData ? programData->getProjectData() : nullptr;
    // Made anew for each line, so it follows a change of project; without a project the folder is
    // empty.
    const ToolMessageParser parser(project ? project->workingDirectory : QString(),
                                   programData ? programData->getAppDir() : QString());
    slotAddLinterMessage(parser.parse(text));
}

void ErrorsWidget::slotAddLinterMessage(LinterMessage msg)
{
    // The row adds itself to this tree, which then owns it.
    auto* item = new MessageItem(this, msg, programData);
    if (msg.type == Warning)
        ++_warningsNum;
    else if (msg.type == Error)
        ++_errorsNum;
    else
        ++_infosNum;
    item->setHidden(!(msg.type & _filterMode));
}

void ErrorsWidget::slotAddLinterMessages(const QList<LinterMessage>& messages)
{
    for (const LinterMessage& msg : messages)
        slotAddLinterMessage(msg);
}

void ErrorsWidget::slotSetLinterMessages(const QList<LinterMessage>& messages)
{
    // The order counts: old rows and counters go first, and slotAnalysisFinished comes last
    // because it reads the new counters.
    slotClear();
    slotAddLinterMessages(messages);
    slotAnalysisFinished();
}

void ErrorsWidget::slotClear()
{
    clear();
    _infosNum = 0;
    _errorsNum = 0;
    _warningsNum = 0;
}

void ErrorsWidget::slotAnalysisStarted()
{
    slotClear();
}

void ErrorsWidget::slotAnalysisFinished()
{
    // Infos do not matter here: a list of notes alone still brings up the message box.
    if (_errorsNum != 0 || _warningsNum != 0 || !programData)
        return;
    const Locale* texts = programData->getLocale();
    messageBox(this, QMessageBox::Information, texts->messages.Info, texts->messages.Info_AnalysisDoneWithoutErrors,
               texts->buttons.Ok);
}

void ErrorsWidget::slotSetFilter(int mode)
{
    _filterMode = mode;
    for (int i = 0; i < topLevelItemCount(); ++i) {
        // The cast relies on slotAddLinterMessage adding nothing but MessageItem rows.
        auto* item = static_cast<MessageItem*>(topLevelItem(i));
        item->setHidden(!(item->messageType() & _filterMode));
    }
}

void ErrorsWidget::slotDoubleClick(QTreeWidgetItem* item, int column)
{
    Q_UNUSED(column);
    if (!item)
        return;
    // Zero-based; no line is -1 (the file only opens), no column 0.
    const auto* row = dynamic_cast<MessageItem*>(item);
    if (!row)
        return;
    const LinterMessage& message = row->message();
    emit signalOpenError(item->toolTip(0), message.line == -1 ? -1 : message.line - 1,
                         message.pos == -1 ? 0 : message.pos - 1);
}
