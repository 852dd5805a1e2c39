#pragma once

#include <QList>
#include <QStringList>
#include <QWidget>

#include <memory>
#include <vector>

class ProgramData;
class QLabel;
class QPushButton;
class ToolOption;
class ToolOptionWidget;

// The tool paths page of the settings window: one path row per synthesis
// tool. Applying stores every path as the user variable
// "$compiler(<name>).exec_path", which also takes effect at once.
class ToolsPreferencesWindow : public QWidget
{
    Q_OBJECT

public:
    ToolsPreferencesWindow(ProgramData* programData, QWidget* parent);
    ~ToolsPreferencesWindow() override;

    void updateLocale();
    // The texts of the rows that name no executable file, in row order.
    QStringList checkPathsExists() const;
    // False when the user declines to store paths that name no executable.
    bool applyChanges();
    void makeBackup();
    void undoChanges();

    QList<ToolOptionWidget*> rows() const { return optionsComp; }
    QPushButton* applyButton() const { return btnOK; }
    QPushButton* okButton() const { return btnApplyAndClose; }
    QPushButton* cancelButton() const { return btnCancel; }

    Q_INVOKABLE bool isChanged() const;

public slots:
    void slotOK();
    void slotApplyAndClose();
    void slotCancel();
    void slotCancelAndClose();
    void slotSetToDefaults();

signals:
    void dontClose();

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QList<ToolOptionWidget*> optionsComp;
    std::vector<std::unique_ptr<ToolOption>> rowOptions;
    QLabel* lCompilers = nullptr;
    bool closeByButton = false;
    QPushButton* btnOK = nullptr;
    QPushButton* btnApplyAndClose = nullptr;
    QPushButton* btnCancel = nullptr;
    QPushButton* btnSetToDefaults = nullptr;
    ProgramData* p_data = nullptr;
};
