#pragma once

#include <QWidget>

class ProgramData;
class QComboBox;
class QLabel;

// The language chooser of the application page: English (0) or Russian (1).
class EditLanguage : public QWidget
{
    Q_OBJECT

public:
    EditLanguage(ProgramData* programData, QWidget* parent);

    int getCurrentLanguage() const { return _currentLanguage; }
    QComboBox* languageBox() const { return _languageBox; }
    // Makes the chosen language the program's language when it differs.
    void accept();
    // Selects the program's language again.
    void reject();
    void updateLocale();

signals:
    void updateLocaleNeeded();
    void isChanged();

protected:
    void showEvent(QShowEvent* event) override;

private:
    int programLanguage() const;

    QLabel* _chooseLanguageLabel = nullptr;
    QComboBox* _languageBox = nullptr;
    ProgramData* _programData = nullptr;
    int _currentLanguage = 0;
};
