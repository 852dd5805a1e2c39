/*
 * Lets the user choose a top file and one of its modules from a set of HDL files. setFiles has
 * PinPlanner survey the files and keeps the module names of each; choosing another top file
 * refills the module box from that map without reading anything again. Ok sends the file list and
 * both choices out through signalOk. The survey uses the chip and libraries given by the setters,
 * so these must be set before setFiles.
 */
#include "OpenFilesWidget.h"

#include "pinplanner/PinPlanner.h"
#include "locale/Locale.h"
#include "programdata/ProgramData.h"
#include "ui/messageBox.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>

OpenFilesWidget::OpenFilesWidget(QWidget* parent, ProgramData* programData)
    : QDialog(parent)
    , programData(programData)
{
    filesLabel = new QLabel(QStringLiteral("Input files"), this);
    topFileLabel = new QLabel(QStringLiteral("Top file"), this);
    topModuleLabel = new QLabel(QStringLiteral("Top module"), this);
    tree = new QTreeWidget(this);
    tree->setColumnCount(1);
    topFile = new QComboBox(this);
    topModule = new QComboBox(this);
    cancel = new QPushButton(QStringLiteral("Cancel"), this);
    ok = new QPushButton(QStringLiteral("Ok"), this);
    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);

    auto* grid = new QGridLayout(this);
    grid->addWidget(filesLabel, 0, 0);
    grid->addWidget(tree, 0, 1, 1, 2);
    grid->addWidget(topFileLabel, 1, 0);
    grid->addWidget(topFile, 1, 1, 1, 2);
    grid->addWidget(topModuleLabel, 2, 0);
    grid->addWidget(topModule, 2, 1, 1, 2);
    grid->addWidget(line, 3, 0, 1, 3);
    grid->addWidget(cancel, 4, 0);
    grid->addWidget(ok, 4, 2);

    // activated comes only from a choice by the user, not from setCurrentIndex or addItem;
    // setFiles therefore fills the module box itself.
    connect(topFile, QOverload<const QString&>::of(&QComboBox::activated), this,
            &OpenFilesWidget::slotTopFileChanged);
    connect(cancel, &QPushButton::clicked, this, &QWidget::close);
    connect(ok, &QPushButton::clicked, this, &OpenFilesWidget::slotOk);
    // Replaces the English captions given above; without a locale they stay.
    updateLocale();
}

OpenFilesWidget::~OpenFilesWidget() = default;

const Locale* OpenFilesWidget::texts() const
{
    return programData ? programData->getLocale() : nullptr;
}

void OpenFilesWidget::updateLocale()
{
    const Locale* locale = texts();
    if (!locale)
        return;
    const LocaleMainWindow_OpenFilesWidget& t = locale->mainWindow.openFilesWidget;
    filesLabel->setText(t.Label_Files);
    topFileLabel->setText(t.Label_TopFile);
    topModuleLabel->setText(t.Label_TopModule);
    tree->setHeaderLabels({t.Tree_HeaderFile});
    cancel->setText(t.Button_Cancel);
    ok->setText(t.Button_Ok);
}

// Everything is cleared first, so a second call does not add to the first. When duplicates are
// found, the tree and the file box are already filled, but the module box stays empty.
bool OpenFilesWidget::setFiles(const QStringList& given)
{
    files.clear();
    modulesByFile.clear();
    topFile->clear();
    topModule->clear();
    tree->clear();

    const PinPlanner::ModuleSurvey survey = PinPlanner::surveyModules(chip, libraries, programData, given);
    // The tree, files and topFile are filled in the same loop and so share the survey's order; the
    // path is the key by which fillModules finds the modules.
    for (const auto& file : survey.modulesByFile) {
        tree->addTopLevelItem(new QTreeWidgetItem(QStringList(file.first)));
        files << file.first;
        modulesByFile.insert(file.first, file.second);
        topFile->addItem(file.first);
    }
    const QStringList& duplicates = survey.duplicates;

    if (!duplicates.isEmpty()) {
        const Locale* locale = texts();
        messageBox(parentWidget(), QMessageBox::Critical, locale ? locale->messages.Error : QStringLiteral("Error"),
                   (locale ? locale->messages.Error_MultipleDefinitionsOfModules1WasFound
                           : QStringLiteral("Multiple definitions of modules %1 were found"))
                       .arg(duplicates.join(QStringLiteral(", "))),
                   locale ? locale->buttons.Ok : QStringLiteral("OK"));
        return false;
    }
    if (!given.isEmpty()) {
        topFile->setCurrentIndex(0);
        fillModules(topFile->currentText());
    }
    return true;
}

void OpenFilesWidget::fillModules(const QString& path)
{
    topModule->clear();
    // A path without an entry gives an empty list, which leaves the module box empty and its
    // current text an empty string.
    topModule->addItems(modulesByFile.value(path));
    if (topModule->count() > 0)
        topModule->setCurrentIndex(0);
}

void OpenFilesWidget::slotTopFileChanged(const QString& path)
{
    fillModules(path);
}

void OpenFilesWidget::slotOk()
{
    // The dialog is hidden before the signal goes out, so directly connected receivers run with it
    // out of the way. Closing does not clear the boxes, whose texts are read afterwards.
    close();
    emit signalOk(QStringList(files), topFile->currentText(), topModule->currentText());
}
