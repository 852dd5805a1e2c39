#pragma once

#include <QString>
#include <QWidget>

class ProgramData;
class QComboBox;
class QLabel;
class QPushButton;
class StylesheetWindow;

// The style chooser of the application page: one of the built-in style
// sheets, and the style-sheet window behind "Custom style".
class EditStyle : public QWidget
{
    Q_OBJECT

public:
    EditStyle(ProgramData* programData, QWidget* parent);

    QString getCurrentStyle() const { return _currentStyle; }
    QComboBox* styleBox() const { return _styleBox; }
    StylesheetWindow* stylesheetWindow() const { return _stylesheetWindow; }
    // Makes the chosen style the stored one when it differs.
    void accept();
    // Selects the stored style again.
    void reject();
    void updateLocale();

public slots:
    void slotSetToDefaults();
    void slotCustomStyle();

signals:
    void updateStyleNeeded();
    void isChanged();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QString storedStyle() const;

    QLabel* _chooseStyleLabel = nullptr;
    QComboBox* _styleBox = nullptr;
    QPushButton* _customStyleButton = nullptr;
    StylesheetWindow* _stylesheetWindow = nullptr;
    ProgramData* _programData = nullptr;
    QString _currentStyle;
};
