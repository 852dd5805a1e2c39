#pragma once

#include <QDialog>
#include <QFont>
#include <QString>
#include <QStringList>

class ProgramData;
class QDialogButtonBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QStringListModel;

// The font chooser of the settings pages: a family among the system's
// families that can show Cyrillic, a point size from 6 to 72 and a preview.
// Its own "Apply" only hands the choice to its page (finished(2)); the page
// commits it with acceptByParent() (accepted + fontSelected) or undoes it
// with rejectByParent().
class EditFontDialog : public QDialog
{
    Q_OBJECT

public:
    static constexpr int FirstSize = 6;
    static constexpr int LastSize = 72;
    // Result code of the dialog's own "Apply": neither accepted nor rejected.
    static constexpr int AppliedResult = 2;

    EditFontDialog(ProgramData* programData, QWidget* parent);
    ~EditFontDialog() override;

    QFont currentFont() const { return _currentFont; }
    void setCurrentFont(const QFont& font);
    void setDefaultFont(const QFont& font);
    void applyCurrentFont();
    void acceptByParent();
    void rejectByParent();
    void updateLocale();
    void updateFont();
    void updatePreview();

    QStringList offeredFamilies() const { return _fontFamilies; }
    QLineEdit* familyField() const { return _fontFamilyLineEdit; }
    QLineEdit* sizeField() const { return _fontSizeLineEdit; }
    QListView* familyList() const { return _fontFamilyListView; }
    QListView* sizeList() const { return _fontSizeListView; }
    QDialogButtonBox* buttonBox() const { return _buttonBox; }
    QPushButton* setToDefaultsButton() const { return _buttonSetToDefaults; }
    // Text of the current row of the family list (empty when none).
    QString selectedFamily() const;
    QString selectedSize() const;

public slots:
    void accept() override;
    void reject() override;
    void slotSetToDefaults();

signals:
    void currentFontChanged(const QFont& font);
    void fontSelected(const QFont& font);

private:
    void init();
    void selectFamilyRow(int row);
    void selectSizeRow(int row);
    int sizeRow(int pointSize) const;
    void onFamilyRowChanged(int row);
    void onSizeRowChanged(int row);
    void onFamilyTextChanged(const QString& text);
    void onSizeTextChanged(const QString& text);

    ProgramData* _programData = nullptr;
    QStringListModel* _familyModel = nullptr;
    QStringListModel* _sizeModel = nullptr;
    QStringList _fontFamilies;
    QLineEdit* _fontSizeLineEdit = nullptr;
    QListView* _fontSizeListView = nullptr;
    QLineEdit* _fontFamilyLineEdit = nullptr;
    QListView* _fontFamilyListView = nullptr;
    QFont _currentFont;
    QDialogButtonBox* _buttonBox = nullptr;
    QPushButton* _buttonSetToDefaults = nullptr;
    QLabel* _familyLabel = nullptr;
    QLabel* _sizeLabel = nullptr;
    QLabel* _previewLabelEng = nullptr;
    QLabel* _previewLabelRus = nullptr;
    QGridLayout* _mainLayout = nullptr;
    QFont* _defaultFont = nullptr;
    QString _initialFamily;
    QString _initialSize;
    QString _familyLatest;
};
