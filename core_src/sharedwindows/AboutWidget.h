#pragma once

#include "sharedwindows/AboutSource.h"
#include "sharedwindows/ToolData.h"

#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QWidget>

class ProgramData;
class QLabel;
class QPushButton;
class QVBoxLayout;

// The about box: icon, name, version, description, copyright and contact of
// the product, and one button per tool, each opening a nested box of the
// same kind. Each program passes where its data lies (`AboutSource`): a file
// of the configuration folder, else the program's built-in copy.
class AboutWidget : public QWidget
{
    Q_OBJECT

public:
    // The product's box, read from the about-data file of the UI language.
    AboutWidget(ProgramData* programData, const AboutSource& source, QWidget* parent);
    // A tool's box, filled from `object`.
    AboutWidget(const QJsonObject& object, ProgramData* programData, QWidget* parent);

    // Reads and parses the file and fills the box; a file that is not
    // readable or not valid JSON leaves the box unfilled.
    void initFromJson(const QString& path);
    void fromObject(const QJsonObject& object);
    void setToolData(const ToolData& data);
    void addTool(const QJsonObject& object);

    const ToolData& data() const { return toolData; }
    const QList<QPushButton*>& toolButtonList() const { return toolsButtons; }
    AboutWidget* toolBox(QPushButton* button) const { return toolsMap.value(button); }
    // The about-data file the product box reads for the current language.
    static QString dataFilePath(const ProgramData* programData, const AboutSource& source);
    // Where the hidden button leads; empty: nowhere.
    static const char* const hiddenButtonAddress;

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private slots:
    void slotMailClicked();
    void slotTeamClicked();
    void slotSiteClicked();
    void slotToolClicked();
    void slotVersionClicked();
    void slotRREE();

private:
    void initUi();
    void initCopyright();

    QLabel* lIcon = nullptr;
    QLabel* lName = nullptr;
    QPushButton* lVersion = nullptr;
    QLabel* lCopyright = nullptr;
    QLabel* lCopyrightInfo = nullptr;
    QLabel* lDescription = nullptr;
    QPushButton* btnMail = nullptr;
    QPushButton* btnTeam = nullptr;
    QPushButton* btnSite = nullptr;
    QPushButton* btnRREE = nullptr;
    QWidget* copyrightWidget = nullptr;
    QVBoxLayout* toolsLayout = nullptr;
    ProgramData* programData = nullptr;
    QMap<QPushButton*, AboutWidget*> toolsMap;
    QList<QPushButton*> toolsButtons;
    ToolData toolData;
};
