/*
 * Keeps a table of chosen HDL files, each with a combo box for its target folder, and reports the
 * modules found in them. The tree, combAddTo and rowDatas run in parallel by row index, so a
 * change to one has to keep the others in step. Adding files parses the whole list again, while
 * removing files only drops the results of the rows concerned; both then emit
 * signalFilesListChanged. The units of a result are taken out of the shared units hash before that
 * result is deleted.
 */
#include "wizards/AdditionalFilesWidget.h"
#include "wizards/TreeStyle.h"

#include "hdl/HDLFileData.h"
#include "hdl/HdlConstruction.h"
#include "hdl/HdlParser.h"
#include "hdl/HdlParserFactory.h"
#include "locale/Locale.h"
#include "programdata/ProgramData.h"
#include "programdata/ProjectBase.h"
#include "resources/ProgramIcons.h"
#include "sources/SubDirectory.h"
#include "sources/SubDirectoryData.h"
#include "ui/DialogSeam.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

AdditionalFilesWidget::AdditionalFilesWidget(ProgramData* data, QWidget* parent)
    : QWidget(parent), programData(data)
{
    // init() creates the labels and buttons that updateLocale() writes to, so it has to run first.
    init();
    updateLocale();
}

AdditionalFilesWidget::~AdditionalFilesWidget()
{
    releaseParses();
}

void AdditionalFilesWidget::init()
{
    mainLayout = new QVBoxLayout(this);
    mainLayout->setContentsMargins(0, 0, 0, 0);
    buttonsLayout = new QHBoxLayout();
    buttonsLayout->setContentsMargins(0, 0, 0, 0);
    header = new QLabel(this);
    buttonsLayout->addWidget(header);
    buttonsLayout->addStretch();
    initButtons();
    buttonsLayout->addWidget(btnAddFiles);
    buttonsLayout->addWidget(btnRemoveFiles);
    mainLayout->addLayout(buttonsLayout);
    filesTree = new QTreeWidget(this);
    filesTree->setColumnCount(3);
    initTree();
    mainLayout->addWidget(filesTree);
}

void AdditionalFilesWidget::initTree()
{
    applyPlainTreeStyle(filesTree);
    filesTree->setRootIsDecorated(false);
    filesTree->setMinimumHeight(200);
    filesTree->setAutoScroll(false);
    filesTree->setSelectionMode(QAbstractItemView::ExtendedSelection);
    connect(filesTree, &QTreeWidget::itemSelectionChanged, this, &AdditionalFilesWidget::slotSelectionChanged);
}

void AdditionalFilesWidget::initButtons()
{
    ProgramIcons* icons = programData ? programData->getIcons() : nullptr;
    btnAddFiles = new QPushButton(this);
    btnRemoveFiles = new QPushButton(this);
    if (icons) {
        btnAddFiles->setIcon(QIcon(icons->plus));
        btnRemoveFiles->setIcon(QIcon(icons->minus));
    }
    btnRemoveFiles->setEnabled(false);
    connect(btnAddFiles, &QPushButton::clicked, this, &AdditionalFilesWidget::slotAddFiles);
    connect(btnRemoveFiles, &QPushButton::clicked, this, &AdditionalFilesWidget::slotRemoveFiles);
}

void AdditionalFilesWidget::updateLocale()
{
    const Locale* locale = programData ? programData->getLocale() : nullptr;
    if (!locale)
        return;
    header->setText(locale->projectWizard.AddFiles);
    filesTree->setHeaderLabels({locale->projectWizard.AddTo, locale->projectWizard.Name, locale->projectWizard.FullPath});
    btnAddFiles->setToolTip(locale->buttons.Add);
    btnRemoveFiles->setToolTip(locale->buttons.Remove);
}

QStringList AdditionalFilesWidget::addToChoices() const
{
    QStringList choices;
    const Locale* locale = programData ? programData->getLocale() : nullptr;
    if (locale) {
        // The order matters: getFilesList() uses the box's index directly as an index into the
        // project's subDirectories. The three fixed folders take 0 to 2 here, and the
        // sub-directory kinds follow from 3 on.
        const auto& dock = locale->mainWindow.projectDock;
        choices << dock.Dir_Source << dock.Dir_Syntesized << dock.Dir_Simulate;
    }
    const bool russian = locale && locale->currentLanguage() == 1;
    if (programData)
        for (const SubDirectoryData* kind : programData->getSubDirectoriesData())
            choices << (russian ? kind->shown_name_rus : kind->shown_name_eng);
    return choices;
}

QList<QPair<QString, QString>> AdditionalFilesWidget::getFilesList() const
{
    QList<QPair<QString, QString>> files;
    const ProjectBase* project = programData ? programData->getProjectData() : nullptr;
    for (int row = 0; row < filesTree->topLevelItemCount(); ++row) {
        // A row without a box counts as choice 0. A box without a selection reports -1, which the
        // range test below turns into an empty name. The name also stays empty without a project.
        const int choice = row < combAddTo.size() ? combAddTo.at(row)->currentIndex() : 0;
        QString name;
        if (project && choice >= 0 && choice < project->subDirectories.size() && project->subDirectories.at(choice)->data())
            name = project->subDirectories.at(choice)->data()->name;
        files << qMakePair(name, filesTree->topLevelItem(row)->text(2));
    }
    return files;
}

QList<HDLFileData*> AdditionalFilesWidget::getFilesDatas() const
{
    QList<HDLFileData*> datas;
    for (HDLFileData* data : rowDatas)
        if (data)
            datas << data;
    return datas;
}

void AdditionalFilesWidget::releaseParses()
{
    // Runs before each full parse and before the widget dies. The units are released while their
    // result still exists; null slots have nothing to free.
    for (HDLFileData* data : rowDatas) {
        if (!data)
            continue;
        HdlParser::releaseUnits(units, data);
        delete data;
    }
    rowDatas.clear();
    units.clear();
}

void AdditionalFilesWidget::clear()
{
    releaseParses();
    // The tree owns the boxes set as item widgets and deletes them with its rows; combAddTo only
    // forgets the pointers. No signal is emitted.
    filesTree->clear();
    combAddTo.clear();
    btnRemoveFiles->setEnabled(false);
}

QStringList AdditionalFilesWidget::candidates() const
{
    QStringList list;
    for (const HDLFileData* data : rowDatas) {
        if (!data)
            continue;
        for (const HdlConstruction* unit : data->getModuleDatas())
            list << QStringLiteral("%1 (%2)").arg(unit->name, data->filename);
    }
    return list;
}

QStringList AdditionalFilesWidget::parseRows()
{
    releaseParses();
    for (int row = 0; row < filesTree->topLevelItemCount(); ++row) {
        const QString path = filesTree->topLevelItem(row)->text(2);
        std::unique_ptr<HdlParser> parser;
        try {
            parser = HdlParserFactory::getFactory(path);
        } catch (const std::exception&) {
            // The null keeps rowDatas in step with the rows: if the second of three files is
            // refused, slot 1 is null and the third result still sits at slot 2.
            rowDatas << nullptr;
            continue;
        }
        rowDatas << parser->parseFile(units, nullptr);
    }
    return candidates();
}

void AdditionalFilesWidget::fitColumns()
{
    for (int i = 0; i < 3; ++i)
        filesTree->resizeColumnToContents(i);
}

void AdditionalFilesWidget::slotAddFiles()
{
    const QStringList paths = DialogSeam::getOpenFileNames(
        nullptr, QStringLiteral("Select files"), QString(),
        QStringLiteral("Verilog/VHDL(*.v *.vh *.vlg *.sv *.svh *.vhd *.vhdl);;Verilog/System Verilog (*.v *.vh *.vlg *.sv *.svh);;"
                       "VHDL (*.vhd *.vhdl);;All (*)"));
    const QStringList choices = addToChoices();
    ProgramIcons* icons = programData ? programData->getIcons() : nullptr;
    // Either separator ends a folder name: "src/top.v" and "src\top.v" both show "top.v".
    static const QRegularExpression separators(QStringLiteral("[/\\\\]"));
    for (const QString& path : paths) {
        auto* item = new QTreeWidgetItem(QStringList{QString(), path.split(separators).last(), path});
        if (icons)
            item->setIcon(0, QIcon(icons->open));
        filesTree->addTopLevelItem(item);
        auto* box = new QComboBox();
        box->addItems(choices);
        filesTree->setItemWidget(item, 0, box);
        combAddTo << box;
    }
    fitColumns();
    // An empty selection adds no row, yet the present rows are parsed again and the signal is
    // sent.
    emit signalFilesListChanged(parseRows());
}

void AdditionalFilesWidget::slotRemoveFiles()
{
    QList<int> rows;
    for (QTreeWidgetItem* item : filesTree->selectedItems())
        rows << filesTree->indexOfTopLevelItem(item);
    // Highest row first, so a removal does not shift those still to come: of rows 1 and 3, row 3
    // goes first and row 1 keeps its place.
    std::sort(rows.begin(), rows.end(), std::greater<int>());
    for (int row : rows) {
        if (row < 0)
            continue;
        delete filesTree->takeTopLevelItem(row);
        if (row < combAddTo.size())
            combAddTo.removeAt(row);
        // The row's own parse result, found by position among all rows.
        if (row < rowDatas.size()) {
            // takeAt() removes the slot even when it is null, which keeps the later rows matched
            // to their results.
            if (HDLFileData* data = rowDatas.takeAt(row)) {
                HdlParser::releaseUnits(units, data);
                delete data;
            }
        }
    }
    fitColumns();
    slotSelectionChanged();
    // The results of the remaining rows are kept, so the candidates are collected without a new
    // parse.
    emit signalFilesListChanged(candidates());
}

void AdditionalFilesWidget::slotSelectionChanged()
{
    btnRemoveFiles->setEnabled(!filesTree->selectedItems().isEmpty());
}
