#pragma once

#include <QList>
#include <QStringList>
#include <QWidget>

class HDLFileData;
class ProgramData;
class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;

// Moves files of the "hdl" folder into a library chosen or typed by name.
// Keeps the files' paths, so a file that left the project meanwhile is
// skipped.
class FileLibraryChooserWindow : public QWidget
{
    Q_OBJECT

public:
    FileLibraryChooserWindow(QWidget* parent, ProgramData* programData);

    void init();
    void setFileDatas(const QList<HDLFileData*>& files);
    void updateLocale();

signals:
    void signalLibraryChanged();

public slots:
    void slotOk();
    void slotCancel();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QList<HDLFileData*> files() const;

    ProgramData* programData;
    QStringList fileDatas;
    QGridLayout* layout = nullptr;
    QLabel* lFileName = nullptr;
    QLabel* lLibrary = nullptr;
    QLineEdit* leFileName = nullptr;
    QComboBox* cbLibrary = nullptr;
    QPushButton* btnCancel = nullptr;
    QPushButton* btnOk = nullptr;
};
