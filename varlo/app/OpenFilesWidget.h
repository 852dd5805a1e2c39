#pragma once

#include <QDialog>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <memory>

class HdlCircuitReader;
class InstanceLibData;
class KelProjectChip;
class Locale;
class ProgramData;
class QComboBox;
class QLabel;
class QPushButton;
class QTreeWidget;

// The pin planner's choice of HDL netlist files: lists the files, reads the
// modules of each with the HDL netlist reader, refuses module names defined
// twice, and lets the user pick the top file and its top module.
class OpenFilesWidget : public QDialog
{
    Q_OBJECT

public:
    OpenFilesWidget(QWidget* parent, ProgramData* programData);
    ~OpenFilesWidget() override;

    void setChip(KelProjectChip* chip) { this->chip = chip; }
    void setLibraries(const QList<InstanceLibData*>& libraries) { this->libraries = libraries; }
    // Reads the modules of every file; false (after the box naming them)
    // when a module name is defined more than once.
    bool setFiles(const QStringList& files);
    void updateLocale();

    const QStringList& fileList() const { return files; }
    QTreeWidget* fileTree() const { return tree; }
    QComboBox* topFileBox() const { return topFile; }
    QComboBox* topModuleBox() const { return topModule; }
    QPushButton* okButton() const { return ok; }
    QPushButton* cancelButton() const { return cancel; }

public slots:
    void slotTopFileChanged(const QString& path);
    void slotOk();

signals:
    void signalOk(QStringList files, QString topFile, QString topModule);

private:
    const Locale* texts() const;
    void fillModules(const QString& path);

    ProgramData* programData;
    KelProjectChip* chip = nullptr;
    QList<InstanceLibData*> libraries;
    QStringList files;
    // The module names each file defines, as its reader listed them.
    QMap<QString, QStringList> modulesByFile;
    QLabel* filesLabel = nullptr;
    QLabel* topFileLabel = nullptr;
    QLabel* topModuleLabel = nullptr;
    QTreeWidget* tree = nullptr;
    QComboBox* topFile = nullptr;
    QComboBox* topModule = nullptr;
    QPushButton* cancel = nullptr;
    QPushButton* ok = nullptr;
};
