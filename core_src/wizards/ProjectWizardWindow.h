/*
 * Declares a widget that collects a new project's settings on pages held by one QStackedWidget,
 * which shows one page at a time. The getters hand out the live child widgets, so a caller that
 * edits a field through them changes the wizard's own state. The class names are forward
 * declarations because the header deals in pointers; code that uses a returned widget has to
 * include that widget's header itself.
 */
#pragma once

#include <QWidget>

class AdditionalFilesWidget;
class ChipSelectWindow;
class Locale;
class ProgramData;
class ProjectWizardHost;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;

// The new-project wizard: name and folder, chip, initial files and top
// module; Create makes the project and opens it.
class ProjectWizardWindow : public QWidget
{
    Q_OBJECT

public:
    ProjectWizardWindow(ProgramData* programData, ProjectWizardHost* host, QWidget* parent = nullptr);

    void updateLocale();
    void setSelectedChip(const QString& text);

    // For tests and the program.
    QStackedWidget* pages() const { return stackedWidgetWindow; }
    QLineEdit* directoryField() const { return leProjectDirectory; }
    QLineEdit* nameField() const { return leProjectName; }
    QLineEdit* fullPathField() const { return leProjectFullPath; }
    QCheckBox* directoryCheck() const { return createDirectoryCheck; }
    QPushButton* prevButton() const { return btnPrev; }
    QPushButton* nextButton() const { return btnNext; }
    QPushButton* createButton() const { return btnCreate; }
    QComboBox* topModuleBox() const { return cbTopModule; }
    ChipSelectWindow* chipSelector() const { return chipSelect; }
    AdditionalFilesWidget* filesList() const { return filesWidget; }
    QString selectedChipText() const;

public slots:
    // The default argument lets the slot take the bool of QPushButton::clicked and also be called
    // directly without a value, as does the slot below.
    void slotBtnNextClicked(bool checked = false);
    void slotBtnPrevClicked(bool checked = false);
    void slotProjectDirectoryChanged(const QString& text);
    void slotProjectNameChanged(const QString& text);
    void slotCreate();
    void slotSelectDir();
    // Takes an int, as QCheckBox::stateChanged sends it: Qt::Unchecked is 0 and Qt::Checked is 2,
    // so a comparison with 1 would miss a ticked box.
    void slotCreateDirectoryStateChanged(int state);
    void slotFilesListChanged(QStringList candidates);
    void slotChipChanged(QString family, QString chip);

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void createFirstTab();
    void createSecondTab();
    void createThirdTab();
    void updateFullPath();
    void critical(const QString& text);

    // This pointer and the next have no default initialiser, unlike the fields after them, so the
    // constructor must set both.
    ProjectWizardHost* programManager;
    ProgramData* programData;
    ChipSelectWindow* chipSelect = nullptr;
    QStackedWidget* stackedWidgetWindow = nullptr;
    QWidget* firstTab = nullptr;
    QWidget* secondTab = nullptr;
    QWidget* thirdTab = nullptr;
    QPushButton* btnPrev = nullptr;
    QPushButton* btnNext = nullptr;
    QCheckBox* createDirectoryCheck = nullptr;
    QLabel* lSelectedChip = nullptr;
    QLineEdit* leProjectDirectory = nullptr;
    QLineEdit* leProjectName = nullptr;
    QLineEdit* leProjectFullPath = nullptr;
    QPushButton* btnSelectDir = nullptr;
    QPushButton* btnCreate = nullptr;
    QComboBox* cbTopModule = nullptr;
    QLabel* lProjectDirectory = nullptr;
    QLabel* lProjectName = nullptr;
    QLabel* lFullPath = nullptr;
    QLabel* lWizard = nullptr;
    QLabel* lTopModule = nullptr;
    QLabel* lInfoChip = nullptr;
    QLabel* lInfoProject = nullptr;
    Locale* localeData = nullptr;
    AdditionalFilesWidget* filesWidget = nullptr;
};
