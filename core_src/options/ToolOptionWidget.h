#pragma once

#include <QList>
#include <QStringList>
#include <QWidget>

class ProgramData;
class QComboBox;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class ToolOption;

// One editable row of a settings window: either bound to a ToolOption (its
// switch, its editor by data type, its file button) and writing every edit
// straight back into it, or a plain list row choosing among texts.
class ToolOptionWidget : public QWidget
{
    Q_OBJECT

public:
    enum InitType { DefaultType = 0, ToolsPreferences = 1 };

    ToolOptionWidget(ToolOption* option, ProgramData* p_data, QWidget* parent, InitType type);
    ToolOptionWidget(const QStringList& variants, ProgramData* p_data, QWidget* parent, InitType type);

    QStringList toCallString() const;
    QStringList toUserCallString() const;
    QStringList toSaveString() const;

    QString getData() const;
    void setData(bool enabled, const QString& data);
    bool isEmpty() const;
    bool getState() const;
    void setToDefaults();

    void makeBackup();
    void applyBackup();
    bool isDataChanged() const { return dataChanged; }
    void setDataChanged(bool changed) { dataChanged = changed; }

    void setComboList(const QStringList& list);
    void updateDependencies(const QList<ToolOptionWidget*>& rows);

    void updateLocale();
    void updateLocale(const QString& sDesc, const QString& fDesc);

    ToolOption* getToolOption() const { return option; }
    ToolOption* getOption() const { return option; }
    QWidget* editor() const { return widget; }
    QPushButton* switchButton() const { return variant; }

    QString NULLWidgetText() const;
    int NULLWidgetIndex() const;

    int signaturePixLength() const;
    int descriptionPixLength() const;
    void setSignatureLabelPixLength(int width);
    void setDescriptionLabelPixLength(int width);
    // Gives the rows' description and signature labels the width of the widest.
    static void alignLabels(const QList<ToolOptionWidget*>& rows);

    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    void signalDataChanged(int value);
    void signalDataChanged(const QString& text);
    void signalDataChanged(double value);
    void signalValueChanged(const QString& text);
    void signalStateChanged(int state);
    void signalAnyOptionDataChanged();

public slots:
    void slotDataChanged(int value);
    void slotDataChanged(double value);
    void slotDataChanged(const QString& text);
    void slotStateChanged(bool on);
    void slotOpen();
    void slotUpdateVariants(const QString& unused = QString());

private:
    // The editor's new value into the option; `shown` goes out with signalValueChanged.
    void storeValue(const QString& value, const QString& shown);
    // The editor chosen by the data type.
    enum class Kind { None, Int, Double, String, FileCombo, FileLine, Module, Variant, Port, PortList, Tree };

    void init();
    void initNULL(const QStringList& variants);
    void initLayout();
    void initLayoutNULL();
    void checkDataChanged();
    void updateValues();

    Kind kindOf() const;
    void createEditor();
    void prepareEditor();
    bool hasTextEditor() const;
    QString editorText() const;
    void setEditorText(const QString& text);
    void relabelSwitch();
    void setSwitch(bool on);
    QString variantValue(const QString& name) const;
    QString variantName(const QString& text) const;
    QStringList choicePaths() const;
    QStringList moduleNames(const QStringList& paths);
    void replaceChoices(const QStringList& items);

    ProgramData* p_data = nullptr;
    ToolOption* option = nullptr;
    QGridLayout* layout = nullptr;
    QHBoxLayout* layoutH = nullptr;
    QLabel* optionSignature = nullptr;
    QLabel* optionDescription = nullptr;
    QPushButton* variant = nullptr;
    QWidget* widget = nullptr;
    QPushButton* open = nullptr;
    QStringList configVariables;
    int buState = 0;
    QString buWData;
    bool dataChanged = false;
    InitType initType = DefaultType;

    Kind kind = Kind::None;
    QComboBox* listRow = nullptr;
    // Files a "module" refresh could not parse, as last reported.
    QStringList reportedUnsupported;
};
